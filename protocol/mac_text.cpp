/*
 * Turns six address bytes into colon-separated upper-case hexadecimal text and back; MacText wraps
 * FormatMacText for callers that want a string.
 */
#include "protocol/mac_text.h"

#include <cctype>
#include <cstdio>

#include "protocol/hex_text.h"

namespace qs {

void FormatMacText(const uint8_t* mac, char* buffer) {
  std::snprintf(buffer, kMacTextLength + 1, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                mac[3], mac[4], mac[5]);
}

std::string MacText(const uint8_t* mac) {
  char buffer[kMacTextLength + 1];
  FormatMacText(mac, buffer);
  return buffer;
}

bool ParseMacText(const std::string& text, uint8_t mac[6]) {
  if (text.size() != kMacTextLength) return false;
  uint8_t parsed[6];
  // Pair i starts at character i * 3, so the last pair takes characters 15 and 16 and has no colon
  // after it.
  for (int i = 0; i < 6; ++i) {
    int high = HexDigitValue(text[i * 3]);
    int low = HexDigitValue(text[i * 3 + 1]);
    if (high < 0 || low < 0) return false;
    if (i < 5 && text[i * 3 + 2] != ':') return false;
    parsed[i] = static_cast<uint8_t>(high * 16 + low);
  }
  for (int i = 0; i < 6; ++i) mac[i] = parsed[i];
  return true;
}

}  // namespace qs
