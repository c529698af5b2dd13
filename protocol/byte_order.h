// 16-bit fields in either byte order and 32-bit little-endian fields, read from and written to raw
// bytes.
#pragma once

#include <cstdint>

namespace qs {

inline uint16_t GetLe16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}
inline uint16_t GetBe16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] << 8 | at[1]);
}
inline void PutLe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
inline void PutBe16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}
inline uint32_t GetLe32(const uint8_t* at) {
  return static_cast<uint32_t>(GetLe16(at)) | static_cast<uint32_t>(GetLe16(at + 2)) << 16;
}
inline void PutLe32(uint8_t* at, uint32_t value) {
  PutLe16(at, static_cast<uint16_t>(value));
  PutLe16(at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace qs
