// The one written form of a MAC address ("%02X:%02X:%02X:%02X:%02X:%02X", 17 characters), used by
// the lists, the database lookup by MAC text, the report and the logs; and its strict parse.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

constexpr int kMacTextLength = 17;

// Writes the MAC text and its terminator into `buffer` (at least 18 bytes).
void FormatMacText(const uint8_t* mac, char* buffer);
std::string MacText(const uint8_t* mac);

// Reads exactly six pairs of hexadecimal digits (either case) separated by colons; false for any
// other text, `mac` then unchanged.
bool ParseMacText(const std::string& text, uint8_t mac[6]);

}  // namespace qs
