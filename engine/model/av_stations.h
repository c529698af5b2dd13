// The HomePlug AV side of the engine's picture, beside the HomePlug 1.0 tables of records.h: per
// host interface the AV local device found behind it and the stations its network lists, with
// their TX and RX rates and firmware. In memory only (the database keeps the 1.0 tables), and kept
// with the interface's name and MAC, so a network follows its interface when positions change.
// Touched only on the engine thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/device_family.h"
#include "protocol/mac_address.h"

namespace qs {

// Stations kept per network at most: an AV network numbers its stations 1 to 254.
constexpr size_t kMaxAvStations = 254;

// A station the local device's network information listed.
struct AvStation {
  DeviceFamily family = DeviceFamily::HomePlugAv;
  MacAddress mac{};
  uint8_t tei = 0;
  double txRateMbps = 0;  // the local device's average PHY rate towards it; 0: none known
  double rxRateMbps = 0;  // and from it
  std::string firmware;   // its version text; empty until it answered a version request
  bool present = false;
  int missesLeft = 0;  // cycles left before it is dropped, as for 1.0 devices
  int misses = 0;      // missesTillDrop more at every drop
};

// The AV local device cabled to the interface and its network, as its last answers told.
struct AvLocalDevice {
  bool present = false;
  MacAddress mac{};
  std::string firmware;
  uint8_t deviceClass = 0;  // from the version confirm
  uint32_t chipIdent = 0;
  int missesLeft = 0;
  std::array<uint8_t, 7> nid{};  // network identifier, from the network information
  uint8_t snid = 0;
  uint8_t tei = 0;
  uint8_t role = 0;
  MacAddress ccoMac{};
};

struct AvNetwork {
  std::string adapterName;  // the interface's name and MAC
  MacAddress nicMac{};
  AvLocalDevice local;
  std::vector<AvStation> stations;  // in the order first listed, never more than kMaxAvStations
};

// Every AV network known in this run, one per interface asked (at most kMaxAdapters); empty at
// program start and after the engine's records are reset.
std::vector<AvNetwork>& AvNetworks();
// The AV network of open adapter `position`, or nullptr when none was ever asked there.
AvNetwork* AvNetworkOf(int position);
// The open adapter position of a network, or -1 when its interface is not open now.
int AdapterPositionOf(const AvNetwork& network);
// The station with this MAC on any network (the first found), or nullptr; `network` receives its
// network when given.
AvStation* FindAvStation(const uint8_t* mac, AvNetwork** network = nullptr);
// Whether an AV local device answered on any open adapter in its last cycles.
bool AnyAvLocalDevicePresent();

}  // namespace qs
