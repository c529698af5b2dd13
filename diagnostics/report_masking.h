// How the report shows secrets: device passwords and private network names never appear in it.
#pragma once

#include <string>

namespace qs {

// A leading "CHECK " or "Not " stays as it is, every other character becomes '*'.
std::string MaskedPasswordText(const std::string& password);

// "HomePlug" and an empty name are the public network and stay as they are; any other name is a
// private network's password and becomes one '*' per character.
std::string MaskedNetworkText(const std::string& network);

}  // namespace qs
