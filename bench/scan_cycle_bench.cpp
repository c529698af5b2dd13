// The engine's heartbeat under load: the scan cycle on the in-process simulated network, with one
// adapter and with eight, each seeing 32 remote devices. Reports the CPU time per cycle, the share
// of one core over the simulated time, and the longest single tick: the time the thread is
// blocked, which is the system's own waits plus the CPU spent (overall, and among the ticks that
// do not end a cycle, which restart the engine).
//
// The virtual-clock runs cover several simulated minutes in moments (their waits advance virtual
// time, so a tick's blocked time is its virtual waits plus its measured CPU time); the real-clock
// runs take the engine's waits in real time and measure each tick with the monotonic clock.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "adapter/adapter_link.h"
#include "bench/bench_network.h"
#include "diagnostics/trace_logs.h"
#include "engine/model/records.h"
#include "engine/scan_cycle.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "sim/sim_link.h"
#include "store/device_database.h"
#include "tests/support/virtual_clock.h"

namespace qs {
namespace {

constexpr uint16_t kScanPeriod = 30;

using bench::BenchNetwork;
using bench::kDevicesSeen;

// A timer service that hands the scan timer to the benchmark loop, which fires it itself so that
// only the tick, not the wait for it, is measured.
class BenchTimer : public TimerService {
 public:
  int StartTimer(uint32_t intervalMs, TimerCallback callback) override {
    interval = intervalMs;
    tick = std::move(callback);
    return ++lastId;
  }
  void StopTimer(int) override { tick = nullptr; }

  uint32_t interval = 0;
  TimerCallback tick;
  int lastId = 0;
};

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double WallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct RunTotals {
  int cycles = 0;
  int ticks = 0;
  double cpuMs = 0;
  double longestTickMs = 0;
  double longestTickCpuMs = 0;
  double longestRegularTickMs = 0;  // ticks that do not end a cycle (no engine restart)
  double simulatedMs = 0;
};

// Starts the engine on the benchmark network and fires the scan timer until `done` says so.
// `virtualClock` is null for a real-clock run.
template <typename Done>
RunTotals RunEngine(int adapters, VirtualClock* virtualClock, Done done) {
  ResetEngineState();
  ResetDatabaseState();
  // The trace logs follow the engine as they do in the programs.
  ConnectTraceLogs();
  BenchTimer timer;
  SetTimerService(&timer);
  SetClock(virtualClock);
  UseSimulatedNetwork(BenchNetwork(adapters));

  RunTotals totals;
  Clock& clock = CurrentClock();
  const uint64_t start = clock.NowMs();
  StartMonitoring(
      kScanPeriod, 3, [&totals](int phase) { totals.cycles += phase == kPhaseEndOfCycle ? 1 : 0; },
      1);
  while (timer.tick && !done(totals, clock.NowMs() - start)) {
    clock.SleepMs(timer.interval);
    const double cpuBefore = ThreadCpuMs();
    const double wallBefore = WallMs();
    const uint64_t clockBefore = clock.NowMs();
    const int cyclesBefore = totals.cycles;
    TimerCallback tick = timer.tick;
    tick();
    const double cpu = ThreadCpuMs() - cpuBefore;
    const double blocked = virtualClock != nullptr
                               ? static_cast<double>(clock.NowMs() - clockBefore) + cpu
                               : WallMs() - wallBefore;
    totals.cpuMs += cpu;
    totals.longestTickCpuMs = std::max(totals.longestTickCpuMs, cpu);
    totals.longestTickMs = std::max(totals.longestTickMs, blocked);
    if (totals.cycles == cyclesBefore)
      totals.longestRegularTickMs = std::max(totals.longestRegularTickMs, blocked);
    totals.ticks += 1;
  }
  totals.simulatedMs = static_cast<double>(clock.NowMs() - start);
  StopMonitoring();
  SetAdapterBackend(nullptr);
  SetTimerService(nullptr);
  SetClock(nullptr);
  return totals;
}

void Report(benchmark::State& state, const RunTotals& totals) {
  const double cycles = std::max(totals.cycles, 1);
  state.counters["cycles"] = totals.cycles;
  state.counters["ticks"] = totals.ticks;
  state.counters["cpu_ms_per_cycle"] = totals.cpuMs / cycles;
  state.counters["longest_tick_ms"] = totals.longestTickMs;
  state.counters["longest_tick_cpu_ms"] = totals.longestTickCpuMs;
  state.counters["longest_regular_tick_ms"] = totals.longestRegularTickMs;
  state.counters["cpu_percent_of_core"] =
      totals.simulatedMs > 0 ? 100.0 * totals.cpuMs / totals.simulatedMs : 0.0;
}

// Files the engine may write (database, logs) go to a scratch directory.
class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    path_ = std::filesystem::temp_directory_path() / "quillstream-scan-cycle-bench";
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Arguments: adapters, simulated minutes.
void BM_ScanCycleVirtualClock(benchmark::State& state) {
  ScratchDirectory scratch;
  const int adapters = static_cast<int>(state.range(0));
  const uint64_t durationMs = static_cast<uint64_t>(state.range(1)) * 60 * 1000;
  RunTotals totals;
  for (auto _ : state) {
    VirtualClock clock;
    totals = RunEngine(adapters, &clock, [durationMs](const RunTotals&, uint64_t elapsed) {
      return elapsed >= durationMs;
    });
  }
  Report(state, totals);
}
BENCHMARK(BM_ScanCycleVirtualClock)
    ->ArgNames({"adapters", "minutes"})
    ->Args({1, 10})
    ->Args({8, 10})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Arguments: adapters, complete cycles. Takes the engine's waits in real time.
void BM_ScanCycleRealClock(benchmark::State& state) {
  ScratchDirectory scratch;
  const int adapters = static_cast<int>(state.range(0));
  const int cycles = static_cast<int>(state.range(1));
  RunTotals totals;
  for (auto _ : state) {
    totals = RunEngine(adapters, nullptr,
                       [cycles](const RunTotals& t, uint64_t) { return t.cycles >= cycles; });
  }
  Report(state, totals);
}
BENCHMARK(BM_ScanCycleRealClock)
    ->ArgNames({"adapters", "cycles"})
    ->Args({1, 2})
    ->Args({8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
