// Handing a network key to one remote device through the local device, which first takes that
// device's own key; and the credentials record the membership operations pass around.
#pragma once

#include <cstdint>

namespace qs {

constexpr int kDevicePasswordMax = 24;

struct DeviceCredentials {
  char password[kDevicePasswordMax + 1];  // zero-terminated
  uint8_t mac[6];  // the broadcast address while a device being added has not yet answered
  int32_t result;  // 1 after success
};

// Sets `credentials`' password from `text`, cut to 24 characters.
void SetCredentialsPassword(DeviceCredentials& credentials, const char* text);

// Puts the device of `credentials` on the network of `networkName`, or, with nullptr, on a
// temporary network that is undone again when the device does not answer. In add mode the first
// device other than the local one that answers becomes the target and its MAC is written into
// the credentials. Scanning is paused meanwhile. True on success.
bool SetDeviceKey(DeviceCredentials& credentials, const char* networkName, bool addMode);

}  // namespace qs
