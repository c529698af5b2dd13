/*
 * Compares the current adapters and local device rows with the Main page's copies. A difference
 * overwrites the copy, so each change is reported once and a repeated call with nothing new
 * returns false.
 */
#include "page_models/adapter_changes.h"

#include <cstdint>
#include <cstring>

#include "engine/model/records.h"
#include "page_models/local_device_rows.h"
#include "page_models/page_models.h"

namespace qs {

bool DetectAdapterChanges() {
  bool changed = false;
  for (int i = 0; i < kMaxAdapters; ++i) {
    const LocalAdapter& adapter = Engine().adapters[i];
    AdapterShadow& shadow = Pages().main.shadow[i];
    // The loop goes on after a difference, so one call brings every position up to date.
    if (shadow.localPresent != adapter.localPresent || shadow.localKind != adapter.localKind ||
        std::memcmp(shadow.localMac, adapter.localMac, 6) != 0) {
      shadow.localPresent = adapter.localPresent;
      shadow.localKind = adapter.localKind;
      std::memcpy(shadow.localMac, adapter.localMac, 6);
      changed = true;
    }
  }
  return changed;
}

bool DetectLocalDeviceChanges() {
  std::vector<LocalDeviceRow> present = LocalDeviceRows();
  if (present == Pages().main.localShadow) return false;
  Pages().main.localShadow = std::move(present);
  return true;
}

}  // namespace qs
