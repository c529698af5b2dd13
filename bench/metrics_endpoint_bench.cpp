// The metrics endpoint's stop: how long destroying a serving endpoint takes, which is what Ctrl-C
// of `monitor --metrics` waits for, idle and with four clients connected that send nothing.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "metrics/metrics_endpoint.h"

namespace qs {
namespace {

// A connection to 127.0.0.1:`port` that sends nothing; -1 when it failed.
int SilentConnection(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// state.range(0): the silent clients connected while the endpoint stops.
void BM_EndpointStop(benchmark::State& state) {
  MetricsAddress address;
  std::string error;
  if (!ParseMetricsAddress("127.0.0.1:0", false, address, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    auto endpoint = std::make_unique<MetricsEndpoint>();
    if (!endpoint->Start(address, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    endpoint->Publish();
    std::vector<int> silent;
    for (int i = 0; i < state.range(0); ++i) silent.push_back(SilentConnection(endpoint->Port()));
    const auto start = std::chrono::steady_clock::now();
    endpoint.reset();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (int fd : silent)
      if (fd >= 0) ::close(fd);
  }
}
BENCHMARK(BM_EndpointStop)
    ->Arg(0)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
