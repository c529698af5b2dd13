// The simulated network the benchmarks drive: a number of adapters whose local devices share one
// mains, with plain remote devices filling each adapter's view up to 32 devices.
#pragma once

#include "sim/sim_config.h"

namespace qs::bench {

constexpr int kDevicesSeen = 32;

// Every adapter's local device is on the same mains, so each one sees the other local devices as
// remote devices too; the plain remotes fill each view up to kDevicesSeen.
SimConfig BenchNetwork(int adapters);

}  // namespace qs::bench
