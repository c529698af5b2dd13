// The HomePlug AV management frame (ethertype 0x88E1) field by field, beside the 1.0 table of
// frame_layout.h and with the same field kinds. Behind the Ethernet header come the management
// message version (MMV) and the message type (MMTYPE, little-endian); from MMV 1 on (HomePlug AV
// 1.1 and later) the 2-byte fragmentation field (FMI) follows. Vendor-specific messages (MMTYPE
// 0xA000 to 0xBFFF) then carry the vendor's OUI. The fields of each message are given relative to
// the start of its payload, which AvPayloadOffset places; Within() turns them into frame offsets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/frame_layout.h"
#include "protocol/mac_address.h"

namespace qs {

// A 128-bit key: the network membership key (NMK) or a device access key (DAK). crypto/av_keys.h
// declares the same alias, as crypto may not include protocol.
using AvKey = std::array<uint8_t, 16>;
// The 54-bit network identifier (NID) in seven bytes, derived from the NMK.
using AvNetworkId = std::array<uint8_t, 7>;

constexpr uint16_t kAvEthertype = 0x88E1;
// Frames are padded to the Ethernet minimum (without the frame check sequence); none is longer
// than the Ethernet maximum.
constexpr size_t kAvMinFrameLength = 60;
constexpr size_t kAvMaxFrameLength = 1514;

// Management message versions: 0 is HomePlug AV 1.0, without the fragmentation field; 1 is AV 1.1.
constexpr uint8_t kAvMmv10 = 0x00;
constexpr uint8_t kAvMmv11 = 0x01;

constexpr ByteField kAvMmvField{14};
constexpr Le16Field kAvMmtypeField{15};
// The fragmentation field (MMV 1 and later): the number of fragments less one in the high nibble
// and the fragment's number in the low nibble of the first byte, the fragmentation sequence number
// in the second.
constexpr ByteField kAvFmiFragmentsField{17};
constexpr ByteField kAvFmiSequenceField{18};

constexpr size_t AvHeaderEnd(uint8_t mmv) {
  return mmv == kAvMmv10 ? 17 : 19;
}

// MMTYPE: the two low bits say what a message is; the rest names the message.
constexpr uint16_t kAvRequest = 0x0000;
constexpr uint16_t kAvConfirm = 0x0001;
constexpr uint16_t kAvIndication = 0x0002;
constexpr uint16_t kAvResponse = 0x0003;
constexpr uint16_t kAvModeMask = 0x0003;
constexpr uint16_t AvMode(uint16_t mmtype) {
  return mmtype & kAvModeMask;
}
constexpr uint16_t AvMessage(uint16_t mmtype) {
  return static_cast<uint16_t>(mmtype & ~kAvModeMask);
}
constexpr bool IsAvVendorMmtype(uint16_t mmtype) {
  return mmtype >= 0xA000 && mmtype <= 0xBFFF;
}

// Offset of a message's payload: behind the header, and behind the OUI for a vendor message.
constexpr size_t kAvOuiLength = 3;
constexpr size_t AvPayloadOffset(uint8_t mmv, uint16_t mmtype) {
  return AvHeaderEnd(mmv) + (IsAvVendorMmtype(mmtype) ? kAvOuiLength : 0);
}

// The vendor-specific messages of the most common AV chip family: their OUI, and the address at
// which the local device (the one cabled to the host) answers whatever its own address.
constexpr uint8_t kAvVendorOui[kAvOuiLength] = {0x00, 0xB0, 0x52};
constexpr MacAddress kAvLocalDeviceMac = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};
constexpr uint16_t kAvSoftwareVersion = 0xA000;  // VS_SW_VER
constexpr uint16_t kAvNetworkInfo = 0xA038;      // VS_NW_INFO
constexpr uint16_t kAvSetKey = 0xA050;           // VS_SET_KEY

// Status byte of a confirm: 0 for success.
constexpr uint8_t kAvSuccess = 0x00;
constexpr uint8_t kAvFailure = 0x01;

// Software version confirm: status, device class, length of the version text (with its
// terminating zero), the text in a 64-byte field, a reserved byte, then the chip's identifier
// and stepping number.
constexpr ByteField kAvVersionStatus{0};
constexpr ByteField kAvVersionDeviceClass{1};
constexpr ByteField kAvVersionLength{2};
constexpr BytesField kAvVersionText{3, 64};
constexpr Le32Field kAvVersionChipIdent{68};
constexpr Le32Field kAvVersionStepping{72};
constexpr size_t kAvVersionConfirmLength = FieldEnd(kAvVersionStepping);

// Network information confirm: a count of networks, each followed by its stations with their
// average PHY rates in Mbit/s. The AV 1.0 form (MMV 0) packs the fields and gives each rate one
// byte; the AV 1.1 form (MMV 1) has reserved bytes between them and 16-bit rates.
struct AvNetworkInfoForm {
  size_t networkCount;  // offset of the count of networks
  size_t firstNetwork;
  size_t networkSize;  // a network entry with its station count, without its stations
  BytesField nid;
  ByteField snid;
  ByteField tei;
  ByteField role;
  MacField ccoMac;
  ByteField ccoTei;
  ByteField stationCount;
  size_t stationSize;
  MacField stationMac;
  ByteField stationTei;
  MacField bridgedAddress;
  size_t txRate;
  size_t rxRate;
  size_t rateLength;  // 1: one byte; 2: little-endian
};
constexpr AvNetworkInfoForm kAvNetworkInfo10{0,    1,  18,  {0, 7}, {7}, {8}, {9}, {10}, {16},
                                             {17}, 15, {0}, {6},    {7}, 13,  14,  1};
constexpr AvNetworkInfoForm kAvNetworkInfo11{5,    6,  32,  {0, 7}, {9},  {10}, {15}, {16}, {22},
                                             {26}, 24, {0}, {6},    {10}, 16,   20,   2};
// The AV 1.1 form opens with a sub-version byte, a reserved byte and the count of the bytes that
// follow the count itself.
constexpr Le16Field kAvNetworkInfo11DataLength{2};
constexpr const AvNetworkInfoForm& AvNetworkInfoFormOf(uint8_t mmv) {
  return mmv == kAvMmv10 ? kAvNetworkInfo10 : kAvNetworkInfo11;
}
// A station's role in its network.
constexpr uint8_t kAvRoleStation = 0;
constexpr uint8_t kAvRoleProxy = 1;
constexpr uint8_t kAvRoleCoordinator = 2;

// Set key request: key select, the NMK, the payload encryption key select, the remote device's
// address and its DAK (address and DAK zero to set the local device). A local key goes without a
// payload key (0x0F); a remote one is carried under the remote device's DAK (0x00).
constexpr ByteField kAvSetKeyEks{0};
constexpr BytesField kAvSetKeyNmk{1, 16};
constexpr ByteField kAvSetKeyPeks{17};
constexpr MacField kAvSetKeyRemote{18};
constexpr BytesField kAvSetKeyDak{24, 16};
constexpr size_t kAvSetKeyRequestLength = FieldEnd(kAvSetKeyDak);
constexpr uint8_t kAvEksNmk = 0x01;
constexpr uint8_t kAvPeksNone = 0x0F;
constexpr uint8_t kAvPeksDak = 0x00;
// Set key confirm: the status byte.
constexpr ByteField kAvSetKeyStatus{0};

}  // namespace qs
