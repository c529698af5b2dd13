// The one MAC address value type and the helpers that compare and copy the six bytes. Records with
// fixed byte layouts keep `uint8_t[6]` fields; MacAt and CopyMac convert at their edges.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qs {

constexpr size_t kMacLength = 6;
using MacAddress = std::array<uint8_t, kMacLength>;

constexpr uint8_t kBroadcastMac[kMacLength] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline bool MacEqual(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, kMacLength) == 0;
}
inline bool IsBroadcastMac(const uint8_t* mac) {
  return MacEqual(mac, kBroadcastMac);
}
// False for the all-zero address, which marks a free record.
inline bool MacIsSet(const uint8_t* mac) {
  for (size_t i = 0; i < kMacLength; ++i)
    if (mac[i] != 0) return true;
  return false;
}
// True for an address one station can own: set, and with the group (multicast) bit clear. Only
// such an address may name a device; the all-zero and group addresses are never a frame's sender.
inline bool IsStationMac(const uint8_t* mac) {
  return MacIsSet(mac) && (mac[0] & 0x01) == 0;
}

// The address stored at `bytes` as a value.
inline MacAddress MacAt(const uint8_t* bytes) {
  MacAddress mac;
  std::memcpy(mac.data(), bytes, kMacLength);
  return mac;
}
// Writes an address into a fixed six-byte field.
inline void CopyMac(uint8_t* field, const MacAddress& mac) {
  std::memcpy(field, mac.data(), kMacLength);
}

}  // namespace qs
