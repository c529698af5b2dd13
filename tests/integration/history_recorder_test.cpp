// The link history recorder against the simulated network in virtual time, when the system clock
// jumps and when another program holds the file locked: a clock set ahead or back never makes
// stored rows look old, every cycle is still recorded, and the jump is said once; a lock is
// waited out, the cycles after it are recorded, and the user is told once of each.
#include "history/history_recorder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "history/history_store.h"
#include "page_models/main_page.h"
#include "platform/timer.h"
#include "sim/sim_link.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using test::SimAdapterAt;
using test::SimDeviceAt;

constexpr int64_t kMonday = 1767571200000;  // 2026-01-05 00:00 UTC
// A scan period of 794 (ticks of 1.1 s): a cycle takes about half an hour of virtual time.
constexpr uint16_t kHalfHourPeriod = 794;
constexpr int64_t kEver = int64_t{1} << 62;

class HistoryRecorderTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    SimConfig config;
    config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01")};
    config.adapters[0].local = SimDeviceAt("00:B0:52:00:00:01");
    config.remotes = {SimDeviceAt("00:B0:52:00:00:0A", SimKind::HomePlug10, 10.0),
                      SimDeviceAt("00:B0:52:00:00:0B", SimKind::HomePlug10, 20.0)};
    network = UseSimulatedNetwork(config);
  }

  // The wall clock the recorder reads: the virtual clock from Monday, set off by `offsetMs`.
  int64_t WallMs() { return kMonday + static_cast<int64_t>(clock.NowMs()) + offsetMs; }

  // Runs `cycles` scan cycles; `atEnd` is called at the end of each with its number (from 1).
  void RunCycles(int cycles, const std::function<void(int)>& atEnd) {
    int ended = 0;
    ASSERT_TRUE(StartMonitoring(
        kHalfHourPeriod, 3,
        [&](int phase) {
          if (phase == kPhaseEndOfCycle) atEnd(++ended);
        },
        1));
    while (ended < cycles) DefaultTickLoop().RunOnce();
    StopMonitoring();
  }

  // The cycles stored at `resolution` with times in [sinceMs, untilMs).
  int StoredCycles(HistoryResolution resolution, int64_t sinceMs, int64_t untilMs) {
    HistoryStore store;
    EXPECT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadOnly), HistoryProblem::None);
    int count = 0;
    for (const HistoryCycleCount& bucket : store.Cycles(resolution, sinceMs, untilMs))
      count += bucket.cycles;
    return count;
  }

  std::shared_ptr<SimNetwork> network;
  int64_t offsetMs = 0;
};

// 20 cycles (10 hours) at the right time, then 60 more (30 hours) with the clock as each case
// sets it; with a restart, the recorder is a new one from then on, as in the next run of the
// program. Pruning follows the time that passed: the first 20 cycles' raw rows (more than a day
// old by then) go, their 5-minute and hourly buckets stay; every later cycle is in the buckets.
TEST_F(HistoryRecorderTest, AClockThatJumpsNeverMakesStoredRowsLookOld) {
  constexpr int kBefore = 20;
  constexpr int kAfter = 60;
  struct Case {
    const char* what;
    int64_t jumpMs;
    bool restart;
  };
  const Case cases[] = {
      {"steady", 0, false},
      {"800 days ahead", 800 * kDayMs, false},
      {"800 days ahead from the next start", 800 * kDayMs, true},
      {"a day and a half ahead", 36 * kHourMs, false},
      {"two days back", -2 * kDayMs, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
      std::filesystem::remove(name);
    offsetMs = 0;
    auto recorder =
        std::make_unique<HistoryRecorder>(kHistoryFileName, [this] { return WallMs(); });
    int64_t firstBefore = 0;
    int64_t lastBefore = 0;
    testing::internal::CaptureStderr();
    RunCycles(kBefore + kAfter, [&](int cycle) {
      if (cycle == kBefore + 1) {
        offsetMs = c.jumpMs;
        if (c.restart)
          recorder =
              std::make_unique<HistoryRecorder>(kHistoryFileName, [this] { return WallMs(); });
      }
      recorder->RecordCycle();
      recorder->Flush();
      if (cycle == 1) firstBefore = WallMs();
      if (cycle == kBefore) lastBefore = WallMs();
    });
    recorder.reset();
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_EQ(StoredCycles(HistoryResolution::kRaw, firstBefore, lastBefore + 1), 0);
    EXPECT_EQ(StoredCycles(HistoryResolution::kFiveMinute, firstBefore, lastBefore + 1), kBefore);
    EXPECT_EQ(StoredCycles(HistoryResolution::kHourly, firstBefore, lastBefore + 1), kBefore);
    EXPECT_EQ(StoredCycles(HistoryResolution::kFiveMinute, 0, kEver), kBefore + kAfter);
    size_t told = 0;
    for (size_t at = said.find("the clock jumped"); at != std::string::npos;
         at = said.find("the clock jumped", at + 1))
      ++told;
    EXPECT_EQ(told, c.jumpMs == 0 ? 0u : 1u) << said;
    EXPECT_TRUE(notice.messages.empty());
  }
}

// Another program holds the file's write lock for three cycles: those cycles are lost, the ones
// before and after are recorded, and the user hears once that the file is locked and once that
// recording goes on.
TEST_F(HistoryRecorderTest, ALockedFileIsWaitedOutAndRecordingResumes) {
  HistoryRecorder recorder(kHistoryFileName, [this] { return WallMs(); });
  recorder.Flush();
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(kHistoryFileName, &holder), SQLITE_OK);
  std::vector<HistoryProblem> problems;
  RunCycles(9, [&](int cycle) {
    if (cycle == 3) {
      ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    if (cycle == 6) sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    recorder.RecordCycle();
    recorder.Flush();
    problems.push_back(recorder.Problem());
  });
  sqlite3_close(holder);

  const std::vector<HistoryProblem> expected = {
      HistoryProblem::None,   HistoryProblem::None,   HistoryProblem::Locked,
      HistoryProblem::Locked, HistoryProblem::Locked, HistoryProblem::None,
      HistoryProblem::None,   HistoryProblem::None,   HistoryProblem::None};
  EXPECT_EQ(problems, expected);
  // Cycles 1, 2 and 6 to 9; what a cycle found is told at the end of the next.
  EXPECT_EQ(StoredCycles(HistoryResolution::kRaw, 0, kEver), 6);
  ASSERT_EQ(notice.messages.size(), 2u);
  EXPECT_EQ(notice.messages[0].text, HistoryProblemText(HistoryProblem::Locked));
  EXPECT_EQ(notice.messages[0].caption, "Problem Occurred");
  EXPECT_EQ(notice.messages[1].text,
            "The link history file history.sqlite is no longer locked by another program: the "
            "link history is recorded again.");
}

}  // namespace
}  // namespace qs
