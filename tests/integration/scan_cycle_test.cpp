// The scan cycle against the simulated network in virtual time, tick by tick: the phases and their
// requests, the refresh calls, ageing, autoscan off, and a selected adapter without local device.
#include "engine/scan_cycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "platform/timer.h"
#include "sim/sim_link.h"
#include "store/device_database.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using test::SimAdapterAt;
using test::SimDeviceAt;
using test::SimMac;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Names = std::vector<std::string>;
using Refreshes = std::vector<std::pair<int, int>>;

const char* const kLocalText = "00:B0:52:00:00:01";
const char* const kRemoteTexts[] = {"00:B0:52:00:00:0A", "00:B0:52:00:00:0B", "00:B0:52:00:00:0C"};

bool EndsWith(const Names& names, const Names& tail) {
  return names.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), names.rbegin());
}

bool Contains(const Names& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// One adapter with a HomePlug 1.0 local device and three remote devices at 10, 20 and 30 Mbps.
SimConfig OneAdapterNetwork() {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01")};
  config.adapters[0].local = SimDeviceAt(kLocalText);
  for (int i = 0; i < 3; ++i)
    config.remotes.push_back(SimDeviceAt(kRemoteTexts[i], SimKind::HomePlug10, 10.0 * (i + 1)));
  return config;
}

class ScanCycleTest : public test::Fixture {
 protected:
  void Build(const SimConfig& config) {
    network = UseSimulatedNetwork(config);
    recorder = std::make_unique<test::TickRecorder>(network);
  }
  bool Start(uint16_t period, uint16_t misses = 3, int16_t autoscan = 1) {
    bool found = StartMonitoring(period, misses, recorder->Refresh(), autoscan);
    recorder->Skip();
    return found;
  }
  Names Tick() { return recorder->Tick(); }
  // Runs ticks up to and including tick `last`, all of which must leave the devices alone.
  void QuietUntil(int last) {
    while (recorder->tick < last) {
      Names names = Tick();
      EXPECT_THAT(names, IsEmpty()) << "tick " << recorder->tick;
    }
  }
  RemoteDevice* Remote(int i) { return FindRemoteDevice(SimMac(kRemoteTexts[i]).data()); }

  std::shared_ptr<SimNetwork> network;
  std::unique_ptr<test::TickRecorder> recorder;
};

TEST_F(ScanCycleTest, OneFullCycleWithTheDefaultPeriod) {
  Build(OneAdapterNetwork());
  ASSERT_TRUE(Start(30));
  EXPECT_NE(Engine().timerId, 0);
  EXPECT_EQ(DefaultTickLoop().ActiveTimers(), 1);
  uint64_t started = clock.NowMs();

  // Phase 1 at the first tick, 42 ms (30 × 10 / 7) after the start.
  EXPECT_TRUE(EndsWith(Tick(), {"param0", "poll*"}));
  EXPECT_EQ(recorder->LastTickFrames().back().timeMs, started + 42);
  // Phase 2 polls every device that answered the broadcast poll, slot 0 first.
  EXPECT_THAT(Tick(), ElementsAre("poll:0A", "poll:0B", "poll:0C"));
  // Phase 3: the network-statistics request from the host MAC to broadcast.
  EXPECT_THAT(Tick(), ElementsAre("stats"));
  const std::vector<uint8_t> stats = recorder->LastTickFrames()[0].bytes;
  EXPECT_TRUE(std::equal(stats.begin(), stats.begin() + 6, kBroadcastMac));
  EXPECT_TRUE(std::equal(stats.begin() + 6, stats.begin() + 12, Engine().adapters[0].mac));
  // Phase 4 (its tick first takes the statistics reply, whose screening reads the parameters).
  EXPECT_TRUE(EndsWith(Tick(), {"version", "param0"}));
  // Phase 5.
  EXPECT_TRUE(EndsWith(Tick(), {"param16"}));
  EXPECT_NEAR(Remote(1)->stats.current, 20.0, 0.1);

  // Phase 6 collects for 30 ticks; its last tick ends the cycle with the restart.
  QuietUntil(34);
  Names end = Tick();
  EXPECT_FALSE(end.empty());
  EXPECT_EQ(end.front(), "stats");
  EXPECT_FALSE(Contains(end, "poll*"));
  // Phase 0 pauses for 30 ticks; its last tick does the work of phase 1: 4 + 2 × 30 ticks later.
  QuietUntil(64);
  EXPECT_TRUE(EndsWith(Tick(), {"param0", "poll*"}));
  EXPECT_EQ(recorder->refreshes, (Refreshes{{1, 1}, {4, 4}, {35, 7}, {65, 1}}));
  EXPECT_EQ(SelectedTable().presentCount, 3);
}

TEST_F(ScanCycleTest, TimerIntervalIsTheScanPeriodTimesTenBySevenInWholeMilliseconds) {
  // Paused without a scan request the ticks do no work, so they come exactly one interval apart.
  SetScanningEnabled(0);
  const std::pair<int, uint64_t> cases[] = {{30, 42}, {7, 10}, {1, 1}, {3, 4}, {13, 18}};
  for (const auto& [period, interval] : cases) {
    Engine().scanPeriod = period;
    StartScanTimer();
    EXPECT_EQ(DefaultTickLoop().ActiveTimers(), 1) << period;  // the earlier timer was stopped
    const uint64_t start = clock.NowMs();
    for (uint64_t tick = 1; tick <= 3; ++tick) {
      DefaultTickLoop().RunOnce();
      EXPECT_EQ(clock.NowMs() - start, interval * tick) << "period " << period;
    }
  }
}

TEST_F(ScanCycleTest, PeriodOneDoesOnlyPhasesTwoAndFourInTheFirstCycle) {
  SimConfig config = OneAdapterNetwork();
  config.latencyMs = 0;  // every reply is there for the next 1 ms tick
  Build(config);
  // A device known as present from before, so that phase 2 has someone to poll.
  std::memcpy(SelectedTable().devices[0].mac, SimMac(kRemoteTexts[0]).data(), 6);
  SelectedTable().devices[0].present = 1;
  SelectedTable().devices[0].missesLeft = 3;
  ASSERT_TRUE(Start(1));

  EXPECT_THAT(Tick(), ElementsAre("poll:0A"));
  EXPECT_THAT(Tick(), ElementsAre("version", "param0"));
  EXPECT_THAT(Tick(), IsEmpty());
  Names end = Tick();
  EXPECT_FALSE(Contains(end, "poll*"));
  EXPECT_EQ(recorder->refreshes, (Refreshes{{4, 7}}));
  // Every later cycle does phases 1, 3 and 5.
  EXPECT_THAT(Tick(), ElementsAre("param0", "poll*"));
  EXPECT_THAT(Tick(), ElementsAre("stats"));
  EXPECT_TRUE(EndsWith(Tick(), {"param16"}));
  Tick();
  EXPECT_EQ(recorder->refreshes, (Refreshes{{4, 7}, {5, 1}, {7, 4}, {8, 7}}));
}

TEST_F(ScanCycleTest, HighSpeedLocalDeviceTakesTheVendorPaths) {
  SimConfig config = OneAdapterNetwork();
  config.latencyMs = 0;  // the vendor statistics reply is there for the pass that follows at once
  config.adapters[0].local->kind = SimKind::HighSpeed;
  for (SimDeviceConfig& remote : config.remotes) remote.kind = SimKind::HighSpeed;
  Build(config);
  ASSERT_TRUE(Start(30));
  ASSERT_EQ(Engine().highSpeed, 1);

  EXPECT_THAT(Tick(), ElementsAre("poll*"));  // no parameter reads on this path
  EXPECT_THAT(Tick(), ElementsAre("poll:0A", "poll:0B", "poll:0C"));
  EXPECT_THAT(Tick(), ElementsAre("vstats"));
  const std::vector<uint8_t> request = recorder->LastTickFrames()[0].bytes;
  EXPECT_TRUE(std::equal(request.begin(), request.begin() + 6, SimMac(kLocalText).begin()));
  EXPECT_NEAR(Remote(2)->stats.current, 30.0, 0.5);  // taken in the same tick
  EXPECT_THAT(Tick(), ElementsAre("version"));
  EXPECT_THAT(Tick(), IsEmpty());
  Tick();
  EXPECT_EQ(Remote(0)->kind, 2);
  EXPECT_STREQ(Remote(0)->versionText, "Version 1.4");
  EXPECT_EQ(recorder->refreshes, (Refreshes{{1, 1}}));  // vendor statistics do not refresh
}

TEST_F(ScanCycleTest, AutoscanOffRunsExactlyOneCycleWhenAScanIsRequested) {
  Build(OneAdapterNetwork());
  ASSERT_TRUE(Start(30, 3, 0));
  EXPECT_EQ(Engine().scanPaused, 1);
  EXPECT_EQ(DefaultTickLoop().ActiveTimers(), 1);
  QuietUntil(200);
  EXPECT_THAT(recorder->refreshes, IsEmpty());

  // The user asks for a scan: the request flag, then the engine's start as the Main page does it.
  Engine().scanRequested = 1;
  ASSERT_TRUE(Start(30, 3, 0));
  recorder->tick = 0;
  int polls = 0;
  for (int i = 0; i < 300; ++i) {
    Names names = Tick();
    polls += static_cast<int>(std::count(names.begin(), names.end(), "poll*"));
    if (recorder->tick > 35) {
      EXPECT_THAT(names, IsEmpty()) << "tick " << recorder->tick;
    }
  }
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(recorder->refreshes, (Refreshes{{1, 1}, {4, 4}, {35, 7}}));
  EXPECT_EQ(Engine().scanRequested, 0);
}

TEST_F(ScanCycleTest, DeviceThatStopsAnsweringIsDroppedAtTheThirdAgeing) {
  Build(OneAdapterNetwork());
  ASSERT_TRUE(Start(30));
  struct Seen {
    int present, misses;
    double current;
    int presentCount;
  };
  std::vector<Seen> ageings;
  Engine().refreshCallback = [&](int phase) {
    if (phase != kPhaseEndOfCycle) return;
    ageings.push_back({Remote(0)->present, Remote(0)->misses, Remote(0)->stats.current,
                       SelectedTable().presentCount});
  };
  for (int i = 0; i < 5; ++i) Tick();  // the requests of the first cycle are answered
  network->SetPlugged(SimMac(kRemoteTexts[0]).data(), false);
  while (ageings.size() < 3) Tick();

  ASSERT_EQ(ageings.size(), 3u);
  EXPECT_EQ(ageings[0].present, 1);
  EXPECT_NEAR(ageings[0].current, 10.0, 0.1);
  EXPECT_EQ(ageings[1].present, 1);
  EXPECT_EQ(ageings[1].misses, 0);
  EXPECT_EQ(ageings[2].present, 0);
  EXPECT_EQ(ageings[2].misses, 3);
  EXPECT_EQ(ageings[2].current, 0.0);
  EXPECT_EQ(ageings[2].presentCount, 2);
  EXPECT_EQ(Remote(1)->present, 1);
}

TEST_F(ScanCycleTest, MissesTillDropAndPeriodAreClamped) {
  Build(OneAdapterNetwork());
  const std::pair<uint16_t, int> cases[] = {{0, 1}, {1, 1}, {3, 3}, {10, 10}, {25, 10}};
  for (const auto& [misses, expected] : cases) {
    Start(30, misses);
    EXPECT_EQ(Engine().missesTillDrop, expected) << misses;
  }
  // A period of 0 would never end phase 6: the engine takes 1.
  Start(0, 3);
  EXPECT_EQ(Engine().scanPeriod, 1);
  StopMonitoring();
  EXPECT_EQ(DefaultTickLoop().ActiveTimers(), 0);
  EXPECT_EQ(Engine().adapterCount, 0);
}

TEST_F(ScanCycleTest, SelectedAdapterWithoutLocalDeviceOnlyRetriesDetection) {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01"),
                     SimAdapterAt("eth1", "02:00:00:00:00:02")};
  config.adapters[1].local = SimDeviceAt(kLocalText);
  config.remotes.push_back(SimDeviceAt(kRemoteTexts[0]));
  Build(config);
  ASSERT_TRUE(Start(30));  // found on adapter 1; adapter 0 stays selected

  // No phase does any work: 6 × 30 ticks to the first end of cycle, 7 × 30 to the next.
  for (int end : {180, 390}) {
    QuietUntil(end - 1);
    Names names = Tick();
    EXPECT_THAT(recorder->LastTickOn("eth0"), ElementsAre("stats", "stats", "stats", "version"));
    EXPECT_FALSE(Contains(names, "poll*"));
  }
  EXPECT_EQ(recorder->refreshes, (Refreshes{{180, 7}, {390, 7}}));
}

TEST_F(ScanCycleTest, UnplugAndReplugOfTheLocalDeviceAreNoticedAtTheNextEndOfCycle) {
  Build(OneAdapterNetwork());
  ASSERT_TRUE(Start(30));
  const MacAddress local = SimMac(kLocalText);
  AppendEntry(SimMac(kRemoteTexts[0]).data());  // a database with an entry is saved
  for (int i = 0; i < 10; ++i) Tick();
  network->SetPlugged(local.data(), false);
  while (recorder->tick < 35) Tick();
  EXPECT_EQ(Engine().tables[0].localPresent, 0);
  EXPECT_EQ(Remote(0)->present, 0);                          // the device list was reset ...
  EXPECT_TRUE(std::filesystem::exists(DatabaseFileName()));  // ... and the database saved

  // The phases run on without work; detection is retried at every end of cycle (7 × 30 ticks).
  for (int i = 0; i < 100 - 35; ++i) {
    Names names = Tick();
    EXPECT_THAT(names, IsEmpty()) << "tick " << recorder->tick;
  }
  network->SetPlugged(local.data(), true);
  QuietUntil(244);
  Tick();
  EXPECT_EQ(Engine().tables[0].localPresent, 1);
  QuietUntil(274);
  EXPECT_TRUE(EndsWith(Tick(), {"param0", "poll*"}));
  EXPECT_EQ(recorder->refreshes, (Refreshes{{1, 1}, {4, 4}, {35, 7}, {245, 7}, {275, 1}}));
}

}  // namespace
}  // namespace qs
