// MD5 against the RFC 1321 test suite, and the password-to-key derivation against the HomePlug 1.0
// factory key and an independent PBKDF1 computed from the plain digest.
#include "crypto/key_derivation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace qs {
namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    text += two;
  }
  return text;
}

TEST(Md5Digest, MatchesTheRfc1321Suite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    const uint8_t* digest =
        Md5Digest(reinterpret_cast<const uint8_t*>(c.input), std::strlen(c.input));
    EXPECT_EQ(digest, DigestBuffer());
    EXPECT_EQ(Hex(digest, 16), c.digest) << '"' << c.input << '"';
  }
}

TEST(Md5Digest, BlockBoundariesAndInPlaceInput) {
  // 55, 56 and 64 bytes put the padding and the bit count on either side of a block boundary.
  EXPECT_EQ(Hex(Md5Digest(reinterpret_cast<const uint8_t*>(std::string(55, 'a').data()), 55), 16),
            "ef1772b6dff9a122358552954ad0df65");
  EXPECT_EQ(Hex(Md5Digest(reinterpret_cast<const uint8_t*>(std::string(56, 'a').data()), 56), 16),
            "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(Hex(Md5Digest(reinterpret_cast<const uint8_t*>(std::string(64, 'a').data()), 64), 16),
            "014842d480b571495a4a0363793f7367");
  // The digest buffer as input: MD5(MD5("abc")).
  Md5Digest(reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(Hex(Md5Digest(DigestBuffer(), 16), 16), "af5da9f45af7a300e3aded972f8ff687");
}

// PBKDF1-MD5 with the HomePlug 1.0 salt and 1000 iterations, then DES parity, written from the
// definition with a separate buffer for every pass.
NetworkKey IndependentKey(const std::string& password) {
  const uint8_t salt[8] = {0x08, 0x85, 0x6D, 0xAF, 0x7C, 0xF5, 0x81, 0x85};
  std::vector<uint8_t> input(password.begin(), password.end());
  input.insert(input.end(), salt, salt + 8);
  uint8_t digest[16];
  std::memcpy(digest, Md5Digest(input.data(), input.size()), 16);
  for (int i = 1; i < 1000; ++i) {
    uint8_t previous[16];
    std::memcpy(previous, digest, 16);
    std::memcpy(digest, Md5Digest(previous, 16), 16);
  }
  NetworkKey key;
  for (int i = 0; i < 8; ++i) {
    uint8_t high = digest[i] & 0xFE;
    key[i] = std::popcount(static_cast<unsigned>(high)) % 2 == 1 ? high : (high | 1);
  }
  return key;
}

TEST(DeriveNetworkKey, HomePlugGivesTheFactoryDefaultNetworkKey) {
  const NetworkKey expected = {0x46, 0xD6, 0x13, 0xE0, 0xF8, 0x4A, 0x76, 0x4C};
  EXPECT_EQ(KeyOf("HomePlug"), expected);
  uint8_t* result = DeriveNetworkKey("HomePlug");
  EXPECT_EQ(result, DigestBuffer());
  EXPECT_EQ(0, std::memcmp(result, expected.data(), 8));
}

TEST(DeriveNetworkKey, AgreesWithPbkdf1ForEveryPasswordLength) {
  // 4 characters hash 12 bytes in the first pass, 24 characters hash 32; the empty password hashes
  // the salt alone.
  for (std::string password :
       {std::string(""), std::string("abcd"), std::string("ABCD-EFGH-IJKL-MNOP"),
        std::string("abcdefghijklmnopqrstuvwx"), std::string(55, 'z')}) {
    EXPECT_EQ(KeyOf(password.c_str()), IndependentKey(password)) << '"' << password << '"';
  }
}

TEST(DeriveNetworkKey, CutsPasswordsAfter55Bytes) {
  std::string longer(70, 'q');
  longer[55] = 'X';
  EXPECT_EQ(KeyOf(longer.c_str()), IndependentKey(longer.substr(0, 55)));
  EXPECT_NE(KeyOf(longer.c_str()), KeyOf(std::string(54, 'q').c_str()));
}

TEST(DeriveNetworkKey, EveryKeyByteHasOddParityFromBits1To7) {
  for (const char* password : {"HomePlug", "abcd", "Private Network 7", "~~~~", "0000"}) {
    NetworkKey key = KeyOf(password);
    for (uint8_t byte : key) {
      EXPECT_EQ(std::popcount(static_cast<unsigned>(byte)) % 2, 1) << password;
      bool highOdd = std::popcount(static_cast<unsigned>(byte >> 1)) % 2 == 1;
      EXPECT_EQ(byte & 1, highOdd ? 0 : 1) << password;
    }
  }
}

TEST(DeriveNetworkKey, RepeatsAndIsOverwrittenByTheNextCall) {
  uint8_t first[16];
  std::memcpy(first, DeriveNetworkKey("Same Name"), 16);
  EXPECT_EQ(0, std::memcmp(DeriveNetworkKey("Same Name"), first, 16));
  DeriveNetworkKey("Other Name");
  EXPECT_NE(0, std::memcmp(DigestBuffer(), first, 8));
  // Case matters: the password is taken byte for byte.
  EXPECT_NE(KeyOf("homeplug"), KeyOf("HomePlug"));
}

}  // namespace
}  // namespace qs
