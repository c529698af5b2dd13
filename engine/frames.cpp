#include "engine/frames.h"

#include <cstring>

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"

namespace qs {

namespace {

// Length of each request as handed to SendFrame (the adapter layer pads to 60 on the wire).
constexpr size_t kPollLength = 18;
constexpr size_t kNetworkStatsLength = 38;
constexpr size_t kParamReadLength = 32;
constexpr size_t kLocalOverrideLength = 20;
constexpr size_t kVendorRequestLength = 36;
constexpr size_t kIdentifyLength = 272;
constexpr size_t kVendorPayloadMax = 15;

// Header plus one entry of the given type and length byte; the data is filled in by the caller.
void WriteSingleEntry(uint8_t* frame, const uint8_t* destination, const uint8_t* source,
                      uint8_t type, uint8_t length) {
  WriteFrameHeader(frame, destination, source);
  frame[kOffsetEntryCount] = 1;
  frame[kOffsetType] = type;
  frame[kOffsetLength] = length;
}

}  // namespace

void WriteFrameHeader(uint8_t* frame, const uint8_t* destination, const uint8_t* source) {
  std::memcpy(frame, destination, 6);
  std::memcpy(frame + 6, source, 6);
  frame[kOffsetEthertype] = kMgmtEthertype >> 8;
  frame[kOffsetEthertype + 1] = kMgmtEthertype & 0xFF;
}

bool SendPoll(int adapter, const uint8_t* source, const uint8_t* destination) {
  uint8_t frame[kPollLength] = {};
  WriteSingleEntry(frame, destination, source, kEntryPoll, 0);
  return SendFrame(adapter, frame, sizeof frame);
}

bool PollAll() {
  return SendPoll(Engine().selectedAdapter, SelectedHostMac(), kBroadcastMac);
}

bool PollEach(int adapter) {
  bool allSent = true;
  for (const RemoteDevice& slot : SelectedTable().devices) {
    if (slot.present == 0) continue;
    uint8_t destination[6];
    std::memcpy(destination, slot.mac, 6);
    if (!SendPoll(adapter, SelectedHostMac(), destination)) allSent = false;
  }
  return allSent;
}

bool SendNetworkStatsRequest(int adapter, const uint8_t* source, const uint8_t* destination) {
  if (Engine().highSpeed != 0) {
    // High Speed devices report their links through the vendor statistics request.
    uint8_t localMac[6];
    std::memcpy(localMac, SelectedLocalMac(), 6);
    SendVendorStatsRequest(localMac);
    return true;
  }
  uint8_t frame[kNetworkStatsLength] = {};
  // The length byte says 187 although only the one request byte follows.
  WriteSingleEntry(frame, destination, source, kEntryNetworkStats, 187);
  frame[kOffsetData] = 0x80;
  return SendFrame(adapter, frame, sizeof frame);
}

bool SendParamRead(int adapter, const uint8_t* source, const uint8_t* destination,
                   uint8_t selector) {
  uint8_t frame[kParamReadLength] = {};
  WriteSingleEntry(frame, destination, source, kEntryParamBlock, 15);
  frame[kOffsetData] = selector;  // then 14 zero bytes
  return SendFrame(adapter, frame, sizeof frame);
}

bool ReadParamsIfLocal(uint8_t selector) {
  const LocalAdapter& local = SelectedAdapter();
  if (Engine().highSpeed != 0 || local.localPresent == 0 || local.localKind == 0) return false;
  return SendParamRead(Engine().selectedAdapter, SelectedHostMac(), kBroadcastMac, selector);
}

bool SendLocalOverride(int adapter, const uint8_t* source, const uint8_t* destination,
                       const uint8_t bytes[3]) {
  if (Engine().highSpeed != 0) return true;
  uint8_t frame[kLocalOverrideLength] = {};
  WriteSingleEntry(frame, destination, source, kEntryLocalOverride, 3);
  std::memcpy(frame + kOffsetData, bytes, 3);
  return SendFrame(adapter, frame, sizeof frame);
}

bool SendVendorRequest(const uint8_t* destination, uint8_t subtype, const uint8_t* payload,
                       size_t payloadLength) {
  if (payloadLength > kVendorPayloadMax) return false;
  uint8_t frame[kVendorRequestLength] = {};
  WriteSingleEntry(frame, destination, SelectedHostMac(), kEntryVendor,
                   static_cast<uint8_t>(payloadLength + 4));
  std::memcpy(frame + kOffsetData, kVendorId, 3);
  frame[kOffsetData + 3] = subtype;
  if (payloadLength > 0) std::memcpy(frame + kOffsetData + 4, payload, payloadLength);
  return SendFrame(Engine().selectedAdapter, frame, sizeof frame);
}

bool SendVersionRequest() {
  const uint8_t payload[1] = {0};
  return SendVendorRequest(kBroadcastMac, kVendorVersion, payload, 1);
}

bool SendVendorStatsRequest(const uint8_t* destination) {
  const uint8_t payload[1] = {0};
  return SendVendorRequest(destination, kVendorStats, payload, 1);
}

bool SendIdentifyRequest() {
  uint8_t frame[kIdentifyLength] = {};
  WriteSingleEntry(frame, SelectedLocalMac(), SelectedHostMac(), kEntryIdentify, 1);
  frame[kOffsetData] = 0x20;
  return SendFrame(Engine().selectedAdapter, frame, sizeof frame);
}

}  // namespace qs
