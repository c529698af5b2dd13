// The description of a simulated HomePlug AV device, local (cabled to a host adapter) or remote:
// its address, device password (its DAK), network (its NMK), firmware and the PHY rates of its
// links. AV devices share the simulated mains with the HomePlug 1.0 devices but answer only AV
// frames.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crypto/av_keys.h"
#include "protocol/mac_address.h"

namespace qs {

// The PHY rates of one link as the device that holds it reports them: TX towards the peer, RX
// from it, in Mbit/s.
struct SimAvLink {
  MacAddress peer{};
  uint16_t txRateMbps = 0;
  uint16_t rxRateMbps = 0;
};

struct SimAvDeviceConfig {
  MacAddress mac{};
  // The device password printed on the device; its DAK is derived from it.
  std::string password;
  // The network the device is on: its NMK is derived from this name unless `nmk` is given. Out of
  // the box AV devices share the public network "HomePlugAV".
  std::string networkName = "HomePlugAV";
  std::optional<AvKey> nmk;
  // The software version confirm: the version text, the device class and the chip identifier.
  std::string firmware = "MAC-7420-1.5.0.26-02-20230511-CS";
  uint8_t deviceClass = 0x20;
  uint32_t chipIdent = 0x001CFC00;
  // The link with the local device as the local device reports it: TX from the local device to
  // this one, RX from this one to the local device. Links between two remote devices take the
  // lower rate of either side unless `links` names them.
  uint16_t txRateMbps = 200;
  uint16_t rxRateMbps = 200;
  std::vector<SimAvLink> links;
  int wiring = 0;          // devices hear each other only on the same mains wiring
  bool plugged = true;     // false: the device is unplugged and silent
  int32_t latencyMs = -1;  // reply latency; -1 takes the network's
  double loss = 0.0;       // probability that one reply of this device is lost
};

// The most AV remote devices a network holds: as many stations as one network information
// confirm lists.
constexpr size_t kMaxSimAvRemotes = 60;

}  // namespace qs
