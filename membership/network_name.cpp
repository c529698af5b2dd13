/*
 * Checks a name's length first, then its bytes, and hides private names for display.
 */
#include "membership/network_name.h"

#include <cstdio>
#include <cstring>

#include "engine/model/records.h"

namespace qs {

int CheckNetworkName(const char* text) {
  if (text == nullptr) {
    std::fputs("No password was entered...exiting\n", stdout);
    return 0;
  }
  size_t length = std::strlen(text);
  if (length < 4 || length > 24) {
    std::fputs("Password length illegal, use 4-24 chars\n", stdout);
    return 0;
  }
  for (size_t i = 0; i < length; ++i) {
    // Read as unsigned, a byte such as 0xE9 compares as 233 and is refused by the upper bound on
    // platforms with signed char too.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32 || c > 127) {
      std::fputs("Illegal character in password, CTRL and ALT characters not allowed.\n", stdout);
      return 0;
    }
  }
  return 1;
}

std::string MaskedNetworkText(const std::string& network) {
  if (network.empty() || network == kPublicNetworkName) return network;
  return std::string(network.size(), '*');
}

}  // namespace qs
