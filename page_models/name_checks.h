// The length rules of typed network names and device passwords (4 to 24 characters), each with
// its "Invalid Entry" message.
#pragma once

#include <string>

namespace qs {

constexpr const char* kInvalidNetworkNameText =
    "The Network Name Entered is Invalid.\nPlease Enter a Network Name between 4 and 24 "
    "characters";
constexpr const char* kInvalidDevicePasswordText =
    "The Device Password Entered is Invalid.\nPlease check it and try again.";

// True for 4 to 24 characters; otherwise the network-name message (no owner window) and false.
bool CheckNameLength(const std::string& text);
// True for 4 to 24 characters; otherwise the device-password message (no owner window) and false.
bool CheckDevicePassword(const std::string& text);

}  // namespace qs
