// Raw frames through quillstream-link against libpcap in this process, in one run, on real veth
// pairs (needs root; skipped where veth pairs cannot be made):
//
// - Scan cycle: 8 adapters, each seeing 32 simulated devices answered by a responder thread at the
//   far ends, ticked at the timer's interval of the real clock (a cycle of the default period
//   takes ~9 s). CPU per cycle is the engine thread's plus, through the helper,
//   the helper process's, from the backend's start to its end (opening and closing the captures
//   included either way); the added share is the goal's measure (under 10 %). devices_present
//   counts the remote devices found, so runs that did different work can be told apart.
// - Round trip: a frame sent through the backend, echoed at once by the far end, and delivered
//   back; the median and 99th percentile over many frames (added median: under 0.5 ms). It runs
//   first, which also lets the fresh veth pairs come up before the scan cycles.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapter/adapter_link.h"
#include "adapter/interface_survey.h"
#include "adapter/link_backend.h"
#include "adapter/pcap_link.h"
#include "bench/bench_network.h"
#include "bench/bench_timer.h"
#include "engine/model/records.h"
#include "engine/scan_cycle.h"
#include "platform/timer.h"
#include "sim/sim_network.h"
#include "store/device_database.h"
#include "tests/support/e2e_harness.h"

namespace qs {
namespace {

constexpr int kAdapters = 8;
constexpr int kCycles = 3;
constexpr int kRoundTrips = 2000;

std::filesystem::path Helper() {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::filesystem::path(std::string(path, static_cast<size_t>(std::max<ssize_t>(length, 0))))
             .parent_path() /
         "quillstream-link";
}

double CpuMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double ChildrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Pairs {
  std::vector<std::unique_ptr<test::VethPair>> pairs;
  std::vector<std::string> near, far;
  std::string skipReason;
};

Pairs& Veth() {
  static Pairs made = [] {
    Pairs pairs;
    for (int i = 0; i < kAdapters && pairs.skipReason.empty(); ++i) {
      pairs.pairs.push_back(std::make_unique<test::VethPair>("qb", false));
      if (!pairs.pairs.back()->ok()) pairs.skipReason = pairs.pairs.back()->skipReason();
      pairs.near.push_back(pairs.pairs.back()->near());
      pairs.far.push_back(pairs.pairs.back()->far());
    }
    return pairs;
  }();
  return made;
}

// The simulated devices behind every far end: the benchmark network's adapter i answers on far
// end i, to the near end's address.
class Responder {
 public:
  explicit Responder(const Pairs& pairs) : backend_(pairs.far) {
    SimConfig config = bench::BenchNetwork(kAdapters);
    for (int i = 0; i < kAdapters; ++i) {
      ReadInterfaceMac(pairs.near[i], config.adapters[i].mac);
      handles_.push_back(backend_.Open(pairs.far[i]));
      backend_.InstallFilter(handles_.back(), kManagementFrameFilter, 4);
    }
    network_ = std::make_unique<SimNetwork>(config);
    thread_ = std::thread([this] { Run(); });
  }
  ~Responder() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    uint8_t frame[kMaxFrameLength];
    std::vector<uint8_t> reply;
    std::vector<pollfd> waiting;
    for (int handle : handles_) waiting.push_back({backend_.SelectableFd(handle), POLLIN, 0});
    while (!stop_) {
      poll(waiting.data(), waiting.size(), 1);
      for (int i = 0; i < kAdapters; ++i) {
        size_t length = 0;
        while (backend_.Receive(handles_[i], frame, sizeof frame, length))
          network_->Transmit(i, frame, length);
        bool unfiltered = false;
        while (network_->TakeReply(i, reply, unfiltered))
          backend_.Send(handles_[i], reply.data(), reply.size());
      }
    }
  }

  PcapBackend backend_;
  std::vector<int> handles_;
  std::unique_ptr<SimNetwork> network_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::unique_ptr<AdapterBackend> MakeBackend(bool throughHelper, std::vector<std::string> names) {
  if (throughHelper) return std::make_unique<LinkBackend>(std::move(names), Helper());
  return std::make_unique<PcapBackend>(std::move(names));
}

// Echoes every HomePlug frame back at once, from a packet socket on the far end.
class Echo {
 public:
  explicit Echo(const std::string& far) {
    fd_ = socket(AF_PACKET, SOCK_RAW, htons(kMgmtEthertype));
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(kMgmtEthertype);
    address.sll_ifindex = static_cast<int>(if_nametoindex(far.c_str()));
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    thread_ = std::thread([this] {
      uint8_t frame[2048];
      while (!stop_) {
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) continue;
        const ssize_t length = recv(fd_, frame, sizeof frame, 0);
        if (length < 14) continue;
        uint8_t source[6];
        std::memcpy(source, frame + 6, 6);
        std::memcpy(frame + 6, frame, 6);
        std::memcpy(frame, source, 6);
        frame[6] = 0x02;  // an individual address, not the requester's own
        send(fd_, frame, static_cast<size_t>(length), 0);
      }
    });
  }
  ~Echo() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }

 private:
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Arguments: through the helper (1) or in process (0).
void BM_RoundTripOnVeth(benchmark::State& state) {
  Pairs& pairs = Veth();
  if (!pairs.skipReason.empty()) return state.SkipWithError(pairs.skipReason.c_str());
  Echo echo(pairs.far[0]);
  std::unique_ptr<AdapterBackend> backend = MakeBackend(state.range(0) != 0, {pairs.near[0]});
  std::vector<std::string> names;
  backend->Enumerate(names);
  const int handle = backend->Open(pairs.near[0]);
  if (handle < 0) return state.SkipWithError(backend->LastError().c_str());
  backend->InstallFilter(handle, kManagementFrameFilter, 4);
  // From the near end's own address: the only one the helper lets out before it heard a device.
  uint8_t request[60] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x88, 0x7B};
  if (!backend->QueryMac(handle, request + 6)) return state.SkipWithError("no address");
  uint8_t reply[kMaxFrameLength];
  std::vector<double> microseconds;
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      request[15] = static_cast<uint8_t>(i);
      const auto sent = std::chrono::steady_clock::now();
      backend->Send(handle, request, sizeof request);
      size_t length = 0;
      bool got = false;
      while (!got && std::chrono::steady_clock::now() - sent < std::chrono::seconds(1))
        got = backend->Receive(handle, reply, sizeof reply, length) && reply[15] == request[15];
      if (got)
        microseconds.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
                .count());
    }
  }
  std::sort(microseconds.begin(), microseconds.end());
  if (microseconds.empty()) return state.SkipWithError("no frame came back");
  state.counters["answered"] = static_cast<double>(microseconds.size());
  state.counters["median_us"] = microseconds[microseconds.size() / 2];
  state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
}
BENCHMARK(BM_RoundTripOnVeth)
    ->ArgNames({"helper"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Arguments: through the helper (1) or in process (0).
void BM_ScanCycleOnVeth(benchmark::State& state) {
  Pairs& pairs = Veth();
  if (!pairs.skipReason.empty()) return state.SkipWithError(pairs.skipReason.c_str());
  const bool throughHelper = state.range(0) != 0;
  const auto scratch = std::filesystem::temp_directory_path() / "quillstream-link-bench";
  std::filesystem::create_directories(scratch);
  std::filesystem::current_path(scratch);
  Responder responder(pairs);
  double engineMs = 0, helperMs = 0, wallMs = 0;
  int cycles = 0, devices = 0;
  for (auto _ : state) {
    ResetEngineState();
    ResetDatabaseState();
    bench::BenchTimer timer;
    SetTimerService(&timer);
    const double childrenBefore = ChildrenCpuMs();
    SetAdapterBackend(MakeBackend(throughHelper, pairs.near));
    const double cpuBefore = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto wallBefore = std::chrono::steady_clock::now();
    StartMonitoring(
        30, 3, [&cycles](int phase) { cycles += phase == kPhaseEndOfCycle; }, 1);
    // Ticks come at the timer's interval of the real clock, as in the programs, so the devices'
    // answers arrive within the phase that waits for them, whichever way the frames travel.
    auto nextTick = std::chrono::steady_clock::now();
    while (timer.tick && cycles < kCycles) {
      nextTick += std::chrono::milliseconds(timer.interval);
      std::this_thread::sleep_until(nextTick);
      TimerCallback tick = timer.tick;
      tick();
    }
    wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore)
            .count();
    for (int i = 0; i < Engine().adapterCount; ++i)
      for (const RemoteDevice& device : Engine().tables[i].devices) devices += device.present;
    // Both ways pay for closing the captures as well as for opening them: libpcap in this thread,
    // or the helper, which ends and is reaped here (its CPU time joins the children's).
    StopMonitoring();
    SetAdapterBackend(nullptr);
    engineMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
    helperMs = ChildrenCpuMs() - childrenBefore;
    SetTimerService(nullptr);
  }
  std::filesystem::remove_all(scratch);
  state.counters["cycles"] = cycles;
  state.counters["devices_present"] = devices;
  state.counters["engine_cpu_ms_per_cycle"] = engineMs / std::max(cycles, 1);
  state.counters["helper_cpu_ms_per_cycle"] = helperMs / std::max(cycles, 1);
  state.counters["cpu_ms_per_cycle"] = (engineMs + helperMs) / std::max(cycles, 1);
  state.counters["wall_ms_per_cycle"] = wallMs / std::max(cycles, 1);
}
BENCHMARK(BM_ScanCycleOnVeth)
    ->ArgNames({"helper"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
