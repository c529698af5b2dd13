#include "engine/av_replies.h"

#include <algorithm>

#include "adapter/adapter_link.h"
#include "engine/av_networks.h"
#include "engine/engine_records.h"
#include "engine/receive_path.h"
#include "platform/clock.h"
#include "protocol/av_frames.h"

namespace qs {

namespace {

AvPollState& Av() {
  return Records().av;
}

void Keep(int position, const uint8_t* frame, size_t length) {
  std::deque<AvReceivedFrame>& inbox = Av().inbox;
  inbox.push_back({position, std::vector<uint8_t>(frame, frame + length)});
  while (inbox.size() > kAvInboxSize) inbox.pop_front();
}

bool WasAsked(const AvCycleProgress& progress, const MacAddress& mac) {
  return std::find(progress.stationsAsked.begin(), progress.stationsAsked.end(), mac) !=
         progress.stationsAsked.end();
}

// The network's record of `mac`: the one it has, else a new one, else (all taken) the first
// station that is not present now; nullptr when every record holds a present station.
AvStation* StationRecord(AvNetwork& network, const MacAddress& mac) {
  for (AvStation& station : network.stations)
    if (station.mac == mac) return &station;
  AvStation fresh;
  fresh.mac = mac;
  if (network.stations.size() < kMaxAvStations) {
    network.stations.push_back(fresh);
    return &network.stations.back();
  }
  for (AvStation& station : network.stations) {
    if (station.present) continue;
    station = fresh;
    return &station;
  }
  return nullptr;
}

// A version confirm answers either a station this cycle asked, or the request to the
// local-management address: the local device, which answers from its own address.
void TakeVersion(int position, const AvHeader& header, const uint8_t* frame, size_t length) {
  const std::optional<AvSoftwareVersion> version = ReadSoftwareVersionConfirm(frame, length);
  if (!version || version->status != kAvSuccess) return;
  AvNetwork& network = AvNetworkFor(position);
  AvCycleProgress& progress = ProgressOf(network);
  if (WasAsked(progress, header.source)) {
    for (AvStation& station : network.stations)
      if (station.mac == header.source) station.firmware = version->version;
    return;
  }
  AvLocalDevice& local = network.local;
  local.mac = header.source;
  local.firmware = version->version;
  local.deviceClass = version->deviceId;
  local.chipIdent = version->chipIdent;
  local.present = true;
  local.missesLeft = Engine().missesTillDrop;
  progress.localAnswered = true;
}

// The local device's network information: the networks it belongs to (the first one described
// on the local record) and their stations with the rates the local device measured.
void TakeNetworkInfo(int position, const AvHeader& header, const uint8_t* frame, size_t length) {
  AvNetwork* network = AvNetworkOf(position);
  if (network == nullptr || !network->local.present || header.source != network->local.mac) return;
  const std::optional<std::vector<AvNetworkInfo>> infos = ReadNetworkInfoConfirm(frame, length);
  if (!infos) return;
  AvLocalDevice& local = network->local;
  if (!infos->empty()) {
    const AvNetworkInfo& first = infos->front();
    local.nid = first.nid;
    local.snid = first.snid;
    local.tei = first.tei;
    local.role = first.role;
    local.ccoMac = first.ccoMac;
  }
  for (const AvNetworkInfo& info : *infos) {
    for (const AvStationInfo& listed : info.stations) {
      if (!IsStationMac(listed.mac.data()) || listed.mac == local.mac) continue;
      AvStation* station = StationRecord(*network, listed.mac);
      if (station == nullptr) continue;
      station->tei = listed.tei;
      station->txRateMbps = listed.txRateMbps;
      station->rxRateMbps = listed.rxRateMbps;
      station->present = true;
      station->missesLeft = Engine().missesTillDrop;
    }
  }
  ProgressOf(*network).infoAnswered = true;
}

// The first kept frame that matches, taken out; empty when none.
std::vector<uint8_t> TakeKept(int position, uint16_t mmtype, const uint8_t* source) {
  std::deque<AvReceivedFrame>& inbox = Av().inbox;
  for (auto kept = inbox.begin(); kept != inbox.end(); ++kept) {
    const std::optional<AvHeader> header = ReadAvHeader(kept->bytes.data(), kept->bytes.size());
    if (kept->adapter != position || !header || header->mmtype != mmtype) continue;
    if (source != nullptr && !MacEqual(header->source.data(), source)) continue;
    std::vector<uint8_t> frame = std::move(kept->bytes);
    inbox.erase(kept);
    return frame;
  }
  return {};
}

}  // namespace

void HandleAvFrame(int position, const uint8_t* frame, size_t length) {
  const std::optional<AvHeader> header = ReadAvHeader(frame, length);
  if (!header || position < 0 || position >= Engine().adapterCount) return;
  // Frames to other hosts (seen promiscuously) and from no station address are not ours.
  if (!IsStationMac(header->source.data()) ||
      !MacEqual(header->destination.data(), Engine().adapters[position].mac))
    return;
  Keep(position, frame, length);
  if (header->mmtype == (kAvSoftwareVersion | kAvConfirm))
    TakeVersion(position, *header, frame, length);
  else if (header->mmtype == (kAvNetworkInfo | kAvConfirm))
    TakeNetworkInfo(position, *header, frame, length);
}

bool SendAvFrame(int position, const std::vector<uint8_t>& frame) {
  return SendFrame(position, frame.data(), frame.size());
}

void ClearAvFrames() {
  Av().inbox.clear();
}

std::vector<uint8_t> WaitAvFrame(int position, uint16_t mmtype, const uint8_t* source,
                                 uint32_t timeoutMs) {
  const uint32_t start = TickCount();
  for (;;) {
    std::vector<uint8_t> frame = TakeKept(position, mmtype, source);
    if (!frame.empty() || TickCount() - start >= timeoutMs) return frame;
    // Reading hands the AV frames waiting on the adapter to HandleAvFrame.
    if (ReceiveRecord* record = TakeAndScreen(position)) RepostReceive(record);
    Sleep(1);
  }
}

}  // namespace qs
