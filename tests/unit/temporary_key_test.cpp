/*
 * Checks that a temporary key is a pure function of its seed, that the unseeded call uses the
 * current second as seed, and that the bytes are plain rand() output. The first two tests compare
 * keys with each other; the last rebuilds one by hand from the C library's generator.
 */
#include "membership/temporary_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "crypto/key_derivation.h"

namespace qs {
namespace {

TEST(TemporaryKeyTest, SameSecondGivesSameKeyUnlikeTheDefaultOne) {
  const NetworkKey defaultKey = KeyOf("HomePlug");
  for (unsigned seed : {0u, 1u, 1700000000u, 4294967295u}) {
    uint8_t first[8];
    uint8_t second[8];
    MakeTemporaryKeyFromSeed(seed, first);
    MakeTemporaryKeyFromSeed(seed, second);
    EXPECT_EQ(std::memcmp(first, second, 8), 0) << seed;
    EXPECT_NE(std::memcmp(first, defaultKey.data(), 8), 0) << seed;
  }
  uint8_t a[8];
  uint8_t b[8];
  MakeTemporaryKeyFromSeed(1, a);
  MakeTemporaryKeyFromSeed(2, b);
  EXPECT_NE(std::memcmp(a, b, 8), 0);
}

TEST(TemporaryKeyTest, SeededFromTheCurrentSecond) {
  uint8_t made[8];
  uint8_t expected[8];
  std::time_t before;
  std::time_t after;
  do {  // retried only when the second changed in between
    before = std::time(nullptr);
    MakeTemporaryKey(made);
    after = std::time(nullptr);
  } while (before != after);
  // Both clock readings agree, so the call in between saw this same second and the keys can be
  // compared exactly.
  MakeTemporaryKeyFromSeed(static_cast<unsigned>(before), expected);
  EXPECT_EQ(std::memcmp(made, expected, 8), 0);
}

TEST(TemporaryKeyTest, LowEightBitsOfEightRandValuesWithoutParity) {
  std::srand(77);
  uint8_t expected[8];
  // Must follow srand(77) directly, since any other draw would shift the sequence. Each byte keeps
  // all eight low bits, with none changed for parity.
  for (uint8_t& byte : expected) byte = static_cast<uint8_t>(std::rand() & 0xFF);
  uint8_t made[8];
  MakeTemporaryKeyFromSeed(77, made);
  EXPECT_EQ(std::memcmp(made, expected, 8), 0);
}

}  // namespace
}  // namespace qs
