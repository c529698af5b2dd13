// The description of a simulated network (its host adapters, the devices cabled to them and the
// remote devices, HomePlug 1.0 and AV on the same mains), its readable form (JSON), shared by
// `--simulate=...` and quillstream-sim, and the default network: one adapter with a HomePlug 1.0
// device and five remote devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crypto/key_derivation.h"
#include "protocol/mac_address.h"
#include "sim/av_device_config.h"

namespace qs {

enum class SimKind {
  HomePlug10,  // plain HomePlug 1.0
  HighSpeed,   // answers the vendor-specific requests (type 2, 00 04 87) and the re-key frame
};

struct SimFirmware {
  uint8_t form = 0;  // 1: one of the two fixed version texts
  uint8_t major = 1;
  uint8_t minor = 4;
  std::string text1;  // the two counted strings of the version reply
  std::string text2;
};

// One powerline device, local (cabled to a host adapter) or remote.
struct SimDeviceConfig {
  MacAddress mac{};
  SimKind kind = SimKind::HomePlug10;
  // Kind byte of the HomePlug 1.0 network-statistics reply: 1, 2 or 3 (other values for tests).
  uint8_t statsKind = 1;
  // The device password printed on the device; its device key is derived from it.
  std::string password;
  // The network the device is on: its network key is derived from this name unless `networkKey`
  // is given.
  std::string networkName = "HomePlug";
  std::optional<NetworkKey> networkKey;
  double rateMbps = 10.0;  // link rate reported for this device
  uint16_t fails = 0;
  uint16_t drops = 0;
  SimFirmware firmware;
  int wiring = 0;          // devices hear each other only on the same mains wiring
  bool plugged = true;     // false: the device is unplugged and silent
  int32_t latencyMs = -1;  // reply latency; -1 takes the network's
  double loss = 0.0;       // probability that one reply of this device is lost
  // A parameter block whose 50 bytes all equal `blankFill` (as a device with an unreadable
  // block reports).
  bool blankParamBlock = false;
  uint8_t blankFill = 0xFF;
};

struct SimAdapterConfig {
  std::string name;
  MacAddress mac{};
  bool present = true;                   // offered by the host's adapter enumeration
  std::optional<SimDeviceConfig> local;  // the powerline device cabled to this adapter, if any
  // The HomePlug AV device cabled to this adapter (beside `local`, through a switch), if any.
  std::optional<SimAvDeviceConfig> avLocal;
};

struct SimConfig {
  uint32_t seed = 1;
  uint32_t latencyMs = 1;  // default reply latency
  double loss = 0.0;       // probability that any reply is lost
  std::vector<SimAdapterConfig> adapters;
  std::vector<SimDeviceConfig> remotes;      // at most kMaxSimRemotes
  std::vector<SimAvDeviceConfig> avRemotes;  // at most kMaxSimAvRemotes
};

constexpr size_t kMaxSimRemotes = 40;

SimConfig DefaultSimConfig();

// Parses the JSON form of a network. Fields left out keep their defaults; an object without
// "adapters" and "remotes" gives the default network with its top-level fields changed. AV
// devices are the remotes of kind "av" and an adapter's "avLocal". False with a message in
// `error` when the text is not valid.
bool ParseSimConfig(const std::string& text, SimConfig& config, std::string& error);

// The argument of `--simulate`: empty gives the default network; otherwise the name of a file
// holding the JSON form, or the JSON text itself.
bool LoadSimConfig(const std::string& argument, SimConfig& config, std::string& error);

// Whether a `--simulate` argument is JSON text rather than the name of a file: its first
// character other than a blank is '{'.
bool IsSimConfigText(const std::string& argument);

// The JSON form of a network (ParseSimConfig reads it back to the same network).
std::string FormatSimConfig(const SimConfig& config);

}  // namespace qs
