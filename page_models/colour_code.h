// The text colour of the device list, from the branding profile's listTextColor code.
#pragma once

#include <cstdint>

namespace qs {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// 1 green, 2 blue, 3 red, 4 grey; 5 and above the code itself as 0x00BBGGRR; 0 and below black.
Rgb ColourFromCode(int32_t code);

}  // namespace qs
