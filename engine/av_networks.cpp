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
  const LocalAdapter& adapter = Engine().adapters[position];
  if (av.networks.size() < static_cast<size_t>(kMaxAdapters)) {
    av.networks.push_back(Fresh(adapter));
    av.progress.emplace_back();
    return av.networks.back();
  }
  // At most eight interfaces are open at once, each with one network at most, so one of the
  // eight networks belongs to an interface that is not open.
  size_t reused = 0;
  for (size_t i = 0; i < av.networks.size(); ++i) {
    if (AdapterPositionOf(av.networks[i]) >= 0) continue;
    reused = i;
    break;
  }
  av.networks[reused] = Fresh(adapter);
  av.progress[reused] = AvCycleProgress{};
  return av.networks[reused];
}

AvCycleProgress& ProgressOf(const AvNetwork& network) {
  AvPollState& av = Records().av;
  return av.progress[static_cast<size_t>(&network - av.networks.data())];
}

}  // namespace qs
