/*
 * Turns passwords into 16-byte keys and a key into a 7-byte network identifier. All three public
 * functions run the same salted, repeated SHA-256 and keep only the first bytes of the last
 * digest; they differ in salt, pass count and length kept.
 */
#include "crypto/av_keys.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qs {

namespace {

using Sha256 = std::array<uint8_t, 32>;

constexpr uint8_t kNmkSalt[8] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x86};
// Differs from the other salt only in its last byte, so one password still gives two unrelated
// keys.
constexpr uint8_t kDakSalt[8] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x85};
constexpr int kKeyPasses = 1000;
constexpr int kNidPasses = 5;

Sha256 Sha256Of(const uint8_t* data, size_t length) {
  Sha256 digest{};
  unsigned int written = 0;
  EVP_Digest(data, length, digest.data(), &written, EVP_sha256(), nullptr);
  return digest;
}

// PBKDF1: the digest of the input and salt, then `passes - 1` digests of the previous digest.
Sha256 Pbkdf1(const uint8_t* input, size_t length, const uint8_t* salt, size_t saltLength,
              int passes) {
  std::vector<uint8_t> first(input, input + length);
  first.insert(first.end(), salt, salt + saltLength);
  Sha256 digest = Sha256Of(first.data(), first.size());
  // Counting starts at 1 because the salted digest above is the first pass: 1000 passes are 1 +
  // 999.
  for (int pass = 1; pass < passes; ++pass) digest = Sha256Of(digest.data(), digest.size());
  return digest;
}

AvKey KeyFromPassword(std::string_view password, const uint8_t (&salt)[8]) {
  const Sha256 digest = Pbkdf1(reinterpret_cast<const uint8_t*>(password.data()), password.size(),
                               salt, sizeof salt, kKeyPasses);
  AvKey key;
  std::copy_n(digest.begin(), key.size(), key.begin());
  return key;
}

}  // namespace

AvKey NetworkMembershipKeyOf(std::string_view password) {
  return KeyFromPassword(password, kNmkSalt);
}

AvKey DeviceAccessKeyOf(std::string_view password) {
  return KeyFromPassword(password, kDakSalt);
}

std::array<uint8_t, 7> NetworkIdOf(const AvKey& nmk, uint8_t securityLevel) {
  const Sha256 digest = Pbkdf1(nmk.data(), nmk.size(), nullptr, 0, kNidPasses);
  std::array<uint8_t, 7> nid;
  std::copy_n(digest.begin(), nid.size(), nid.begin());
  // The seventh byte gives its high four bits, moved down, to make 48 + 4 = 52 digest bits. With
  // 0xAB and level 1 it becomes 0x0A | 0x10 = 0x1A.
  nid[6] = static_cast<uint8_t>(nid[6] >> 4 | (securityLevel & 0x03) << 4);
  return nid;
}

}  // namespace qs
