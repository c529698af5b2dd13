// The rule a network name must meet before any key is derived from it: 4 to 24 characters with
// codes 32 to 127. Rejections are explained by one diagnostic line on standard output. A private
// network's name is its password, so wherever it is shown it is masked.
#pragma once

#include <string>

namespace qs {

// Told when a network name breaks the rule.
constexpr const char* kInvalidNetworkNameText =
    "The Network Name Entered is Invalid.\nPlease Enter a Network Name between 4 and 24 "
    "characters";

// 1 when `text` is acceptable as a network name, else 0 (nullptr counts as no text at all).
int CheckNetworkName(const char* text);

// "HomePlug" and an empty name are the public network and stay as they are; any other name is a
// private network's password and becomes one '*' per character.
std::string MaskedNetworkText(const std::string& network);

}  // namespace qs
