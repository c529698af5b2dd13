// The length rules of typed network names and device passwords (4 to 24 characters; a HomePlug AV
// device password may also have up to 64 printable characters), each with its "Invalid Entry"
// message.
#pragma once

#include <string>

#include "membership/network_name.h"

namespace qs {

constexpr const char* kInvalidDevicePasswordText =
    "The Device Password Entered is Invalid.\nPlease check it and try again.";

// True for 4 to 24 characters; otherwise the network-name message (no owner window) and false.
bool CheckNameLength(const std::string& text);
// True for 4 to 24 characters; otherwise the device-password message (no owner window) and false.
bool CheckDevicePassword(const std::string& text);
// The password of a device that may be a HomePlug AV one: the HomePlug 1.0 form above, or the
// form of AV device passwords, 12 to 64 characters with codes 32 to 126 (printed on AV devices
// mostly as four groups of four letters joined by dashes). Otherwise the device-password message
// and false.
bool CheckAvDevicePassword(const std::string& text);

}  // namespace qs
