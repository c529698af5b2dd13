#include "engine/av_networks.h"

#include "engine/engine_records.h"

namespace qs {

namespace {

AvNetwork Fresh(const LocalAdapter& adapter) {
  AvNetwork network;
  network.adapterName = adapter.name;
  network.nicMac = MacAt(adapter.mac);
  return network;
}

}  // namespace

AvNetwork& AvNetworkFor(int position) {
  if (AvNetwork* known = AvNetworkOf(position)) return *known;
  AvPollState& av = Records().av;
  std::vector<AvNetwork>& networks = AvNetworks();
  const LocalAdapter& adapter = Engine().adapters[position];
  if (networks.size() < static_cast<size_t>(kMaxAdapters)) {
    networks.push_back(Fresh(adapter));
    av.progress.emplace_back();
    return networks.back();
  }
  // At most eight interfaces are open at once, each with one network at most, so one of the
  // eight networks belongs to an interface that is not open.
  size_t reused = 0;
  for (size_t i = 0; i < networks.size(); ++i) {
    if (AdapterPositionOf(networks[i]) >= 0) continue;
    reused = i;
    break;
  }
  networks[reused] = Fresh(adapter);
  av.progress[reused] = AvCycleProgress{};
  return networks[reused];
}

AvCycleProgress& ProgressOf(const AvNetwork& network) {
  return Records().av.progress[static_cast<size_t>(&network - AvNetworks().data())];
}

}  // namespace qs
