// HomePlug AV keys from passwords: the network membership key (NMK) from a network password, the
// device access key (DAK) from the password printed on a device, both PBKDF1 with SHA-256 over
// the password and the standard salt of each, 1000 passes, the first 16 bytes; and the network
// identifier (NID) from an NMK with the network's security level.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qs {

// The same alias as in protocol/av_frame_layout.h, which crypto may not include.
using AvKey = std::array<uint8_t, 16>;

AvKey NetworkMembershipKeyOf(std::string_view password);
AvKey DeviceAccessKeyOf(std::string_view password);
// PBKDF1 with SHA-256 over the NMK, no salt, 5 passes: 52 bits of the result, then the security
// level (0 simple connect, 1 secure; its two low bits are used) in bits 4 and 5 of the last byte.
std::array<uint8_t, 7> NetworkIdOf(const AvKey& nmk, uint8_t securityLevel = 0);

}  // namespace qs
