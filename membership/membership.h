// The user-level network membership operations: the local device alone on a network, every known
// device on it, checking a device password and adding a device by its password. Each shows its own
// result message through Notice() and the wait cursor while it runs; what a successful operation
// changed is saved to the database before its message is shown.
#pragma once

#include <cstdint>
#include <string>

#include "membership/av_device_key.h"
#include "membership/device_key.h"
#include "platform/user_notice.h"

namespace qs {

inline constexpr char kDeviceNotDetectedText[] =
    "Device was not detected.\nMake sure it is plugged in and try again.";
inline constexpr char kNoDeviceAddedText[] =
    "No Devices could be added to your network.\nOnly the local device is on it now.";

// Puts the local devices of the selected adapter (the HomePlug 1.0 one and the AV one, each where
// it answers) alone on the network of `networkName`. Non-zero when every one of them took it.
int SetLocalNetwork(NoticeOwner owner, const char* networkName);

// Puts every database entry's device whose password works, then the local device, on the network
// of `networkName` (already stored as the selected network name by the caller); then every AV
// entry's device whose password was verified, then the AV local device. Saves the database and
// says whether all, some or none of the entries' devices (of both families) were added. When the
// notice reports that the program is ending, no device is started after the one in hand. Returns
// the result of the last per-device attempt, 0 when none was made.
int SetAllDevices(NoticeOwner owner, const char* networkName);

// How many devices the last SetAllDevices came to, in its order: the database's entries (empty
// ones included), then the AV entries. Fewer than all when it stopped early.
int DevicesReached();

// With `mac`, verifies `password` on that device (HomePlug 1.0 or AV); with nullptr, adds the
// device the password belongs to under `name`: a HomePlug 1.0 device, or when none takes it, an AV
// device. On success the entry is recorded in the database and `password` holds
// the spelling that worked. 1 on success, else 0. An add into a full database is refused before
// anything is sent, with the full-list message.
int VerifyOrAddDevice(NoticeOwner owner, const char* name, std::string& password,
                      const uint8_t* mac);

// Probes the device of `credentials` up to five times, then verifies its password. 1 verified
// (the credentials' password then holds the spelling that worked), 0 wrong password, -1 when the
// device never answered (nothing was changed).
int DetectAndVerifyDevice(NoticeOwner owner, DeviceCredentials& credentials);
// The same for a HomePlug AV device, found when the AV local device's network lists it.
int DetectAndVerifyAvDevice(NoticeOwner owner, AvCredentials& credentials);

}  // namespace qs
