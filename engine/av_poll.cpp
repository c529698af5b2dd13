#include "engine/av_poll.h"

#include <algorithm>

#include "adapter/adapter_link.h"
#include "engine/av_networks.h"
#include "engine/av_replies.h"
#include "engine/engine_records.h"
#include "engine/receive_path.h"
#include "platform/clock.h"
#include "protocol/av_frames.h"

namespace qs {

namespace {

constexpr uint32_t kDetectWaitMs = 100;

AvPollState& Av() {
  return Records().av;
}

// The host MAC of open adapter `position` when it can be a frame's source.
const uint8_t* HostMac(int position) {
  const uint8_t* mac = Engine().adapters[position].mac;
  return IsStationMac(mac) ? mac : nullptr;
}

void AskLocalDevice(int position) {
  const uint8_t* host = HostMac(position);
  if (host == nullptr) return;
  AvNetworkFor(position);
  SendAvFrame(position, BuildSoftwareVersionRequest(kAvLocalDeviceMac, MacAt(host)));
}

void AskNetworkInfo(int position, AvNetwork& network) {
  const uint8_t* host = HostMac(position);
  AvCycleProgress& progress = ProgressOf(network);
  if (host == nullptr || progress.infoAsked || !MacIsSet(network.local.mac.data())) return;
  progress.infoAsked = true;
  SendAvFrame(position, BuildNetworkInfoRequest(network.local.mac, MacAt(host)));
}

// Version requests to the listed stations whose firmware is not known yet, once a cycle each.
void AskStationVersions(int position, AvNetwork& network) {
  const uint8_t* host = HostMac(position);
  AvCycleProgress& progress = ProgressOf(network);
  if (host == nullptr || !progress.infoAnswered) return;
  for (const AvStation& station : network.stations) {
    if (!station.present || !station.firmware.empty()) continue;
    if (std::find(progress.stationsAsked.begin(), progress.stationsAsked.end(), station.mac) !=
        progress.stationsAsked.end())
      continue;
    progress.stationsAsked.push_back(station.mac);
    SendAvFrame(position, BuildSoftwareVersionRequest(station.mac, MacAt(host)));
  }
}

int AgedMissesLeft(int missesLeft) {
  return std::max(missesLeft - 1, 0);
}

}  // namespace

void SetAvPolling(bool on) {
  Av().polling = on;
}

bool AvPollingOn() {
  return Av().polling;
}

void AvPollTick() {
  AvPollState& av = Av();
  if (!av.polling) return;
  const int count = Engine().adapterCount;
  // The cycle's requests go out with the 1.0 poll of phase 1, so both families are sampled at
  // the same moment of the cycle.
  if (!av.cycleOpen) {
    if (Engine().scanPhase < 1) return;
    av.cycleOpen = true;
    for (int i = 0; i < count; ++i) AskLocalDevice(i);
  }
  // Where the local device's address is known from earlier cycles, its network information is
  // asked in the same tick as its version.
  for (int i = 0; i < count; ++i) {
    AvNetwork* network = AvNetworkOf(i);
    if (network == nullptr) continue;
    AskNetworkInfo(i, *network);
    AskStationVersions(i, *network);
  }
}

void AgeAvNetworks() {
  const int missesTillDrop = Engine().missesTillDrop;
  for (AvNetwork& network : AvNetworks()) {
    AvLocalDevice& local = network.local;
    if (local.present) {
      local.missesLeft = AgedMissesLeft(local.missesLeft);
      if (local.missesLeft == 0) local.present = false;
    }
    for (AvStation& station : network.stations) {
      if (!station.present) continue;
      station.missesLeft = AgedMissesLeft(station.missesLeft);
      if (station.missesLeft != 0) continue;
      station.present = false;
      station.txRateMbps = 0;
      station.rxRateMbps = 0;
      station.misses += missesTillDrop;
    }
  }
}

void RestartAvCycle() {
  AvPollState& av = Av();
  av.cycleOpen = false;
  for (AvCycleProgress& progress : av.progress) progress = AvCycleProgress{};
}

bool DetectAvLocalDevices() {
  if (!AvPollingOn()) return false;
  const int count = Engine().adapterCount;
  for (int i = 0; i < count; ++i) AskLocalDevice(i);
  auto allAnswered = [count] {
    for (int i = 0; i < count; ++i) {
      const AvNetwork* network = AvNetworkOf(i);
      if (HostMac(i) != nullptr && (network == nullptr || !ProgressOf(*network).localAnswered))
        return false;
    }
    return true;
  };
  const uint32_t start = TickCount();
  while (!allAnswered() && TickCount() - start < kDetectWaitMs) {
    // Reading hands the AV frames to HandleAvFrame; 1.0 frames are dropped, as in detection.
    for (int i = 0; i < count; ++i)
      if (ReceiveRecord* record = TakeAndScreen(i)) RepostReceive(record);
    Sleep(1);
  }
  return AnyAvLocalDevicePresent();
}

}  // namespace qs
