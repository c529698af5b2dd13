// How the simulated devices answer each management frame a host adapter sends: the local device
// answers what is addressed to it (broadcast or its own MAC) and passes the rest onto the mains,
// where the devices that share its network key answer. Replies go to the requester's MAC.
#include <algorithm>
#include <cstring>

#include "engine/frames.h"
#include "engine/model/records.h"
#include "sim/rate_values.h"
#include "sim/sim_network.h"

namespace qs {

namespace {

constexpr size_t kStatsEntries = 15;
constexpr size_t kStatsEntryOffset = 24;
constexpr size_t kStatsEntrySize = 12;
constexpr uint8_t kStatsReplyLength = 187;
constexpr uint8_t kParamReplyLength = 51;
constexpr uint8_t kPollReplyLength = 22;
constexpr size_t kVendorStatsEntrySize = 14;
constexpr size_t kVendorStatsMaxEntries = (255 - 4) / kVendorStatsEntrySize;
constexpr size_t kRekeyFrameLength = 41;
constexpr size_t kMaxCountedString = 120;

bool SameMac(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, 6) == 0;
}
bool IsBroadcast(const uint8_t* mac) {
  return SameMac(mac, kBroadcastMac);
}

std::vector<uint8_t> ReplyFrame(const uint8_t* destination, const MacAddress& source, uint8_t type,
                                size_t dataLength) {
  std::vector<uint8_t> frame(kOffsetData + dataLength, 0);
  std::memcpy(frame.data(), destination, 6);
  std::memcpy(frame.data() + 6, source.data(), 6);
  frame[kOffsetEthertype] = kMgmtEthertype >> 8;
  frame[kOffsetEthertype + 1] = kMgmtEthertype & 0xFF;
  frame[kOffsetEntryCount] = 1;
  frame[kOffsetType] = type;
  frame[kOffsetLength] = static_cast<uint8_t>(dataLength);
  return frame;
}

void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutBe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

NetworkKey KeyAt(const uint8_t* bytes) {
  NetworkKey key;
  std::memcpy(key.data(), bytes, key.size());
  return key;
}

// A device takes a key under a non-zero select: select 1 is its network key, and the block
// records the select and the key.
void TakeKey(SimDevice& device, uint8_t select, const NetworkKey& key) {
  if (select == 1) device.networkKey = key;
  device.paramBlock[14] = select;
  std::copy(key.begin(), key.end(), device.paramBlock.begin() + 15);
}

// Bit 0 of the second override byte marks a temporary override, which the device applies without
// keeping it in its parameter block.
void ApplyOverride(SimDevice& device, const uint8_t* bytes) {
  device.overrides.push_back({bytes[0], bytes[1], bytes[2]});
  if ((bytes[1] & 1) != 0) return;
  device.paramBlock[23] = bytes[0];
  device.paramBlock[24] = bytes[1];
  device.paramBlock[25] = bytes[2];
}

std::vector<uint8_t> VersionReply(const uint8_t* requester, const SimDevice& device, bool remote) {
  const SimFirmware& firmware = device.config.firmware;
  size_t n = std::min(firmware.text1.size(), kMaxCountedString);
  size_t m = std::min(firmware.text2.size(), kMaxCountedString);
  std::vector<uint8_t> frame =
      ReplyFrame(requester, device.config.mac, kEntryVendor, 9 + 1 + n + 1 + m);
  uint8_t* data = frame.data() + kOffsetData;
  std::memcpy(data, kVendorId, 3);
  data[3] = kVendorVersion | kVendorReplyBit;
  data[4] = remote ? 1 : 0;
  data[6] = firmware.form;
  data[7] = firmware.major;
  data[8] = firmware.minor;
  data[9] = static_cast<uint8_t>(n);
  std::memcpy(data + 10, firmware.text1.data(), n);
  data[10 + n] = static_cast<uint8_t>(m);
  std::memcpy(data + 11 + n, firmware.text2.data(), m);
  return frame;
}

}  // namespace

size_t SimNetwork::Confirm(int adapter, SimDevice& from, const uint8_t* requester) {
  from.keyConfirmations += 1;
  return Queue(adapter, from, ReplyFrame(requester, from.config.mac, kEntryKeyConfirm, 0));
}

size_t SimNetwork::AnswerManagement(int adapter, SimDevice& local, const uint8_t* frame,
                                    size_t length) {
  const uint8_t* destination = frame;
  const uint8_t* requester = frame + 6;
  const uint8_t* data = frame + kOffsetData;
  size_t declared = frame[kOffsetLength];
  size_t available = std::min(declared, length - kOffsetData);
  bool toLocal = IsBroadcast(destination) || SameMac(destination, local.config.mac.data());
  bool highSpeed = local.config.kind == SimKind::HighSpeed;

  switch (frame[kOffsetType]) {
    case kEntryPoll:
      return AnswerPoll(adapter, local, frame);
    case kEntryNetworkStats: {
      // Bit 7 of the first data byte marks the request; replies carry the kind there.
      if (!toLocal || highSpeed || available < 1 || (data[0] & 0x80) == 0) return 0;
      std::vector<uint8_t> reply =
          ReplyFrame(requester, local.config.mac, kEntryNetworkStats, kStatsReplyLength);
      reply[17] = local.config.statsKind & 0x7F;
      PutLe16(&reply[20], local.config.fails);
      PutLe16(&reply[22], local.config.drops);
      std::vector<SimDevice*> peers = Peers(local);
      for (size_t i = 0; i < peers.size() && i < kStatsEntries; ++i) {
        uint8_t* entry = &reply[kStatsEntryOffset + i * kStatsEntrySize];
        std::memcpy(entry, peers[i]->config.mac.data(), 6);
        PutLe16(entry + 6, RateValueHomePlug10(peers[i]->config.rateMbps));
        PutLe16(entry + 8, peers[i]->config.fails);
        PutLe16(entry + 10, peers[i]->config.drops);
      }
      return Queue(adapter, local, std::move(reply));
    }
    case kEntryParamBlock: {
      // A type-25 entry of length 51 is a block travelling the other way, not a read.
      if (!toLocal || highSpeed || declared == kParamReplyLength || available < 1) return 0;
      std::vector<uint8_t> reply =
          ReplyFrame(requester, local.config.mac, kEntryParamBlock, kParamReplyLength);
      reply[17] = data[0] == kParamSelectorRam ? 2 : 1;
      if (local.config.blankParamBlock)
        std::fill(reply.begin() + 18, reply.begin() + 68, local.config.blankFill);
      else
        std::copy(local.paramBlock.begin(), local.paramBlock.end(), reply.begin() + 18);
      return Queue(adapter, local, std::move(reply));
    }
    case kEntryLocalOverride:
      if (toLocal && available >= 3) ApplyOverride(local, data);
      return 0;
    case kEntrySetKey:
      return AnswerKey(adapter, local, frame, length);
    case kEntryRekey:
      return AnswerRekey(adapter, local, frame, length);
    case kEntryVendor:
      return AnswerVendor(adapter, local, frame, length);
    case kEntryIdentify: {
      if (!toLocal || !highSpeed) return 0;
      std::vector<uint8_t> reply = ReplyFrame(requester, local.config.mac, kEntryIdentifyReply, 1);
      reply[17] = available >= 1 ? data[0] : 0;
      return Queue(adapter, local, std::move(reply));
    }
    default:
      return 0;
  }
}

size_t SimNetwork::AnswerPoll(int adapter, SimDevice& local, const uint8_t* frame) {
  const uint8_t* destination = frame;
  const uint8_t* requester = frame + 6;
  size_t count = 0;
  for (SimDevice* peer : Peers(local)) {
    if (!IsBroadcast(destination) && !SameMac(destination, peer->config.mac.data())) continue;
    std::vector<uint8_t> reply =
        ReplyFrame(requester, peer->config.mac, kEntryPollReply, kPollReplyLength);
    // Parameters-and-statistics layout: nine 16-bit transmit counters, then a 32-bit receive
    // figure, most significant byte first.
    PutBe16(&reply[17 + 4], peer->config.fails);
    PutBe16(&reply[17 + 20], RateValueHomePlug10(peer->config.rateMbps));
    count += Queue(adapter, *peer, std::move(reply));
  }
  return count;
}

size_t SimNetwork::PassKeyOn(int adapter, SimDevice& local, const uint8_t* requester,
                             const uint8_t* destination, const NetworkKey& key) {
  size_t count = 0;
  for (SimDevice& device : devices_) {
    if (&device == &local || !device.config.plugged) continue;
    if (device.config.wiring != local.config.wiring) continue;
    if (!IsBroadcast(destination) && !SameMac(destination, device.config.mac.data())) continue;
    // The key travels encrypted under the local device's select-0 key: only the device whose own
    // device key that is can read it.
    if (device.deviceKey != local.select0Key) continue;
    TakeKey(device, 1, key);
    count += Confirm(adapter, device, requester);
  }
  return count;
}

size_t SimNetwork::AnswerKey(int adapter, SimDevice& local, const uint8_t* frame, size_t length) {
  const uint8_t* destination = frame;
  const uint8_t* requester = frame + 6;
  const uint8_t* data = frame + kOffsetData;
  size_t declared = frame[kOffsetLength];
  if (std::min(declared, length - kOffsetData) < 9) return 0;
  uint8_t select = data[0];
  NetworkKey key = KeyAt(data + 1);
  bool toLocal = IsBroadcast(destination) || SameMac(destination, local.config.mac.data());
  size_t count = 0;

  if (local.config.kind == SimKind::HighSpeed) {
    if (toLocal && select == 1) {
      local.networkKey = key;
      count += Confirm(adapter, local, requester);
    }
    return count;
  }
  if (!toLocal) {
    if (select == 1) count += PassKeyOn(adapter, local, requester, destination, key);
    return count;
  }
  if (select == 0) {
    local.select0Key = key;
  } else {
    TakeKey(local, select, key);
    // A broadcast installation reaches the mains too, under the select-0 key.
    if (select == 1 && IsBroadcast(destination))
      count += PassKeyOn(adapter, local, requester, destination, key);
  }
  // An optional second entry: the local override.
  size_t second = kOffsetData + declared;
  if (frame[kOffsetEntryCount] >= 2 && length >= second + 2 + 3 &&
      frame[second] == kEntryLocalOverride && frame[second + 1] >= 3)
    ApplyOverride(local, frame + second + 2);
  return count;
}

size_t SimNetwork::AnswerRekey(int adapter, SimDevice& local, const uint8_t* frame, size_t length) {
  // Entry 20 carries the device key at 19 to 26; an embedded key entry follows from 27:
  // 88 7B, count, type 4, length 9, select, network key at 33 to 40.
  if (local.config.kind != SimKind::HighSpeed || length < kRekeyFrameLength) return 0;
  if (frame[kOffsetLength] < 10 || frame[27] != 0x88 || frame[28] != 0x7B ||
      frame[30] != kEntrySetKey || frame[31] < 9)
    return 0;
  const uint8_t* destination = frame;
  const uint8_t* requester = frame + 6;
  NetworkKey deviceKey = KeyAt(frame + 19);
  uint8_t select = frame[32];
  NetworkKey key = KeyAt(frame + 33);
  if (select == 0) return 0;
  bool toAll = IsBroadcast(destination) || SameMac(destination, local.config.mac.data());
  size_t count = 0;
  for (SimDevice& device : devices_) {
    if (&device == &local || !device.config.plugged) continue;
    if (device.config.wiring != local.config.wiring || device.deviceKey != deviceKey) continue;
    if (!toAll && !SameMac(destination, device.config.mac.data())) continue;
    TakeKey(device, select, key);
    count += Confirm(adapter, device, requester);
  }
  return count;
}

size_t SimNetwork::AnswerVendor(int adapter, SimDevice& local, const uint8_t* frame,
                                size_t length) {
  const uint8_t* destination = frame;
  const uint8_t* requester = frame + 6;
  const uint8_t* data = frame + kOffsetData;
  size_t available = std::min<size_t>(frame[kOffsetLength], length - kOffsetData);
  if (available < 4 || std::memcmp(data, kVendorId, 3) != 0) return 0;
  uint8_t subtype = data[3];
  if ((subtype & kVendorReplyBit) != 0) return 0;
  bool toLocal = IsBroadcast(destination) || SameMac(destination, local.config.mac.data());
  bool highSpeed = local.config.kind == SimKind::HighSpeed;
  size_t count = 0;

  if (subtype == kVendorVersion) {
    // The local device answers only when it is of the High Speed kind; the request also crosses
    // the mains, where every High Speed device that hears it answers.
    if (toLocal && highSpeed) count += Queue(adapter, local, VersionReply(requester, local, false));
    for (SimDevice* peer : Peers(local)) {
      if (peer->config.kind != SimKind::HighSpeed) continue;
      if (!IsBroadcast(destination) && !SameMac(destination, peer->config.mac.data())) continue;
      count += Queue(adapter, *peer, VersionReply(requester, *peer, true));
    }
    return count;
  }
  if (subtype == kVendorStats && toLocal && highSpeed) {
    std::vector<SimDevice*> peers = Peers(local);
    size_t entries = std::min(peers.size(), kVendorStatsMaxEntries);
    std::vector<uint8_t> reply =
        ReplyFrame(requester, local.config.mac, kEntryVendor, 4 + entries * kVendorStatsEntrySize);
    std::memcpy(&reply[17], kVendorId, 3);
    reply[20] = kVendorStats | kVendorReplyBit;
    for (size_t i = 0; i < entries; ++i) {
      uint8_t* entry = &reply[21 + i * kVendorStatsEntrySize];
      std::memcpy(entry, peers[i]->config.mac.data(), 6);
      PutBe16(entry + 6, RateValueHighSpeed(peers[i]->config.rateMbps));
    }
    return Queue(adapter, local, std::move(reply));
  }
  return 0;
}

}  // namespace qs
