/*
 * Builds each request in a zeroed, fixed-length stack buffer and hands it to SendFrame, so bytes
 * not written go out as zero. Several requests take their adapter and MACs from the engine's
 * selected adapter, which must therefore be set before the call. While highSpeed is set, some
 * requests are replaced or left out.
 */
#include "engine/frames.h"

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"
#include "protocol/frame_io.h"
#include "protocol/mac_address.h"

namespace qs {

namespace {

// Length of each request as handed to SendFrame (the adapter layer pads to 60 on the wire).
constexpr size_t kPollLength = 18;
constexpr size_t kNetworkStatsLength = 38;
constexpr size_t kParamReadLength = 32;
constexpr size_t kLocalOverrideLength = 20;
constexpr size_t kVendorRequestLength = 36;
constexpr size_t kIdentifyLength = 272;
// Longest payload SendVendorRequest accepts; after a shorter one the rest of the 36-byte frame
// stays zero.
constexpr size_t kVendorPayloadMax = 15;

}  // namespace

bool SendPoll(int adapter, const uint8_t* source, const uint8_t* destination) {
  uint8_t frame[kPollLength] = {};
  FrameWriter(frame, sizeof frame).SingleEntry(destination, source, kEntryPoll, 0);
  return SendFrame(adapter, frame, sizeof frame);
}

bool PollAll() {
  return SendPoll(Engine().selectedAdapter, SelectedHostMac(), kBroadcastMac);
}

// The device list and source MAC come from the selected adapter, while `adapter` picks where the
// frames go out. A failed send does not stop the loop but makes the result false; with no device
// present nothing is sent and the result is true.
bool PollEach(int adapter) {
  bool allSent = true;
  for (const RemoteDevice& slot : SelectedTable().devices) {
    if (slot.present == 0) continue;
    const MacAddress destination = MacAt(slot.mac);
    if (!SendPoll(adapter, SelectedHostMac(), destination.data())) allSent = false;
  }
  return allSent;
}

bool SendNetworkStatsRequest(int adapter, const uint8_t* source, const uint8_t* destination) {
  // In this branch the three arguments are not used: the request goes from the selected adapter to
  // its local device, and the result is true whatever the send returned. DetectLocalDevices clears
  // highSpeed before its loop over the adapters.
  if (Engine().highSpeed != 0) {
    // High Speed devices report their links through the vendor statistics request.
    const MacAddress localMac = MacAt(SelectedLocalMac());
    SendVendorStatsRequest(localMac.data());
    return true;
  }
  uint8_t frame[kNetworkStatsLength] = {};
  FrameWriter writer(frame, sizeof frame);
  // The length byte says 187 although only the one request byte follows.
  writer.SingleEntry(destination, source, kEntryNetworkStats, kStatsLengthByte);
  writer.Byte(kFirstDataField, kStatsRequestMarker);
  return SendFrame(adapter, frame, sizeof frame);
}

bool SendParamRead(int adapter, const uint8_t* source, const uint8_t* destination,
                   uint8_t selector) {
  uint8_t frame[kParamReadLength] = {};
  FrameWriter writer(frame, sizeof frame);
  writer.SingleEntry(destination, source, kEntryParamBlock, kParamReadLengthByte);
  writer.Byte(kFirstDataField, selector);  // then 14 zero bytes
  return SendFrame(adapter, frame, sizeof frame);
}

// False means either that the request was not due or that its send failed.
bool ReadParamsIfLocal(uint8_t selector) {
  const LocalAdapter& local = SelectedAdapter();
  if (Engine().highSpeed != 0 || local.localPresent == 0 || local.localKind == 0) return false;
  return SendParamRead(Engine().selectedAdapter, SelectedHostMac(), kBroadcastMac, selector);
}

bool SendLocalOverride(int adapter, const uint8_t* source, const uint8_t* destination,
                       const uint8_t bytes[3]) {
  // True here means nothing had to be sent, so a caller does not take the skipped request for a
  // failure.
  if (Engine().highSpeed != 0) return true;
  uint8_t frame[kLocalOverrideLength] = {};
  FrameWriter writer(frame, sizeof frame);
  writer.SingleEntry(destination, source, kEntryLocalOverride, kOverrideLengthByte);
  writer.Bytes({kOffsetData, kOverrideLength}, bytes);
  return SendFrame(adapter, frame, sizeof frame);
}

bool SendVendorRequest(const uint8_t* destination, uint8_t subtype, const uint8_t* payload,
                       size_t payloadLength) {
  if (payloadLength > kVendorPayloadMax) return false;
  uint8_t frame[kVendorRequestLength] = {};
  FrameWriter writer(frame, sizeof frame);
  // The length byte counts the vendor header and the payload but not the zeros behind them: a
  // one-byte payload gives kVendorHeaderLength + 1.
  writer.SingleEntry(destination, SelectedHostMac(), kEntryVendor,
                     static_cast<uint8_t>(payloadLength + kVendorHeaderLength));
  writer.Bytes(kVendorIdField, kVendorId);
  writer.Byte(kVendorSubtypeField, subtype);
  writer.Bytes({kVendorPayload, payloadLength}, payload);
  return SendFrame(Engine().selectedAdapter, frame, sizeof frame);
}

// Has no adapter argument, so DetectHighSpeedDevices selects each adapter in turn before calling
// it.
bool SendVersionRequest() {
  const uint8_t payload[1] = {0};
  return SendVendorRequest(kBroadcastMac, kVendorVersion, payload, 1);
}

bool SendVendorStatsRequest(const uint8_t* destination) {
  const uint8_t payload[1] = {0};
  return SendVendorRequest(destination, kVendorStats, payload, 1);
}

// Addressed to the recorded local MAC rather than broadcast; DetectHighSpeedDevices sends it once
// a version reply was seen.
bool SendIdentifyRequest() {
  uint8_t frame[kIdentifyLength] = {};
  FrameWriter writer(frame, sizeof frame);
  writer.SingleEntry(SelectedLocalMac(), SelectedHostMac(), kEntryIdentify, 1);
  writer.Byte(kFirstDataField, kIdentifyRequestByte);
  return SendFrame(Engine().selectedAdapter, frame, sizeof frame);
}

}  // namespace qs
