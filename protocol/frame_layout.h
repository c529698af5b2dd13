// The HomePlug 1.0 management frame (ethertype 0x887B) field by field: where each field sits, how
// long it is and how its bytes are read. Every frame builder and reader in the program and the
// simulator takes its offsets from here. Fields of a repeated entry or of the parameter block are
// given relative to the start of that entry or block; Within() places them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qs {

// Field kinds: the type of a field says how many bytes it has and how they are read.
struct ByteField {
  size_t offset;
};
struct Le16Field {
  size_t offset;
};
struct Be16Field {
  size_t offset;
};
struct Le32Field {
  size_t offset;
};
struct MacField {
  size_t offset;
};
struct BytesField {
  size_t offset;
  size_t length;
};

constexpr size_t FieldLength(ByteField) {
  return 1;
}
constexpr size_t FieldLength(Le16Field) {
  return 2;
}
constexpr size_t FieldLength(Be16Field) {
  return 2;
}
constexpr size_t FieldLength(Le32Field) {
  return 4;
}
constexpr size_t FieldLength(MacField) {
  return 6;
}
constexpr size_t FieldLength(BytesField field) {
  return field.length;
}
// Offset one past the field's last byte.
template <class Field>
constexpr size_t FieldEnd(Field field) {
  return field.offset + FieldLength(field);
}
// A field of an entry or block that starts at `base`.
template <class Field>
constexpr Field Within(size_t base, Field field) {
  field.offset += base;
  return field;
}

constexpr uint16_t kMgmtEthertype = 0x887B;

// Ethernet header and the first management entry: count, then type, length byte and data.
constexpr size_t kOffsetEthertype = 12;
constexpr size_t kOffsetEntryCount = 14;
constexpr size_t kOffsetType = 15;
constexpr size_t kOffsetLength = 16;
constexpr size_t kOffsetData = 17;

constexpr MacField kDestinationField{0};
constexpr MacField kSourceField{6};
constexpr Be16Field kEthertypeField{kOffsetEthertype};
constexpr ByteField kEntryCountField{kOffsetEntryCount};
constexpr ByteField kEntryTypeField{kOffsetType};
constexpr ByteField kEntryLengthField{kOffsetLength};
constexpr ByteField kFirstDataField{kOffsetData};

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

// Network statistics (type 0x1A). A request has bit 7 of its first data byte set; a reply carries
// the local device's kind in the low 7 bits there, the local fail and drop counts, then 15
// entries of MAC, rate value, fails and drops.
constexpr uint8_t kStatsRequestMarker = 0x80;
constexpr uint8_t kStatsLengthByte = 187;
constexpr Le16Field kStatsLocalFailsField{20};
constexpr Le16Field kStatsLocalDropsField{22};
constexpr size_t kStatsFirstEntry = 24;
constexpr size_t kStatsEntrySize = 12;
constexpr size_t kStatsEntryCount = 15;
constexpr MacField kStatsEntryMac{0};
constexpr Le16Field kStatsEntryRate{6};
constexpr Le16Field kStatsEntryFails{8};
constexpr Le16Field kStatsEntryDrops{10};
static_assert(kStatsFirstEntry + kStatsEntryCount * kStatsEntrySize ==
                  kOffsetData + kStatsLengthByte,
              "the 15 entries fill the length the reply declares");

// Vendor-specific entries (type 0x02): identifier 00 04 87, then the subtype; replies set bit 7.
constexpr uint8_t kVendorId[3] = {0x00, 0x04, 0x87};
constexpr uint8_t kVendorVersion = 0x10;
constexpr uint8_t kVendorStats = 0x18;
constexpr uint8_t kVendorReplyBit = 0x80;
constexpr BytesField kVendorIdField{kOffsetData, 3};
constexpr ByteField kVendorSubtypeField{kOffsetData + 3};
constexpr size_t kVendorPayload = kOffsetData + 4;
// The length byte counts the identifier and subtype besides the payload.
constexpr size_t kVendorHeaderLength = 4;

// Vendor version reply: flags (bit 0: the answer comes from a remote device), the version's form,
// major and minor number, then two counted strings.
constexpr ByteField kVersionFlagsField{21};
constexpr ByteField kVersionFormField{23};
constexpr ByteField kVersionMajorField{24};
constexpr ByteField kVersionMinorField{25};
constexpr size_t kVersionStrings = 26;
constexpr uint8_t kVersionFromRemote = 0x01;
constexpr uint8_t kVersionFixedForm = 1;
// Fixed-part bytes of the reply's data before the first counted string.
constexpr size_t kVersionFixedLength = kVersionStrings - kOffsetData;

// Vendor statistics reply: 14-byte entries of MAC and big-endian rate value; the rest of each
// entry is not read.
constexpr size_t kVendorStatsFirstEntry = 21;
constexpr size_t kVendorStatsEntrySize = 14;
constexpr MacField kVendorStatsEntryMac{0};
constexpr Be16Field kVendorStatsEntryRate{6};
constexpr size_t kVendorStatsEntryUsed = FieldEnd(kVendorStatsEntryRate);

// Parameter block (type 0x19). A read carries the selector and 14 zero bytes (length byte 15); a
// reply has length byte 0x33: where the block came from (1 EEPROM, 2 RAM), then the 50-byte block.
constexpr uint8_t kParamSelectorEeprom = 0x00;
constexpr uint8_t kParamSelectorRam = 0x10;
constexpr uint8_t kParamReadLengthByte = 15;
constexpr uint8_t kParamBlockReplyLength = 0x33;
constexpr uint8_t kParamFromEeprom = 1;
constexpr uint8_t kParamFromRam = 2;
constexpr size_t kParamBlockReplyOffset = 18;
constexpr size_t kParamBlockLength = 50;
constexpr BytesField kParamBlockField{kParamBlockReplyOffset, kParamBlockLength};
// Inside the block: the device's MAC, the key it reports (its own), the select value and key of
// the last installation with a non-zero select, and the three bytes of the last local override;
// the rest is zero.
constexpr MacField kBlockMac{0};
constexpr BytesField kBlockReportedKey{6, 8};
constexpr ByteField kBlockSelect{14};
constexpr BytesField kBlockBroadcastKey{15, 8};
constexpr BytesField kBlockOverride{23, 3};
static_assert(FieldEnd(kParamBlockField) == kOffsetData + kParamBlockReplyLength,
              "the source byte and the block fill the length the reply declares");

// Key installation (type 0x04, length byte 9): select value, then the 8-byte key. An optional
// second entry, the local override, follows right behind it.
constexpr uint8_t kSetKeyLengthByte = 9;
constexpr ByteField kSetKeySelectField{kOffsetData};
constexpr BytesField kSetKeyField{kOffsetData + 1, 8};
constexpr size_t kSecondEntry = 26;
constexpr ByteField kSecondEntryTypeField{kSecondEntry};
constexpr ByteField kSecondEntryLengthField{kSecondEntry + 1};
constexpr size_t kSecondEntryData = kSecondEntry + 2;

// Local override (type 0x1F, length byte 3): three bytes; bit 0 of the second marks a temporary
// one. As the first entry its bytes start at the data offset, as the second at kSecondEntry + 2.
constexpr uint8_t kOverrideLengthByte = 3;
constexpr size_t kOverrideLength = 3;

// Re-key frame (type 0x14, length byte 10) for High Speed devices: two fixed bytes, the device
// key, then a key installation entry embedded with its own ethertype and count.
constexpr size_t kRekeyFrameLength = 41;
constexpr uint8_t kRekeyLengthByte = 10;
constexpr ByteField kRekeyFlagField{17};
constexpr ByteField kRekeyReservedField{18};
constexpr BytesField kRekeyDeviceKeyField{19, 8};
constexpr Be16Field kRekeyEthertypeField{27};
constexpr ByteField kRekeyCountField{29};
constexpr ByteField kRekeyTypeField{30};
constexpr ByteField kRekeyLengthField{31};
constexpr ByteField kRekeySelectField{32};
constexpr BytesField kRekeyNetworkKeyField{33, 8};
static_assert(FieldEnd(kRekeyNetworkKeyField) == kRekeyFrameLength);

// Poll reply (type 0x08, length byte 22): parameters and statistics, nine 16-bit transmit counters
// then a 32-bit receive figure, most significant byte first.
constexpr uint8_t kPollReplyLengthByte = 22;
constexpr Be16Field kPollReplyFailsField{kOffsetData + 4};
constexpr Be16Field kPollReplyRateField{kOffsetData + 20};

// Identify request (type 0x12, one data byte 0x20); its reply is type 0x13.
constexpr uint8_t kIdentifyRequestByte = 0x20;

}  // namespace qs
