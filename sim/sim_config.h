// The readable form of a simulated network (JSON), shared by `--simulate=...` and quillstream-sim,
// and the default network: one adapter with a HomePlug 1.0 device and five remote devices.
#pragma once

#include <string>

#include "sim/sim_network.h"

namespace qs {

SimConfig DefaultSimConfig();

// Parses the JSON form of a network. Fields left out keep their defaults; an object without
// "adapters" and "remotes" gives the default network with its top-level fields changed. False with
// a message in `error` when the text is not valid.
bool ParseSimConfig(const std::string& text, SimConfig& config, std::string& error);

// The argument of `--simulate`: empty gives the default network; otherwise the name of a file
// holding the JSON form, or the JSON text itself.
bool LoadSimConfig(const std::string& argument, SimConfig& config, std::string& error);

// Whether a `--simulate` argument is JSON text rather than the name of a file: its first
// character other than a blank is '{'.
bool IsSimConfigText(const std::string& argument);

// The JSON form of a network (ParseSimConfig reads it back to the same network).
std::string FormatSimConfig(const SimConfig& config);

}  // namespace qs
