#include "page_models/adapter_changes.h"

#include <cstdint>
#include <cstring>

#include "engine/model/av_stations.h"
#include "engine/model/records.h"
#include "page_models/page_models.h"

namespace qs {

bool DetectAdapterChanges() {
  bool changed = false;
  for (int i = 0; i < kMaxAdapters; ++i) {
    const LocalAdapter& adapter = Engine().adapters[i];
    AdapterShadow& shadow = Pages().main.shadow[i];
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

bool DetectAvLocalChanges() {
  std::vector<std::pair<int, MacAddress>> present;
  for (int i = 0; i < Engine().adapterCount && i < kMaxAdapters; ++i) {
    const AvNetwork* network = AvNetworkOf(i);
    if (network != nullptr && network->local.present) present.emplace_back(i, network->local.mac);
  }
  if (present == Pages().main.avLocalShadow) return false;
  Pages().main.avLocalShadow = std::move(present);
  return true;
}

}  // namespace qs
