// The HomePlug AV keys of the membership operations: the network membership key (NMK) of a network
// name, and the throw-away NMK an AV local device runs on while a device password is tested.
#pragma once

#include <string>
#include <string_view>

#include "crypto/av_keys.h"
#include "engine/model/records.h"

namespace qs {

// The AV network password the public network's name (kPublicNetworkName) stands for.
inline constexpr char kPublicAvNetworkPassword[] = "HomePlugAV";

// The AV network password of a network name. HomePlug 1.0 devices leave the factory on the network
// of "HomePlug", HomePlug AV devices on that of "HomePlugAV": the public network is one name for
// both, so "HomePlug" maps to "HomePlugAV". Every other name is its own AV password.
std::string AvNetworkPasswordOf(std::string_view networkName);

// The NMK of a network name (through AvNetworkPasswordOf).
AvKey AvNetworkKeyOf(std::string_view networkName);

// A fresh NMK from the system's random source, for one password test.
AvKey MakeTemporaryNmk();

// Puts the AV local device back on the NMK of the selected network name, with scanning paused
// meanwhile. The result is not used: nothing is left to fall back on.
void ReapplyAvNetworkKey();

}  // namespace qs
