// Helpers for the engine tests that run against the simulated network: device configurations by
// MAC text, short names for the requests the simulated devices receive, and a recorder of the
// scan timer's ticks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/sim_network.h"

namespace qs::test {

MacAddress SimMac(const std::string& text);
SimDeviceConfig SimDeviceAt(const std::string& mac, SimKind kind = SimKind::HomePlug10,
                            double rateMbps = 10.0);
SimAdapterConfig SimAdapterAt(const std::string& name, const std::string& mac);

// A short name for a request: "poll*" (broadcast), "poll:0A" (last MAC byte), "stats", "param0",
// "param16", "version", "vstats", "identify", or "type:N".
std::string DescribeRequest(const std::vector<uint8_t>& frame);

// Runs the scan timer tick by tick and keeps what each tick did: the requests the simulated devices
// received (by adapter) and the refresh calls (tick and phase).
class TickRecorder {
 public:
  explicit TickRecorder(std::shared_ptr<SimNetwork> network) : network_(std::move(network)) {}

  // The refresh routine to hand to StartMonitoring.
  std::function<void(int)> Refresh();
  // Forgets the frames received so far (those of a restart outside the timer, for example).
  void Skip();
  // Fires one timer tick; the requests received during it, on any adapter.
  std::vector<std::string> Tick();
  // The requests received during the last tick on one adapter.
  std::vector<std::string> LastTickOn(const std::string& adapter) const;
  // The frames received during the last tick, whole.
  std::vector<SimFrameRecord> LastTickFrames() const;

  int tick = 0;
  std::vector<std::pair<int, int>> refreshes;  // (tick, phase)

 private:
  std::shared_ptr<SimNetwork> network_;
  size_t seen_ = 0;
  size_t tickStart_ = 0;
};

}  // namespace qs::test
