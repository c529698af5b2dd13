// The throw-away network key the local device runs on while a device password is tested, so that
// a wrong password leaves no device on a network the user did not choose.
#pragma once

#include <cstdint>

namespace qs {

// Seeds the C runtime's generator with the current time in seconds and fills `key` from it.
void MakeTemporaryKey(uint8_t key[8]);

// The same from a given seed: the low 8 bits of 8 successive rand() values, drawn again until
// they differ from the key of "HomePlug". Not parity-adjusted.
void MakeTemporaryKeyFromSeed(unsigned seed, uint8_t key[8]);

}  // namespace qs
