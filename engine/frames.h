// HomePlug 1.0 management frames (ethertype 0x887B) and every request sender. Each sender builds
// one frame and hands it to SendFrame; replies are read at the fixed offsets of the first entry:
// count at 14, type at 15, length at 16, data from 17.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qs {

constexpr uint16_t kMgmtEthertype = 0x887B;

// Frame offsets.
constexpr size_t kOffsetEthertype = 12;
constexpr size_t kOffsetEntryCount = 14;
constexpr size_t kOffsetType = 15;
constexpr size_t kOffsetLength = 16;
constexpr size_t kOffsetData = 17;

// Management entry types.
constexpr uint8_t kEntryVendor = 0x02;
constexpr uint8_t kEntrySetKey = 0x04;
constexpr uint8_t kEntryKeyConfirm = 0x06;
constexpr uint8_t kEntryPoll = 0x07;
constexpr uint8_t kEntryPollReply = 0x08;
constexpr uint8_t kEntryIdentify = 0x12;
constexpr uint8_t kEntryIdentifyReply = 0x13;
constexpr uint8_t kEntryRekey = 0x14;
constexpr uint8_t kEntryParamBlock = 0x19;
constexpr uint8_t kEntryNetworkStats = 0x1A;
constexpr uint8_t kEntryLocalOnly = 0x1E;
constexpr uint8_t kEntryLocalOverride = 0x1F;

// Vendor-specific entries: identifier 00 04 87, then the subtype.
constexpr uint8_t kVendorId[3] = {0x00, 0x04, 0x87};
constexpr uint8_t kVendorVersion = 0x10;
constexpr uint8_t kVendorStats = 0x18;
constexpr uint8_t kVendorReplyBit = 0x80;

// Parameter-read selectors.
constexpr uint8_t kParamSelectorEeprom = 0x00;
constexpr uint8_t kParamSelectorRam = 0x10;

// Parameter-block reply: length byte 0x33, the 50-byte block behind the first data byte.
constexpr uint8_t kParamBlockReplyLength = 0x33;
constexpr size_t kParamBlockReplyOffset = 18;

// Destination, source and ethertype at the start of a frame.
void WriteFrameHeader(uint8_t* frame, const uint8_t* destination, const uint8_t* source);

// Senders return the result of SendFrame unless said otherwise. The source is the selected
// adapter's host MAC and the adapter the selected one where no argument names them.
bool SendPoll(int adapter, const uint8_t* source, const uint8_t* destination);
bool PollAll();
// Polls every present slot of the selected table, slot 0 first; true when every poll went out.
bool PollEach(int adapter);
// With highSpeed set: the vendor statistics request to the local device instead, always true.
bool SendNetworkStatsRequest(int adapter, const uint8_t* source, const uint8_t* destination);
bool SendParamRead(int adapter, const uint8_t* source, const uint8_t* destination,
                   uint8_t selector);
// Sends only for a HomePlug 1.0 local device (highSpeed clear, localPresent and localKind set);
// false when nothing was sent.
bool ReadParamsIfLocal(uint8_t selector);
// Sends nothing and reports success when highSpeed is set.
bool SendLocalOverride(int adapter, const uint8_t* source, const uint8_t* destination,
                       const uint8_t bytes[3]);
// A 36-byte frame; a payload above 15 bytes is refused (false, nothing sent).
bool SendVendorRequest(const uint8_t* destination, uint8_t subtype, const uint8_t* payload,
                       size_t payloadLength);
bool SendVersionRequest();
bool SendVendorStatsRequest(const uint8_t* destination);
// 272 bytes to the selected adapter's local device.
bool SendIdentifyRequest();

}  // namespace qs
