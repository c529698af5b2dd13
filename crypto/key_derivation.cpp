// The HomePlug 1.0 password-to-key derivation: PBKDF1 with MD5 over the password and the fixed
// salt, 1000 passes, then odd parity on each of the 8 key bytes.
#include "crypto/key_derivation.h"

#include <cstring>

namespace qs {

namespace {

constexpr size_t kWorkBufferSize = 64;
constexpr size_t kSaltLength = 8;
constexpr size_t kMaxPasswordLength = kWorkBufferSize - kSaltLength - 1;  // 55
constexpr int kIterations = 1000;

// The salt is assembled here for each derivation and kept nowhere else.
void BuildDerivationSalt(uint8_t salt[kSaltLength]) {
  salt[0] = 0x08;
  salt[1] = 0x85;
  salt[2] = 0x6D;
  salt[3] = 0xAF;
  salt[4] = 0x7C;
  salt[5] = 0xF5;
  salt[6] = 0x81;
  salt[7] = 0x85;
}

// Sets bit 0 so that the byte holds an odd number of 1-bits; bits 1 to 7 stay.
uint8_t WithOddParity(uint8_t byte) {
  int ones = 0;
  for (int bit = 1; bit < 8; ++bit) ones += (byte >> bit) & 1;
  return static_cast<uint8_t>((ones % 2 == 1) ? (byte & 0xFE) : (byte | 0x01));
}

}  // namespace

uint8_t* DeriveNetworkKey(const char* password) {
  uint8_t salt[kSaltLength];
  BuildDerivationSalt(salt);
  uint8_t work[kWorkBufferSize] = {};
  size_t length = strnlen(password, kMaxPasswordLength);
  std::memcpy(work, password, length);
  std::memcpy(work + length, salt, kSaltLength);
  work[length + kSaltLength] = 0;

  uint8_t* digest = Md5Digest(work, length + kSaltLength);
  for (int i = 1; i < kIterations; ++i) Md5Digest(digest, 16);
  for (int i = 0; i < 8; ++i) digest[i] = WithOddParity(digest[i]);
  return digest;
}

NetworkKey KeyOf(const char* password) {
  NetworkKey key;
  std::memcpy(key.data(), DeriveNetworkKey(password), key.size());
  return key;
}

}  // namespace qs
