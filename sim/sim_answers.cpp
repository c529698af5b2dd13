// How the simulated devices answer each management frame a host adapter sends: the local device
// answers what is addressed to it (broadcast or its own MAC) and passes the rest onto the mains,
// where the devices that share its network key answer. Replies go to the requester's MAC.
#include <algorithm>
#include <array>
#include <cstring>

#include "protocol/frame_io.h"
#include "protocol/mac_address.h"
#include "sim/rate_values.h"
#include "sim/sim_network.h"

namespace qs {

namespace {

constexpr size_t kVendorStatsMaxEntries = (255 - kVendorHeaderLength) / kVendorStatsEntrySize;
constexpr size_t kMaxCountedString = 120;

std::vector<uint8_t> ReplyFrame(const uint8_t* destination, const MacAddress& source, uint8_t type,
                                size_t dataLength) {
  std::vector<uint8_t> frame(kOffsetData + dataLength, 0);
  FrameWriter(frame.data(), frame.size())
      .SingleEntry(destination, source.data(), type, static_cast<uint8_t>(dataLength));
  return frame;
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
  FrameWriter block(device.paramBlock.data(), device.paramBlock.size());
  block.Byte(kBlockSelect, select);
  block.Bytes(kBlockBroadcastKey, key.data());
}

// Bit 0 of the second override byte marks a temporary override, which the device applies without
// keeping it in its parameter block.
void ApplyOverride(SimDevice& device, const uint8_t* bytes) {
  device.overrides.push_back({bytes[0], bytes[1], bytes[2]});
  if ((bytes[1] & 1) != 0) return;
  FrameWriter(device.paramBlock.data(), device.paramBlock.size()).Bytes(kBlockOverride, bytes);
}

std::vector<uint8_t> VersionReply(const uint8_t* requester, const SimDevice& device, bool remote) {
  const SimFirmware& firmware = device.config.firmware;
  size_t n = std::min(firmware.text1.size(), kMaxCountedString);
  size_t m = std::min(firmware.text2.size(), kMaxCountedString);
  std::vector<uint8_t> frame =
      ReplyFrame(requester, device.config.mac, kEntryVendor, kVersionFixedLength + 1 + n + 1 + m);
  FrameWriter writer(frame.data(), frame.size());
  writer.Bytes(kVendorIdField, kVendorId);
  writer.Byte(kVendorSubtypeField, kVendorVersion | kVendorReplyBit);
  writer.Byte(kVersionFlagsField, remote ? kVersionFromRemote : 0);
  writer.Byte(kVersionFormField, firmware.form);
  writer.Byte(kVersionMajorField, firmware.major);
  writer.Byte(kVersionMinorField, firmware.minor);
  // Two counted strings: a length byte, then the characters.
  const size_t second = kVersionStrings + 1 + n;
  writer.Byte(ByteField{kVersionStrings}, static_cast<uint8_t>(n));
  writer.Bytes({kVersionStrings + 1, n}, reinterpret_cast<const uint8_t*>(firmware.text1.data()));
  writer.Byte(ByteField{second}, static_cast<uint8_t>(m));
  writer.Bytes({second + 1, m}, reinterpret_cast<const uint8_t*>(firmware.text2.data()));
  return frame;
}

std::vector<uint8_t> PollReply(const uint8_t* requester, const SimDevice& device) {
  std::vector<uint8_t> reply =
      ReplyFrame(requester, device.config.mac, kEntryPollReply, kPollReplyLengthByte);
  FrameWriter writer(reply.data(), reply.size());
  writer.Be16(kPollReplyFailsField, device.config.fails);
  writer.Be16(kPollReplyRateField, RateValueHomePlug10(device.config.rateMbps));
  return reply;
}

// The tone map of the link from the local device, as the answering device estimates it. Each
// device keeps that tone map under the same index.
std::vector<uint8_t> ChannelEstimationReply(const uint8_t* requester, const SimDevice& device) {
  constexpr uint8_t kLinkToneMapIndex = 1;
  constexpr size_t kLowTones = kChannelValidTonesField.length * 8;
  std::vector<uint8_t> reply = ReplyFrame(requester, device.config.mac,
                                          kEntryChannelEstimationReply, kChannelReplyLengthByte);
  const ToneMap map = ToneMapForRate(device.config.rateMbps);
  // One flag a tone: tones 79 to 0 from the first byte's top bit to the last byte's bottom one.
  std::array<uint8_t, kChannelValidTonesField.length> lowTones{};
  uint8_t highTones = 0;
  for (size_t tone = 0; tone < map.validTones; ++tone) {
    if (tone >= kLowTones)
      highTones |= static_cast<uint8_t>(1u << (tone - kLowTones));
    else
      lowTones[lowTones.size() - 1 - tone / 8] |= static_cast<uint8_t>(1u << (tone % 8));
  }
  FrameWriter writer(reply.data(), reply.size());
  writer.Byte(kChannelToneMapIndexField, kLinkToneMapIndex);
  writer.Bytes(kChannelValidTonesField, lowTones.data());
  writer.Byte(kChannelModulationField,
              static_cast<uint8_t>((map.fecThreeQuarters ? kChannelFecThreeQuarters : 0) |
                                   map.modulation << kChannelModulationShift |
                                   (highTones & kChannelHighTonesMask)));
  return reply;
}

SimLinkCounts CountsOf(const SimDeviceConfig& station) {
  return {station.mac, station.fails, station.drops};
}

// What `device` reports of a station's counters: the counts since its last clear. A counter that
// now stands below its value then has restarted since and is reported as it is.
SimLinkCounts SinceClear(const SimDevice& device, SimLinkCounts counts) {
  for (const SimLinkCounts& atClear : device.countsAtClear) {
    if (atClear.mac != counts.mac) continue;
    if (counts.fails >= atClear.fails)
      counts.fails = static_cast<uint16_t>(counts.fails - atClear.fails);
    if (counts.drops >= atClear.drops)
      counts.drops = static_cast<uint16_t>(counts.drops - atClear.drops);
    break;
  }
  return counts;
}

}  // namespace

size_t SimNetwork::Confirm(int adapter, SimDevice& from, const uint8_t* requester) {
  from.keyConfirmations += 1;
  return Queue(adapter, from, ReplyFrame(requester, from.config.mac, kEntryKeyConfirm, 0));
}

size_t SimNetwork::AnswerManagement(int adapter, SimDevice& local, const uint8_t* frame,
                                    size_t length) {
  const uint8_t* destination = frame + kDestinationField.offset;
  const uint8_t* requester = frame + kSourceField.offset;
  const uint8_t* data = frame + kOffsetData;
  size_t declared = frame[kOffsetLength];
  size_t available = std::min(declared, length - kOffsetData);
  bool toLocal = IsBroadcastMac(destination) || MacEqual(destination, local.config.mac.data());
  bool highSpeed = local.config.kind == SimKind::HighSpeed;

  switch (frame[kOffsetType]) {
    case kEntryPoll:
      return AnswerPoll(adapter, local, frame);
    case kEntryNetworkStats:
      // The request's action byte is read where it sits, whatever the length byte says: hosts
      // declare 187 or 0 for this one-byte request.
      if (!toLocal || highSpeed) return 0;
      return AnswerNetworkStats(adapter, local, frame);
    case kEntryChannelEstimation:
      return AnswerFromPeers(adapter, local, frame, ChannelEstimationReply);
    case kEntryParamBlock: {
      // A type-25 entry of length 51 is a block travelling the other way, not a read.
      if (!toLocal || highSpeed || declared == kParamBlockReplyLength || available < 1) return 0;
      std::vector<uint8_t> reply =
          ReplyFrame(requester, local.config.mac, kEntryParamBlock, kParamBlockReplyLength);
      FrameWriter writer(reply.data(), reply.size());
      writer.Byte(kFirstDataField, data[0] == kParamSelectorRam ? kParamFromRam : kParamFromEeprom);
      if (local.config.blankParamBlock)
        writer.Fill(kParamBlockField, local.config.blankFill);
      else
        writer.Bytes(kParamBlockField, local.paramBlock.data());
      return Queue(adapter, local, std::move(reply));
    }
    case kEntryLocalOverride:
      if (toLocal && available >= kOverrideLength) ApplyOverride(local, data);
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
      reply[kOffsetData] = available >= 1 ? data[0] : 0;
      return Queue(adapter, local, std::move(reply));
    }
    default:
      return 0;
  }
}

size_t SimNetwork::AnswerNetworkStats(int adapter, SimDevice& local, const uint8_t* frame) {
  const uint8_t* requester = frame + kSourceField.offset;
  std::vector<uint8_t> reply =
      ReplyFrame(requester, local.config.mac, kEntryNetworkStats, kStatsLengthByte);
  FrameWriter writer(reply.data(), reply.size());
  writer.Byte(kFirstDataField, local.config.statsKind & 0x7F);
  const SimLinkCounts own = SinceClear(local, CountsOf(local.config));
  writer.Le16(kStatsLocalFailsField, own.fails);
  writer.Le16(kStatsLocalDropsField, own.drops);
  std::vector<SimDevice*> peers = Peers(local);
  for (size_t i = 0; i < peers.size() && i < kStatsEntryCount; ++i) {
    const size_t entry = kStatsFirstEntry + i * kStatsEntrySize;
    const SimDeviceConfig& peer = peers[i]->config;
    const SimLinkCounts counts = SinceClear(local, CountsOf(peer));
    writer.Mac(Within(entry, kStatsEntryMac), peer.mac.data());
    writer.Le16(Within(entry, kStatsEntryRate), RateValueHomePlug10(peer.rateMbps));
    writer.Le16(Within(entry, kStatsEntryFails), counts.fails);
    writer.Le16(Within(entry, kStatsEntryDrops), counts.drops);
  }
  // Action bit clear: the counters restart from zero once this reply holds them.
  if ((frame[kOffsetData] & kStatsRequestMarker) == 0) {
    local.countsAtClear.clear();
    for (const SimDevice& device : devices_) local.countsAtClear.push_back(CountsOf(device.config));
  }
  return Queue(adapter, local, std::move(reply));
}

size_t SimNetwork::AnswerFromPeers(int adapter, SimDevice& local, const uint8_t* frame,
                                   std::vector<uint8_t> (*reply)(const uint8_t*,
                                                                 const SimDevice&)) {
  const uint8_t* destination = frame + kDestinationField.offset;
  const uint8_t* requester = frame + kSourceField.offset;
  size_t count = 0;
  for (SimDevice* peer : Peers(local)) {
    if (!IsBroadcastMac(destination) && !MacEqual(destination, peer->config.mac.data())) continue;
    count += Queue(adapter, *peer, reply(requester, *peer));
  }
  return count;
}

size_t SimNetwork::AnswerPoll(int adapter, SimDevice& local, const uint8_t* frame) {
  size_t count = AnswerFromPeers(adapter, local, frame, PollReply);
  // A HomePlug 1.0 local device reports its own parameters and statistics too, after the
  // devices on the mains.
  const uint8_t* destination = frame + kDestinationField.offset;
  bool toLocal = IsBroadcastMac(destination) || MacEqual(destination, local.config.mac.data());
  if (toLocal && local.config.kind == SimKind::HomePlug10)
    count += Queue(adapter, local, PollReply(frame + kSourceField.offset, local));
  return count;
}

size_t SimNetwork::PassKeyOn(int adapter, SimDevice& local, const uint8_t* requester,
                             const uint8_t* destination, const NetworkKey& key) {
  size_t count = 0;
  for (SimDevice& device : devices_) {
    if (&device == &local || !device.config.plugged) continue;
    if (device.config.wiring != local.config.wiring) continue;
    if (!IsBroadcastMac(destination) && !MacEqual(destination, device.config.mac.data())) continue;
    // The key travels encrypted under the local device's select-0 key: only the device whose own
    // device key that is can read it.
    if (device.deviceKey != local.select0Key) continue;
    TakeKey(device, 1, key);
    count += Confirm(adapter, device, requester);
  }
  return count;
}

size_t SimNetwork::AnswerKey(int adapter, SimDevice& local, const uint8_t* frame, size_t length) {
  const uint8_t* destination = frame + kDestinationField.offset;
  const uint8_t* requester = frame + kSourceField.offset;
  size_t declared = frame[kOffsetLength];
  if (std::min(declared, length - kOffsetData) < kSetKeyLengthByte) return 0;
  uint8_t select = frame[kSetKeySelectField.offset];
  NetworkKey key = KeyAt(frame + kSetKeyField.offset);
  bool toLocal = IsBroadcastMac(destination) || MacEqual(destination, local.config.mac.data());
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
    if (select == 1 && IsBroadcastMac(destination))
      count += PassKeyOn(adapter, local, requester, destination, key);
  }
  // An optional second entry, the local override, right behind the first one's data.
  size_t second = kOffsetData + declared;
  if (frame[kOffsetEntryCount] >= 2 && length >= second + 2 + kOverrideLength &&
      frame[second] == kEntryLocalOverride && frame[second + 1] >= kOverrideLengthByte)
    ApplyOverride(local, frame + second + 2);
  return count;
}

size_t SimNetwork::AnswerRekey(int adapter, SimDevice& local, const uint8_t* frame, size_t length) {
  // Entry 20 carries the device key; an embedded key entry follows it: 88 7B, count, type 4,
  // length 9, select, network key.
  if (local.config.kind != SimKind::HighSpeed || length < kRekeyFrameLength) return 0;
  const FrameReader reader(frame, length);
  if (reader.Byte(kEntryLengthField) < kRekeyLengthByte ||
      reader.Be16(kRekeyEthertypeField) != kMgmtEthertype ||
      reader.Byte(kRekeyTypeField) != kEntrySetKey ||
      reader.Byte(kRekeyLengthField) < kSetKeyLengthByte)
    return 0;
  const uint8_t* destination = reader.Mac(kDestinationField);
  const uint8_t* requester = reader.Mac(kSourceField);
  NetworkKey deviceKey = KeyAt(reader.Bytes(kRekeyDeviceKeyField));
  uint8_t select = frame[kRekeySelectField.offset];
  NetworkKey key = KeyAt(reader.Bytes(kRekeyNetworkKeyField));
  if (select == 0) return 0;
  bool toAll = IsBroadcastMac(destination) || MacEqual(destination, local.config.mac.data());
  size_t count = 0;
  for (SimDevice& device : devices_) {
    if (&device == &local || !device.config.plugged) continue;
    if (device.config.wiring != local.config.wiring || device.deviceKey != deviceKey) continue;
    if (!toAll && !MacEqual(destination, device.config.mac.data())) continue;
    TakeKey(device, select, key);
    count += Confirm(adapter, device, requester);
  }
  return count;
}

size_t SimNetwork::AnswerVendor(int adapter, SimDevice& local, const uint8_t* frame,
                                size_t length) {
  const uint8_t* destination = frame + kDestinationField.offset;
  const uint8_t* requester = frame + kSourceField.offset;
  size_t available = std::min<size_t>(frame[kOffsetLength], length - kOffsetData);
  if (available < kVendorHeaderLength ||
      std::memcmp(frame + kVendorIdField.offset, kVendorId, kVendorIdField.length) != 0)
    return 0;
  uint8_t subtype = frame[kVendorSubtypeField.offset];
  if ((subtype & kVendorReplyBit) != 0) return 0;
  bool toLocal = IsBroadcastMac(destination) || MacEqual(destination, local.config.mac.data());
  bool highSpeed = local.config.kind == SimKind::HighSpeed;
  size_t count = 0;

  if (subtype == kVendorVersion) {
    // The local device answers only when it is of the High Speed kind; the request also crosses
    // the mains, where every High Speed device that hears it answers.
    if (toLocal && highSpeed) count += Queue(adapter, local, VersionReply(requester, local, false));
    for (SimDevice* peer : Peers(local)) {
      if (peer->config.kind != SimKind::HighSpeed) continue;
      if (!IsBroadcastMac(destination) && !MacEqual(destination, peer->config.mac.data())) continue;
      count += Queue(adapter, *peer, VersionReply(requester, *peer, true));
    }
    return count;
  }
  if (subtype == kVendorStats && toLocal && highSpeed) {
    std::vector<SimDevice*> peers = Peers(local);
    size_t entries = std::min(peers.size(), kVendorStatsMaxEntries);
    std::vector<uint8_t> reply = ReplyFrame(requester, local.config.mac, kEntryVendor,
                                            kVendorHeaderLength + entries * kVendorStatsEntrySize);
    FrameWriter writer(reply.data(), reply.size());
    writer.Bytes(kVendorIdField, kVendorId);
    writer.Byte(kVendorSubtypeField, kVendorStats | kVendorReplyBit);
    for (size_t i = 0; i < entries; ++i) {
      const size_t entry = kVendorStatsFirstEntry + i * kVendorStatsEntrySize;
      writer.Mac(Within(entry, kVendorStatsEntryMac), peers[i]->config.mac.data());
      writer.Be16(Within(entry, kVendorStatsEntryRate),
                  RateValueHighSpeed(peers[i]->config.rateMbps));
    }
    return Queue(adapter, local, std::move(reply));
  }
  return 0;
}

}  // namespace qs
