/*
 * Tells whether an adapter's local device has changed since the last call, by comparing presence,
 * kind and MAC with a shadow copy that is updated on the way.
 */
#include "ui/model/adapter_changes.h"

#include <cstdint>
#include <cstring>

#include "engine/model/records.h"

namespace qs {

namespace {
struct ShadowEntry {
  int32_t localPresent;
  int32_t localKind;
  uint8_t localMac[6];
};
ShadowEntry g_shadow[kMaxAdapters] = {};
}  // namespace

bool DetectAdapterChanges() {
  bool changed = false;
  for (int i = 0; i < kMaxAdapters; ++i) {
    const LocalAdapter& adapter = Engine().adapters[i];
    ShadowEntry& shadow = g_shadow[i];
    if (shadow.localPresent != adapter.localPresent || shadow.localKind != adapter.localKind ||
        std::memcmp(shadow.localMac, adapter.localMac, 6) != 0) {
      shadow.localPresent = adapter.localPresent;
      shadow.localKind = adapter.localKind;
      std::memcpy(shadow.localMac, adapter.localMac, 6);
      // The loop goes on after a difference, so that several changes are reported once together
      // and not again by the next call.
      changed = true;
    }
  }
  return changed;
}

void ResetAdapterShadow() {
  std::memset(g_shadow, 0, sizeof g_shadow);
}

}  // namespace qs
