// Hexadecimal text of bytes: the value of one digit (either case), and bytes written as pairs of
// upper-case digits, as keys and MAC addresses are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qs {

// 0 to 15 for a hexadecimal digit, -1 for any other character.
int HexDigitValue(int c);

// "00B052..." for the `count` bytes at `bytes`.
std::string HexText(const uint8_t* bytes, size_t count);

}  // namespace qs
