// The adapter backend of the simulated powerline network: the simulated host adapters are the
// host's adapters, frames sent reach the simulated devices at once, and replies are received once
// their latency has passed on the platform clock (virtual time in tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"
#include "sim/sim_network.h"

namespace qs {

class SimBackend : public AdapterBackend {
 public:
  explicit SimBackend(std::shared_ptr<SimNetwork> network);

  bool Enumerate(std::vector<std::string>& names) override;
  int Open(const std::string& name) override;
  void Close(int handle) override;
  bool QueryMac(int handle, uint8_t mac[6]) override;
  bool InstallFilter(int handle, const FilterInstruction* program, size_t count) override;
  bool SetPromiscuous(int handle, bool on) override;
  bool Send(int handle, const uint8_t* frame, size_t length) override;
  bool Receive(int handle, uint8_t* frame, size_t capacity, size_t& length) override;

  SimNetwork& Network() { return *network_; }
  // Whether the adapter with this handle is open.
  bool IsOpen(int handle) const;

 private:
  struct HandleState {
    bool open = false;
    std::vector<FilterInstruction> filter;  // empty: every frame passes
  };
  bool Valid(int handle) const;

  std::shared_ptr<SimNetwork> network_;
  std::vector<HandleState> handles_;
};

// Builds the network from `config`, installs it as the adapter backend and returns it.
std::shared_ptr<SimNetwork> UseSimulatedNetwork(const SimConfig& config);

}  // namespace qs
