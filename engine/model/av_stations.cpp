/*
 * Holds the one list of AV networks and searches it. A network is tied to its interface by MAC and
 * name, and its adapter position is worked out at each lookup, so the list needs no update when
 * positions change.
 */
#include "engine/model/av_stations.h"

#include <cstring>

#include "engine/model/records.h"

namespace qs {

std::vector<AvNetwork>& AvNetworks() {
  static std::vector<AvNetwork> networks;
  return networks;
}

int AdapterPositionOf(const AvNetwork& network) {
  const EngineState& engine = Engine();
  for (int i = 0; i < engine.adapterCount && i < kMaxAdapters; ++i) {
    const LocalAdapter& adapter = engine.adapters[i];
    if (MacEqual(adapter.mac, network.nicMac.data()) && network.adapterName == adapter.name)
      return i;
  }
  return -1;
}

AvNetwork* AvNetworkOf(int position) {
  // The pointer refers into the vector and may dangle once networks are added or removed.
  for (AvNetwork& network : AvNetworks())
    if (position >= 0 && AdapterPositionOf(network) == position) return &network;
  return nullptr;
}

AvStation* FindAvStation(const uint8_t* mac, AvNetwork** network) {
  if (!MacIsSet(mac)) return nullptr;
  for (AvNetwork& candidate : AvNetworks()) {
    for (AvStation& station : candidate.stations) {
      if (!MacEqual(station.mac.data(), mac)) continue;
      if (network != nullptr) *network = &candidate;
      return &station;
    }
  }
  return nullptr;
}

bool AnyAvLocalDevicePresent() {
  for (const AvNetwork& network : AvNetworks())
    if (network.local.present && AdapterPositionOf(network) >= 0) return true;
  return false;
}

}  // namespace qs
