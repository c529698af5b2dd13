/*
 * Runs one request and its confirm at a time with the AV device behind the selected adapter.
 * SetKeyConfirmed serves both key calls, which differ only in the key request they pass;
 * ListAvStations takes the same steps for network information. The caller is held up until the
 * confirm arrives or the wait ends.
 */
#include "engine/av_key_sequences.h"

#include "engine/av_replies.h"
#include "engine/model/device_model.h"
#include "protocol/av_frames.h"

namespace qs {

namespace {

// The selected adapter's position when its AV local device answers, else -1.
int SelectedAvPosition() {
  const int position = Engine().selectedAdapter;
  const AvNetwork* network = AvNetworkOf(position);
  return network != nullptr && network->local.present ? position : -1;
}

// Sends a set-key request to the local device and waits for its confirm: true for success.
bool SetKeyConfirmed(const AvSetKey& key) {
  const int position = SelectedAvPosition();
  if (position < 0) return false;
  const MacAddress local = AvNetworkOf(position)->local.mac;
  // Clearing comes before sending, so a confirm left from an earlier exchange is not taken for
  // this one's.
  ClearAvFrames();
  SendAvFrame(position, BuildSetKeyRequest(local, MacAt(Engine().adapters[position].mac), key));
  const std::vector<uint8_t> frame =
      WaitAvFrame(position, kAvSetKey | kAvConfirm, local.data(), kAvConfirmWaitMs);
  // A confirm that cannot be read counts as failure, like any status other than kAvSuccess.
  const std::optional<uint8_t> status = ReadSetKeyConfirm(frame.data(), frame.size());
  return status && *status == kAvSuccess;
}

}  // namespace

AvNetwork* SelectedAvNetwork() {
  const int position = SelectedAvPosition();
  return position >= 0 ? AvNetworkOf(position) : nullptr;
}

bool ApplyAvLocalKey(const AvKey& nmk) {
  return SetKeyConfirmed(AvLocalSetKey(nmk));
}

bool SendAvRemoteKey(const AvKey& nmk, const MacAddress& remote, const AvKey& dak) {
  return SetKeyConfirmed(AvRemoteSetKey(nmk, remote, dak));
}

std::optional<std::vector<MacAddress>> ListAvStations(uint32_t timeoutMs) {
  const int position = SelectedAvPosition();
  if (position < 0) return std::nullopt;
  const MacAddress local = AvNetworkOf(position)->local.mac;
  ClearAvFrames();
  SendAvFrame(position, BuildNetworkInfoRequest(local, MacAt(Engine().adapters[position].mac)));
  const std::vector<uint8_t> frame =
      WaitAvFrame(position, kAvNetworkInfo | kAvConfirm, local.data(), timeoutMs);
  const std::optional<std::vector<AvNetworkInfo>> networks =
      ReadNetworkInfoConfirm(frame.data(), frame.size());
  // Callers can tell no readable answer (nullopt) from an answer naming no other station (an empty
  // vector).
  if (!networks) return std::nullopt;
  std::vector<MacAddress> stations;
  // The stations of all reported networks go into one list; a MAC listed under two networks
  // appears twice.
  for (const AvNetworkInfo& network : *networks)
    for (const AvStationInfo& station : network.stations)
      if (station.mac != local) stations.push_back(station.mac);
  return stations;
}

}  // namespace qs
