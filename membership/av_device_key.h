// Handing a network key to one HomePlug AV remote device: the AV local device takes the key first,
// then sends it to the remote device under that device's DAK, and the remote device counts as
// keyed once the local device's network lists it. The credentials record of these operations.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/mac_address.h"

namespace qs {

// AV device passwords have at most 64 characters.
constexpr size_t kAvDevicePasswordMax = 64;
// How long a remote device is given to appear in the local device's network after it was sent
// the key, and how often the network information is asked meanwhile.
constexpr uint32_t kAvJoinWaitMs = 6000;
constexpr uint32_t kAvListIntervalMs = 500;

struct AvCredentials {
  std::string password;
  MacAddress mac{};  // the broadcast address while a device being added has not yet appeared
  bool result = false;
};

// Puts the AV device of `credentials` on the network of `networkName`, or, with nullptr, on a
// throw-away network that is undone again when the device does not appear. In add mode the first
// station that appears on the new network and was not listed on it before is the device, and its
// MAC is written into the credentials. Scanning is paused meanwhile. True on success.
bool SetAvDeviceKey(AvCredentials& credentials, const char* networkName, bool addMode);

}  // namespace qs
