// A day of monitoring in virtual time on 8 adapters x 32 devices, as the command-line monitor with
// --history runs it: the in-process simulated network, the engine, the Main page's models and the
// link history recorder, all in this process. Whatever any of them keeps for a frame or a cycle
// must be let go again: the heap in use at the end of the day is within 1 MB of what it was after
// the first hour. Prints the heap in use after every simulated hour; the run is marked as an
// error when the heap grew by more.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_network.h"
#include "diagnostics/trace_logs.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "frontend/process_state.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "page_models/device_list.h"
#include "page_models/main_page.h"
#include "page_models/quality_grade.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "platform/user_notice.h"
#include "sim/sim_link.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"
#include "tests/support/recording_notice.h"
#include "tests/support/virtual_clock.h"

namespace qs {
namespace {

constexpr int kHours = 24;
constexpr size_t kHeapTolerance = 1024 * 1024;
constexpr int64_t kStartOfDay = 1767571200000;  // 2026-01-05 00:00 UTC

// Bytes the process holds from the heap. One arena serves every thread (set before the recorder
// starts its own), so this counts the recorder's thread too.
size_t HeapInUse() {
  return mallinfo2().uordblks;
}

struct DayFigures {
  int cycles = 0;
  size_t afterFirstHour = 0;
  size_t atEnd = 0;
  size_t lowest = SIZE_MAX;
  size_t highest = 0;
};

// Runs the day in the working folder, which receives the database and the history file.
DayFigures RunDay() {
  DayFigures figures;
  RecordingNotice notice;
  VirtualClock clock;
  ResetProcessState();
  ConnectTraceLogs();
  ConnectDeviceList();
  SetUserNotice(&notice);
  SetClock(&clock);
  UseSimulatedNetwork(bench::BenchNetwork(8));
  const uint64_t start = clock.NowMs();
  {
    HistoryRecorder recorder(kHistoryFileName, [&] {
      return kStartOfDay + static_cast<int64_t>(clock.NowMs() - start);
    });
    SetRefreshObserver([&](int phase) {
      if (phase != kPhaseEndOfCycle) return;
      recorder.RecordCycle();
      // Virtual time outruns the disk: each cycle is written before the next, as in real time.
      recorder.Flush();
      ++figures.cycles;
    });
    LoadVendorPrefixList();
    SelectQualityTable(Profile().qualityStyle);
    SetUpDeviceList();
    LoadDatabase();
    ResetDeviceList();
    StartScan();
    SetScanningEnabled(1);
    for (int hour = 1; hour <= kHours; ++hour) {
      const uint64_t end = start + static_cast<uint64_t>(hour) * kHourMs;
      DefaultTickLoop().RunUntil([&] { return clock.NowMs() >= end; });
      const size_t heap = HeapInUse();
      if (hour == 1) figures.afterFirstHour = heap;
      figures.lowest = std::min(figures.lowest, heap);
      figures.highest = std::max(figures.highest, heap);
      std::printf("hour %2d: %5d cycles, %2d devices, heap in use %8zu bytes (SQLite's %lld)\n",
                  hour, figures.cycles, SelectedTable().presentCount, heap,
                  static_cast<long long>(sqlite3_memory_used()));
      std::fflush(stdout);
    }
    figures.atEnd = HeapInUse();
    StopMonitoring();
    SetRefreshObserver(nullptr);
  }
  ResetProcessState();
  SetClock(nullptr);
  return figures;
}

void BM_DayOfMonitoring(benchmark::State& state) {
  mallopt(M_ARENA_MAX, 1);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quillstream-day-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::filesystem::current_path(pattern);
  DayFigures figures;
  for (auto _ : state) figures = RunDay();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(pattern);

  const double growth =
      static_cast<double>(figures.atEnd) - static_cast<double>(figures.afterFirstHour);
  state.counters["cycles"] = figures.cycles;
  state.counters["heap_after_hour_1_kB"] = static_cast<double>(figures.afterFirstHour) / 1024;
  state.counters["heap_at_end_kB"] = static_cast<double>(figures.atEnd) / 1024;
  state.counters["growth_kB"] = growth / 1024;
  state.counters["hourly_range_kB"] = static_cast<double>(figures.highest - figures.lowest) / 1024;
  if (growth > static_cast<double>(kHeapTolerance))
    state.SkipWithError("the heap in use grew by more than 1 MB after the first hour");
}
BENCHMARK(BM_DayOfMonitoring)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
