/*
 * Fills a key from rand(), with the seed as the only input.
 */
#include "membership/temporary_key.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "crypto/key_derivation.h"
#include "engine/model/records.h"

namespace qs {

void MakeTemporaryKeyFromSeed(unsigned seed, uint8_t key[8]) {
  const NetworkKey defaultKey = KeyOf(kPublicNetworkName);
  std::srand(seed);
  // A draw equal to the public key is discarded whole and the next continues the same sequence, so
  // one seed still leads to one key.
  do {
    for (int i = 0; i < 8; ++i) key[i] = static_cast<uint8_t>(std::rand() & 0xFF);
  } while (std::memcmp(key, defaultKey.data(), 8) == 0);
}

void MakeTemporaryKey(uint8_t key[8]) {
  MakeTemporaryKeyFromSeed(static_cast<unsigned>(std::time(nullptr)), key);
}

}  // namespace qs
