// The keys of the selected adapter's local device: installing a network key on it, and putting
// back its own slot-0 key and the key of the selected network name after other keys were tried.
#pragma once

#include <cstdint>
#include <string>

namespace qs {

// The selected adapter's network name, cut to its 24 characters.
std::string SelectedNetworkName();

// Installs `key` as the local device's network key; true when the local device confirmed it
// (High Speed) or the installation read back verified (HomePlug 1.0).
bool ApplyLocalKey(const uint8_t key[8]);

// Gives the local device back its own slot-0 key and the key of the selected network name, with
// scanning paused meanwhile. Results are not used.
void ReapplyNetworkKey();

}  // namespace qs
