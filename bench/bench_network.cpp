/*
 * Builds the simulated network from the adapter count alone, so equal counts give equal networks.
 */
#include "bench/bench_network.h"

#include <string>

namespace qs::bench {
namespace {

// The group byte keeps a local device (0) and a remote (1) with the same index from sharing an
// address.
MacAddress BenchMac(uint8_t group, uint8_t index) {
  return {0x00, 0xB0, 0x52, 0x10, group, index};
}

}  // namespace

SimConfig BenchNetwork(int adapters) {
  SimConfig config;
  for (int i = 0; i < adapters; ++i) {
    SimAdapterConfig adapter;
    adapter.name = "sim" + std::to_string(i);
    adapter.mac = {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<uint8_t>(i + 1)};
    SimDeviceConfig local;
    local.mac = BenchMac(0, static_cast<uint8_t>(i + 1));
    local.password = "LOCALPASSWORD";
    adapter.local = local;
    config.adapters.push_back(adapter);
  }
  // With 8 adapters, each sees the 7 other local devices, so 25 remotes bring its view to 32.
  for (int i = 0; i < kDevicesSeen - (adapters - 1); ++i) {
    SimDeviceConfig remote;
    remote.mac = BenchMac(1, static_cast<uint8_t>(i + 1));
    remote.password = "REMOTEPASSWORD";
    remote.rateMbps = 2.0 + i % 12;
    config.remotes.push_back(remote);
  }
  return config;
}

}  // namespace qs::bench
