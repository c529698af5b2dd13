// MD5 (RFC 1321) and the HomePlug 1.0 password-to-key derivation: PBKDF1 with MD5, the fixed
// 8-byte salt, 1000 iterations, 8-byte result, DES odd parity on every byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qs {

using NetworkKey = std::array<uint8_t, 8>;

// The shared 16-byte result buffer of both operations below.
uint8_t* DigestBuffer();
// MD5 of `length` bytes into DigestBuffer (the input may be DigestBuffer itself).
uint8_t* Md5Digest(const uint8_t* data, size_t length);
// Derives the key of a zero-terminated password into bytes 0 to 7 of DigestBuffer. A password
// longer than 55 bytes is cut to 55.
uint8_t* DeriveNetworkKey(const char* password);
// Derives and copies the key out at once.
NetworkKey KeyOf(const char* password);

}  // namespace qs
