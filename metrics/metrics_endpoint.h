// The metrics endpoint: a small HTTP server, on threads of its own, that serves what the engine
// measured in the last completed scan cycle as Prometheus text at /metrics. The engine thread
// publishes after every cycle; a scrape never touches the engine state.
//
// The series, in base units (README "Metrics" lists them with PromQL examples):
//   quillstream_local_device_up{adapter}   1 or 0 for every interface seen since the start
// labelled adapter (interface name), mac and name (the device database's name, empty when the
// device has no entry), remote devices only:
//   quillstream_device_present                   1 or 0 for every device of the table or database
//   quillstream_device_rate_bytes_per_second      rate of each present device whose rate is known
//   quillstream_device_fails_total, _drops_total counters of each present device
//   quillstream_local_average_rate_bytes_per_second  the local device's average over its links
// the HomePlug AV series, labelled as those of the 1.0 devices:
//   quillstream_av_local_device_up{adapter}     1 or 0 for every interface asked for an AV device
//   quillstream_av_device_present               1 or 0 for every station of the AV networks
//   quillstream_av_device_rate_bytes_per_second  TX and RX rate of each present station, labelled
//                                                direction ("tx" towards it, "rx" from it)
// and quillstream_scanning, 1 while this program drives the adapters.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "metrics/metrics_address.h"

namespace qs {

class MetricsEndpoint {
 public:
  MetricsEndpoint();
  ~MetricsEndpoint();
  MetricsEndpoint(const MetricsEndpoint&) = delete;
  MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

  // Starts serving at `address`. False, with `error` naming the address and the system's
  // reason, when it cannot listen there (the port is in use, for example).
  bool Start(const MetricsAddress& address, std::string& error);
  // The port it listens on (the one the system chose when asked for port 0); 0 before Start.
  int Port() const;

  // Takes the measurements of the cycle that just ended from the engine state and the device
  // database. A device that is no longer present keeps its presence gauge at 0 and loses its
  // rate, fails and drops; a device no longer known (deleted, renamed) loses every gauge.
  void Publish();
  // The adapters were handed to another program: every series but quillstream_scanning, which is
  // 0, is withdrawn until the next Publish.
  void Withdraw();

 private:
  struct Server;
  std::unique_ptr<Server> server_;
  std::set<std::string> adaptersSeen_;
  std::set<std::string> avAdaptersSeen_;
};

}  // namespace qs
