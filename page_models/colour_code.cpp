/*
 * Turns a colour code into red, green and blue bytes.
 */
#include "page_models/colour_code.h"

namespace qs {

Rgb ColourFromCode(int32_t code) {
  switch (code) {
    case 1:
      return {0, 128, 0};
    case 2:
      return {0, 0, 255};
    case 3:
      return {255, 0, 0};
    case 4:
      return {96, 96, 96};
    default:
      break;
  }
  if (code < 5) return {};
  const auto value = static_cast<uint32_t>(code);
  // Red is the lowest byte: 0x00102030 gives red 48, green 32 and blue 16.
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
          static_cast<uint8_t>((value >> 16) & 0xFF)};
}

}  // namespace qs
