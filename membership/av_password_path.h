// The HomePlug AV side of the password test (password_test.h): keying an AV device through the AV
// local device, recording it among the AV entries, and putting the AV local device back.
#pragma once

#include <cstdint>

#include "membership/av_device_key.h"
#include "membership/password_test.h"

namespace qs {

inline constexpr char kAvEntriesFullText[] =
    "The list of HomePlug AV devices is full. Remove a device before adding another one.";

// Whether `mac` names a HomePlug AV device: a station an AV network lists, or an AV entry.
bool IsAvDevice(const uint8_t* mac);

// The path over `credentials`, which hold the device's MAC in verify mode and receive the MAC of
// the device found in add mode.
PasswordPath AvPasswordPath(AvCredentials& credentials);

}  // namespace qs
