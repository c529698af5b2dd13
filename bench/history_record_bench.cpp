// The link history's cost per scan cycle with 32 devices: what the engine thread spends handing a
// cycle over (RecordCycle), what the recorder's thread spends writing one cycle with its pruning
// step into a file that holds a full day of raw samples (the steady state at the default 2.73 s
// cycle), and the worst pruning step (a file whose whole day is past its retention). Also builds
// the file a year of 32 devices leaves (a day raw, 90 days of 5-minute buckets, a year of hourly
// ones) and reports its size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/model/device_model.h"
#include "history/history_recorder.h"
#include "history/history_store.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

constexpr int kDevices = 32;
constexpr int64_t kCycleMs = 2730;  // 65 ticks of 42 ms at the default scan period of 30
constexpr int64_t kStart = 1767225600000;

HistoryCycle CycleAt(int64_t timeMs) {
  HistoryCycle cycle;
  cycle.timeMs = timeMs;
  cycle.nicMac = {0x02, 0, 0, 0, 0, 1};
  cycle.localAverage = 40;
  for (int d = 0; d < kDevices; ++d) {
    const double rate = 10 + d + static_cast<double>(timeMs / kCycleMs % 7);
    cycle.devices.push_back({{0x00, 0xB0, 0x52, 0, 0, static_cast<uint8_t>(d + 1)},
                             rate,
                             rate - 3,
                             rate + 3,
                             static_cast<uint32_t>(d),
                             0,
                             0,
                             1});
  }
  return cycle;
}

fs::path Scratch(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / "quillstream-history-bench";
  fs::create_directories(folder);
  const fs::path path = folder / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
  return path;
}

// Records cycles `every` ms apart from `fromMs` to `toMs`, pruning left out.
int64_t Fill(HistoryStore& store, int64_t fromMs, int64_t toMs, int64_t every) {
  int64_t t = fromMs;
  for (; t < toMs; t += every) store.Record(CycleAt(t), 0);
  return t;
}

uintmax_t CheckpointedSize(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return fs::file_size(path);
}

// The engine thread's part: the table copied and queued.
void BM_RecordCycleOnEngineThread(benchmark::State& state) {
  ResetEngineState();
  DeviceTable& table = SelectedTable();
  SelectedAdapter().localPresent = 1;
  for (int d = 0; d < kDevices; ++d) {
    table.devices[d].present = 1;
    table.devices[d].mac[5] = static_cast<uint8_t>(d + 1);
    table.devices[d].stats.current = 12.5;
  }
  const fs::path path = Scratch("engine.sqlite");
  int64_t now = kStart;
  HistoryRecorder recorder(path.string(), [&now] { return now += kCycleMs; });
  for (auto _ : state) recorder.RecordCycle();
  recorder.Flush();
  ResetEngineState();
}
BENCHMARK(BM_RecordCycleOnEngineThread)->Unit(benchmark::kMicrosecond);

// One cycle written with its pruning step into a file holding a full day: each step prunes the
// cycle that just passed its day.
void BM_RecordCycleWithPruning(benchmark::State& state) {
  const fs::path path = Scratch("steady.sqlite");
  HistoryStore store;
  store.Open(path.string(), HistoryStore::Access::ReadWrite);
  int64_t t = Fill(store, kStart, kStart + kDayMs, kCycleMs);
  for (auto _ : state) {
    store.Record(CycleAt(t));
    t += kCycleMs;
  }
  state.counters["raw_rows"] = static_cast<double>(kDevices) * kDayMs / kCycleMs;
}
BENCHMARK(BM_RecordCycleWithPruning)->Unit(benchmark::kMillisecond)->Iterations(2000);

// The largest pruning step: the whole day past its retention, one step of the default budget.
void BM_PruneBacklogStep(benchmark::State& state) {
  const fs::path path = Scratch("backlog.sqlite");
  HistoryStore store;
  store.Open(path.string(), HistoryStore::Access::ReadWrite);
  const int64_t end = Fill(store, kStart, kStart + kDayMs, kCycleMs);
  int deleted = 0;
  for (auto _ : state) store.Prune(end + 3 * kDayMs, HistoryStore::kPruneBudget, &deleted);
  state.counters["rows_per_step"] = deleted;
}
BENCHMARK(BM_PruneBacklogStep)->Unit(benchmark::kMillisecond)->Iterations(200);

// The file after a year of 32 devices: a day raw at 2.73 s, the 89 days before it at one cycle
// per 5 minutes (one sample per 5-minute bucket, as many buckets as real cycles would fill), the
// 275 days before those at one per hour.
void BM_YearFileSize(benchmark::State& state) {
  for (auto _ : state) {
    const fs::path path = Scratch("year.sqlite");
    HistoryStore store;
    store.Open(path.string(), HistoryStore::Access::ReadWrite);
    int64_t t = Fill(store, kStart, kStart + 275 * kDayMs, kHourMs);
    t = Fill(store, t, t + 89 * kDayMs, kFiveMinuteMs);
    Fill(store, t, t + kDayMs, kCycleMs);
    store.Close();
    state.counters["file_MB"] = static_cast<double>(CheckpointedSize(path)) / 1e6;
  }
}
BENCHMARK(BM_YearFileSize)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace qs

BENCHMARK_MAIN();
