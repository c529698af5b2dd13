// Builders and readers of the HomePlug AV management frames the program and the simulator use,
// laid out as in av_frame_layout.h. Builders return whole Ethernet frames padded to 60 bytes;
// readers take the received bytes and their length, never read past it, and give nullopt for a
// frame that is not the message asked for or that ends before the message does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/av_frame_layout.h"
#include "protocol/mac_address.h"

namespace qs {

struct AvHeader {
  MacAddress destination{};
  MacAddress source{};
  uint8_t mmv = 0;
  uint16_t mmtype = 0;
  // The fragmentation field, all zero for MMV 0 and for a message sent in one frame.
  uint8_t fragmentsLessOne = 0;
  uint8_t fragmentNumber = 0;
  uint8_t fragmentSequence = 0;
  // Where the message's payload starts: behind the OUI of a vendor message.
  size_t payloadOffset = 0;
};

// The management header of an AV frame; nullopt for another ethertype or a frame too short for
// its header (a vendor message's header includes its OUI).
std::optional<AvHeader> ReadAvHeader(const uint8_t* frame, size_t length);
// The header of a vendor message of the given MMTYPE with the vendor's OUI; nullopt for any other.
std::optional<AvHeader> ReadAvVendorHeader(const uint8_t* frame, size_t length, uint16_t mmtype);

// Software version (VS_SW_VER), AV 1.0 form. The version text holds at most 63 characters.
struct AvSoftwareVersion {
  uint8_t status = kAvSuccess;
  uint8_t deviceId = 0;  // the device class
  std::string version;
  uint32_t chipIdent = 0;  // the chip's identifier; 0 when the confirm does not carry it
};
std::vector<uint8_t> BuildSoftwareVersionRequest(const MacAddress& to, const MacAddress& from);
std::vector<uint8_t> BuildSoftwareVersionConfirm(const MacAddress& to, const MacAddress& from,
                                                 const AvSoftwareVersion& version);
std::optional<AvSoftwareVersion> ReadSoftwareVersionConfirm(const uint8_t* frame, size_t length);

// Network and station information (VS_NW_INFO) with each station's average PHY rates. The AV 1.0
// form (mmv 0) carries rates up to 255 Mbit/s, the AV 1.1 form (mmv 1) up to 65535; a confirm is
// read in the form its MMV says. Stations that would make the confirm longer than 1514 bytes are
// left out of it.
struct AvStationInfo {
  MacAddress mac{};
  uint8_t tei = 0;
  MacAddress bridgedAddress{};
  uint16_t txRateMbps = 0;
  uint16_t rxRateMbps = 0;
};
struct AvNetworkInfo {
  AvNetworkId nid{};
  uint8_t snid = 0;
  uint8_t tei = 0;   // the answering device's own TEI in this network
  uint8_t role = 0;  // kAvRoleStation, kAvRoleProxy or kAvRoleCoordinator
  MacAddress ccoMac{};
  uint8_t ccoTei = 0;
  std::vector<AvStationInfo> stations;
};
std::vector<uint8_t> BuildNetworkInfoRequest(const MacAddress& to, const MacAddress& from,
                                             uint8_t mmv = kAvMmv11);
std::vector<uint8_t> BuildNetworkInfoConfirm(const MacAddress& to, const MacAddress& from,
                                             const std::vector<AvNetworkInfo>& networks,
                                             uint8_t mmv = kAvMmv11);
std::optional<std::vector<AvNetworkInfo>> ReadNetworkInfoConfirm(const uint8_t* frame,
                                                                 size_t length);

// Set key (VS_SET_KEY), AV 1.0 form: the local device's NMK (remote all zero), or a remote
// device's NMK carried under its DAK. AvLocalSetKey and AvRemoteSetKey fill the select values.
struct AvSetKey {
  uint8_t eks = kAvEksNmk;
  AvKey nmk{};
  uint8_t peks = kAvPeksNone;
  MacAddress remote{};  // all zero: the local device
  AvKey dak{};
};
AvSetKey AvLocalSetKey(const AvKey& nmk);
AvSetKey AvRemoteSetKey(const AvKey& nmk, const MacAddress& remote, const AvKey& dak);
std::vector<uint8_t> BuildSetKeyRequest(const MacAddress& to, const MacAddress& from,
                                        const AvSetKey& key);
std::optional<AvSetKey> ReadSetKeyRequest(const uint8_t* frame, size_t length);
std::vector<uint8_t> BuildSetKeyConfirm(const MacAddress& to, const MacAddress& from,
                                        uint8_t status);
std::optional<uint8_t> ReadSetKeyConfirm(const uint8_t* frame, size_t length);

}  // namespace qs
