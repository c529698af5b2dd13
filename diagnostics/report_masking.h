// How the report shows a network name: a private network's name is its password and never appears.
#pragma once

#include <string>

namespace qs {

// "HomePlug" and an empty name are the public network and stay as they are; any other name is a
// private network's password and becomes one '*' per character.
std::string MaskedNetworkText(const std::string& network);

}  // namespace qs
