// The link history recorded against the simulated network over a week of virtual time, with
// devices that drop out and rates that change: what is stored (raw samples, 5-minute and hourly
// buckets) is what the engine measured, which is what the simulator was set to; absences are
// gaps; the file stays small. And files that cannot be used: monitoring goes on, the user is
// told once, the device database is untouched.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "history/history_query.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/history_summary.h"
#include "page_models/main_page.h"
#include "platform/timer.h"
#include "protocol/mac_text.h"
#include "sim/sim_link.h"
#include "store/device_database.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using test::SimAdapterAt;
using test::SimDeviceAt;
using test::SimMac;

constexpr int64_t kMonday = 1767571200000;  // 2026-01-05 00:00 UTC
constexpr int64_t kMinuteMs = 60 * 1000;
// 145 ticks of 207 ms: a cycle of 295 ticks takes about a minute, a week about 10,000 cycles.
constexpr uint16_t kWeekPeriod = 145;

const char* const kSteady = "00:B0:52:00:00:0A";   // always there; rate steps every 6 hours
const char* const kNightly = "00:B0:52:00:00:0B";  // unplugged every night from 02:00 to 04:00
const char* const kAway = "00:B0:52:00:00:0C";     // away from Thursday noon to Friday noon

// What the simulator is set to at `t` (ms since Monday 00:00): whether the device is plugged in
// and its rate.
struct Setting {
  bool plugged;
  double rate;
};
Setting SettingAt(const std::string& mac, int64_t t) {
  const int64_t hour = t / kHourMs;
  if (mac == kSteady) return {true, 10.0 + 4.0 * static_cast<double>((hour / 6) % 3)};
  if (mac == kNightly) return {hour % 24 < 2 || hour % 24 >= 4, 8.0};
  return {t < 3 * kDayMs + 12 * kHourMs || t >= 4 * kDayMs + 12 * kHourMs,
          6.0 + static_cast<double>(t / kDayMs)};
}

struct Measured {
  double rate;
  uint32_t fails, drops;
};

class HistoryWeekTest : public test::Fixture {
 protected:
  int64_t WallMs() { return kMonday + static_cast<int64_t>(clock.NowMs()); }

  void BuildNetwork() {
    SimConfig config;
    config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01")};
    config.adapters[0].local = SimDeviceAt("00:B0:52:00:00:01");
    for (const char* mac : {kSteady, kNightly, kAway})
      config.remotes.push_back(SimDeviceAt(mac, SimKind::HomePlug10, SettingAt(mac, 0).rate));
    network = UseSimulatedNetwork(config);
  }

  // Sets the simulator to what the schedule says for the current time, once a minute.
  void Follow() {
    const int64_t t = WallMs() - kMonday;
    if (t / kMinuteMs == followed_) return;
    followed_ = t / kMinuteMs;
    for (const char* mac : {kSteady, kNightly, kAway}) {
      const Setting setting = SettingAt(mac, t);
      const MacAddress address = SimMac(mac);
      SimDevice* device = network->FindDevice(address.data());
      device->config.rateMbps = setting.rate;
      network->SetPlugged(address.data(), setting.plugged);
    }
  }

  std::shared_ptr<SimNetwork> network;

 private:
  int64_t followed_ = -1;
};

TEST_F(HistoryWeekTest, AWeekIsStoredAsTheEngineMeasuredIt) {
  BuildNetwork();
  HistoryRecorder recorder(kHistoryFileName, [this] { return WallMs(); });
  // What the engine had at the end of each cycle, by device and time.
  std::map<std::string, std::map<int64_t, Measured>> measured;
  int64_t lastCycle = 0;
  const auto refresh = [&](int phase) {
    if (phase != kPhaseEndOfCycle) return;
    recorder.RecordCycle();
    // Virtual time outruns the disk: each cycle is written before the next, as in real time.
    recorder.Flush();
    lastCycle = WallMs();
    for (const RemoteDevice& slot : SelectedTable().devices)
      if (slot.present != 0)
        measured[MacText(slot.mac)][lastCycle] = {slot.stats.current, slot.stats.fails,
                                                  slot.stats.drops};
  };
  ASSERT_TRUE(StartMonitoring(kWeekPeriod, 3, refresh, 1));
  while (WallMs() < kMonday + 7 * kDayMs) {
    Follow();
    DefaultTickLoop().RunOnce();
  }
  recorder.Flush();
  ASSERT_EQ(recorder.Problem(), HistoryProblem::None) << recorder.ProblemDetail();
  EXPECT_TRUE(notice.messages.empty());
  const int64_t end = WallMs();
  StopMonitoring();

  HistoryStore store;
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadOnly), HistoryProblem::None);
  const std::vector<HistoryCycleCount> cycles =
      store.Cycles(HistoryResolution::kFiveMinute, kMonday, end);
  int cycleCount = 0;
  for (const HistoryCycleCount& c : cycles) cycleCount += c.cycles;
  EXPECT_GT(cycleCount, 9000);

  for (const char* mac : {kSteady, kNightly, kAway}) {
    const MacAddress device = SimMac(mac);
    const std::map<int64_t, Measured>& engine = measured[mac];
    // The engine measured what the simulator was set to (at the cycle's end, or a cycle before
    // when the setting changed during the cycle).
    for (const auto& [time, sample] : engine) {
      const double now = SettingAt(mac, time - kMonday).rate;
      const double before = SettingAt(mac, time - kMonday - 2 * kMinuteMs).rate;
      EXPECT_TRUE(std::fabs(sample.rate - now) < 0.1 || std::fabs(sample.rate - before) < 0.1)
          << mac << " at " << time - kMonday << ": " << sample.rate;
    }

    // The last day raw: every sample the engine had, exactly, and no other.
    const int64_t dayAgo = lastCycle - kDayMs + 1;
    const std::vector<HistoryRow> raw =
        store.DeviceRows(HistoryResolution::kRaw, device, dayAgo, end);
    auto expected = engine.lower_bound(dayAgo);
    ASSERT_EQ(raw.size(), static_cast<size_t>(std::distance(expected, engine.end()))) << mac;
    for (const HistoryRow& row : raw) {
      ASSERT_EQ(row.timeMs, expected->first) << mac;
      EXPECT_EQ(row.rate, expected->second.rate) << mac;
      EXPECT_EQ(row.fails, expected->second.fails) << mac;
      ++expected;
    }

    // Every 5-minute and hourly bucket of the week: count, lowest, mean and highest.
    for (const auto& [resolution, length] :
         {std::pair{HistoryResolution::kFiveMinute, kFiveMinuteMs},
          {HistoryResolution::kHourly, kHourMs}}) {
      std::map<int64_t, std::vector<double>> buckets;
      for (const auto& [time, sample] : engine)
        buckets[time - time % length].push_back(sample.rate);
      const std::vector<HistoryRow> rows = store.DeviceRows(resolution, device, kMonday, end);
      ASSERT_EQ(rows.size(), buckets.size()) << mac;
      for (const HistoryRow& row : rows) {
        const std::vector<double>& rates = buckets[row.timeMs];
        double sum = 0;
        for (double rate : rates) sum += rate;
        ASSERT_EQ(row.samples, static_cast<int>(rates.size())) << mac << " " << row.timeMs;
        EXPECT_EQ(row.low, *std::min_element(rates.begin(), rates.end()));
        EXPECT_EQ(row.high, *std::max_element(rates.begin(), rates.end()));
        EXPECT_NEAR(row.rate, sum / static_cast<double>(rates.size()), 1e-9);
      }
    }
  }

  // Absences are gaps: the nightly device's last day shows one, from shortly after 02:00 (the
  // engine drops it after three unanswered cycles) to shortly after 04:00.
  const std::vector<HistoryPoint> night =
      QueryDeviceHistory(store, SimMac(kNightly), lastCycle - kDayMs + 1, end);
  int gaps = 0;
  for (size_t i = 0; i < night.size(); ++i) {
    if (night[i].samples != 0) continue;
    ++gaps;
    const int64_t dayStart = night[i].timeMs - (night[i].timeMs - kMonday) % kDayMs;
    EXPECT_GE(night[i].timeMs, dayStart + 2 * kHourMs);
    EXPECT_LE(night[i].timeMs, dayStart + 2 * kHourMs + 5 * kMinuteMs);
    ASSERT_LT(i + 1, night.size());
    EXPECT_GE(night[i + 1].timeMs, dayStart + 4 * kHourMs);
    EXPECT_LE(night[i + 1].timeMs, dayStart + 4 * kHourMs + 3 * kMinuteMs);
  }
  EXPECT_EQ(gaps, 1);
  // Over the week (5-minute buckets) the away device has one gap, Thursday noon to Friday noon;
  // the steady one none.
  const std::vector<HistoryPoint> week = QueryDeviceHistory(store, SimMac(kAway), kMonday, end);
  std::vector<int64_t> awayGaps;
  for (const HistoryPoint& point : week)
    if (point.samples == 0) awayGaps.push_back(point.timeMs - kMonday);
  ASSERT_EQ(awayGaps.size(), 1u);
  EXPECT_GE(awayGaps[0], 3 * kDayMs + 12 * kHourMs);
  EXPECT_LE(awayGaps[0], 3 * kDayMs + 12 * kHourMs + 10 * kMinuteMs);
  for (const HistoryPoint& point : QueryDeviceHistory(store, SimMac(kSteady), kMonday, end))
    EXPECT_NE(point.samples, 0);

  // Availability: 22 of 24 hours, and 6 of 7 days.
  const std::vector<HistorySummary> summary = SummariseHistory(store, kMonday, end);
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_NEAR(summary[0].availability, 100.0, 0.1);
  EXPECT_NEAR(summary[1].availability, 100.0 * 22 / 24, 0.5);
  EXPECT_NEAR(summary[2].availability, 100.0 * 6 / 7, 0.5);
  EXPECT_NEAR(summary[0].medianRate, 14.0, 0.1);
  EXPECT_NEAR(summary[0].p5Rate, 10.0, 0.1);

  // Size: the file after a checkpoint, for 3 devices and ~10,000 cycles of a minute.
  store.Close();
  sqlite3* db = nullptr;
  sqlite3_open(kHistoryFileName, &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const auto bytes = std::filesystem::file_size(kHistoryFileName);
  std::printf("history.sqlite after a week, 3 devices, %d cycles: %ju bytes\n", cycleCount,
              static_cast<uintmax_t>(bytes));
  EXPECT_LT(bytes, 2u * 1024 * 1024);
}

// A history file that cannot be used never stops monitoring: the cycles go on, the user is told
// once, the history file and the device database are left as they were.
TEST_F(HistoryWeekTest, AFileThatCannotBeUsedPausesTheRecorderOnly) {
  struct Case {
    const char* what;
    std::function<void()> make;
    HistoryProblem problem;
    bool sameBytes;  // false: the other program holding the lock writes the file itself
  };
  sqlite3* holder = nullptr;
  const Case cases[] = {
      {"damaged", [] { std::ofstream(kHistoryFileName) << std::string(8192, '\x5a'); },
       HistoryProblem::Damaged, true},
      {"newer",
       [] {
         sqlite3* db = nullptr;
         sqlite3_open(kHistoryFileName, &db);
         sqlite3_exec(db, "PRAGMA user_version = 7; CREATE TABLE t (x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       HistoryProblem::NewerVersion, true},
      {"locked",
       [&holder] {
         sqlite3_open(kHistoryFileName, &holder);
         sqlite3_exec(holder, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); BEGIN EXCLUSIVE",
                      nullptr, nullptr, nullptr);
       },
       HistoryProblem::Locked, false},
  };
  for (const Case& c : cases) {
    ResetDatabaseState();
    notice.messages.clear();
    for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
      std::filesystem::remove(name);
    BuildNetwork();
    c.make();
    // Private, as the recorder refuses a file (or a -wal or -shm beside it) others may open.
    for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
      ::chmod(name, 0600);
    const std::string before = test::Slurp(kHistoryFileName);
    {
      HistoryRecorder recorder(kHistoryFileName, [this] { return WallMs(); });
      recorder.Flush();
      int cycles = 0;
      SetRefreshObserver([&](int phase) {
        if (phase != kPhaseEndOfCycle) return;
        recorder.RecordCycle();
        ++cycles;
      });
      InitialiseMainPage();
      SetScanningEnabled(1);
      while (cycles < 5) DefaultTickLoop().RunOnce();
      EXPECT_EQ(recorder.Problem(), c.problem) << c.what;
      // Monitoring went on and the devices were named and saved as always.
      EXPECT_EQ(SelectedTable().presentCount, 3) << c.what;
      LeaveMainPage();
      StopMonitoring();
      SetRefreshObserver(nullptr);
    }
    ASSERT_EQ(notice.messages.size(), 1u) << c.what;
    EXPECT_EQ(notice.messages[0].caption, "Problem Occurred");
    EXPECT_EQ(notice.messages[0].text, HistoryProblemText(c.problem));
    if (holder != nullptr) {
      sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
      holder = nullptr;
    }
    if (c.sameBytes) {
      EXPECT_TRUE(test::Slurp(kHistoryFileName) == before) << c.what;
    }
    // No table of ours was made.
    sqlite3* db = nullptr;
    sqlite3_open(kHistoryFileName, &db);
    EXPECT_NE(sqlite3_exec(db, "SELECT 1 FROM samples", nullptr, nullptr, nullptr), SQLITE_OK)
        << c.what;
    sqlite3_close(db);
    ResetDatabaseState();
    LoadDatabase();
    EXPECT_EQ(Database().count, 3) << c.what;
  }
}

}  // namespace
}  // namespace qs
