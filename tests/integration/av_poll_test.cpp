// The HomePlug AV poll beside the 1.0 scan cycle, against the simulated mains in virtual time: the
// 1.0 frames and their timing stay exactly as without the poll, the AV local device and its
// stations are found with rates and firmware, they age as 1.0 devices do, an AV local device alone
// keeps the engine running, only the local device's answers to this host count, networks follow
// their interfaces, and an operation can wait for an AV confirm.
#include "engine/av_poll.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/av_replies.h"
#include "engine/model/av_stations.h"
#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "protocol/av_frames.h"
#include "sim/sim_link.h"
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

const char* const kHostText = "02:00:00:00:00:01";
const char* const kAvLocalText = "00:B0:52:AA:00:01";
const char* const kStationTexts[] = {"00:B0:52:AA:00:02", "00:B0:52:AA:00:03", "00:B0:52:AA:00:04"};
constexpr int kPeriod = 30;
// A cycle with the default period, from one end to the next: 30 ticks pausing, 4 more phase ticks
// and 30 collecting (the first cycle ends at tick 35).
constexpr int kCycleTicks = 64;
constexpr int kFirstEndTick = 35;
constexpr int kPhaseOneTick = kFirstEndTick + 30;

SimAvDeviceConfig AvDevice(const std::string& mac, uint16_t tx, uint16_t rx) {
  SimAvDeviceConfig device;
  device.mac = SimMac(mac);
  device.password = "AVPW-AVPW-AVPW-AVPW";
  device.txRateMbps = tx;
  device.rxRateMbps = rx;
  device.firmware = "MAC-7420-" + mac.substr(15);
  return device;
}

// One adapter with a 1.0 local device and two 1.0 remotes, and, through a switch on the same
// interface, an AV local device with three stations.
SimConfig MixedNetwork() {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", kHostText)};
  config.adapters[0].local = SimDeviceAt("00:50:C2:00:00:01");
  config.adapters[0].avLocal = AvDevice(kAvLocalText, 0, 0);
  config.remotes = {SimDeviceAt("00:50:C2:00:00:0A", SimKind::HomePlug10, 12.0),
                    SimDeviceAt("00:50:C2:00:00:0B", SimKind::HomePlug10, 9.0)};
  for (int i = 0; i < 3; ++i)
    config.avRemotes.push_back(AvDevice(kStationTexts[i], 100 * (i + 1), 90 * (i + 1)));
  return config;
}

bool IsAv(const std::vector<uint8_t>& frame) {
  return ReadAvHeader(frame.data(), frame.size()).has_value();
}

// "version:01" (a version request to a MAC ending in 01), "info:01", or the MMTYPE in hex.
std::string DescribeAv(const std::vector<uint8_t>& frame) {
  const std::optional<AvHeader> header = ReadAvHeader(frame.data(), frame.size());
  char text[32];
  const char* name = header->mmtype == kAvSoftwareVersion ? "version"
                     : header->mmtype == kAvNetworkInfo   ? "info"
                     : header->mmtype == kAvSetKey        ? "setkey"
                                                          : nullptr;
  if (name == nullptr)
    std::snprintf(text, sizeof text, "%04X", header->mmtype);
  else
    std::snprintf(text, sizeof text, "%s:%02X", name, header->destination[5]);
  return text;
}

class AvPollTest : public test::Fixture {
 protected:
  void Build(const SimConfig& config) {
    network = UseSimulatedNetwork(config);
    recorder = std::make_unique<test::TickRecorder>(network);
  }
  bool Start(bool av = true) {
    SetAvPolling(av);
    const bool found = StartMonitoring(kPeriod, 3, recorder->Refresh(), 1);
    recorder->Skip();
    started = clock.NowMs();
    return found;
  }
  // One tick: the 1.0 requests (as TickRecorder names them) and the AV ones apart.
  struct TickFrames {
    Names oneZero, av;
    std::vector<uint64_t> times;  // of the 1.0 requests, after the start
  };
  TickFrames Tick() {
    recorder->Tick();
    TickFrames frames;
    for (const SimFrameRecord& record : recorder->LastTickFrames()) {
      if (IsAv(record.bytes)) {
        frames.av.push_back(DescribeAv(record.bytes));
      } else {
        frames.oneZero.push_back(test::DescribeRequest(record.bytes));
        frames.times.push_back(record.timeMs - started);
      }
    }
    return frames;
  }
  // Runs ticks up to the end of the `count`th cycle from now; the AV requests of every tick that
  // sent any, by tick number.
  std::vector<std::pair<int, Names>> Cycles(int count) {
    std::vector<std::pair<int, Names>> sent;
    const size_t ends = CycleEnds() + static_cast<size_t>(count);
    while (CycleEnds() < ends) {
      TickFrames frames = Tick();
      if (!frames.av.empty()) sent.emplace_back(recorder->tick, frames.av);
    }
    return sent;
  }
  size_t CycleEnds() const {
    return static_cast<size_t>(
        std::count_if(recorder->refreshes.begin(), recorder->refreshes.end(),
                      [](const auto& refresh) { return refresh.second == kPhaseEndOfCycle; }));
  }
  AvNetwork& Network() {
    AvNetwork* first = AvNetworkOf(0);
    EXPECT_NE(first, nullptr);
    return *first;
  }
  AvStation* Station(int i) { return FindAvStation(SimMac(kStationTexts[i]).data()); }
  SimAvDevice& SimStation(int i) { return *network->Av().Find(SimMac(kStationTexts[i]).data()); }

  std::shared_ptr<SimNetwork> network;
  std::unique_ptr<test::TickRecorder> recorder;
  uint64_t started = 0;
};

TEST_F(AvPollTest, TheOneZeroCycleStaysAsItWasBesideThePoll) {
  // The same network scanned twice, without the poll and with it: tick by tick the same 1.0
  // requests at the same times, the same refreshes, the same 1.0 findings.
  struct Run {
    std::vector<Names> requests;
    std::vector<std::vector<uint64_t>> times;
    std::vector<std::pair<int, int>> refreshes;
    std::vector<double> rates;
    uint64_t elapsed = 0;
  };
  auto scan = [this](bool av) {
    Build(MixedNetwork());
    EXPECT_TRUE(Start(av));
    Run run;
    for (int i = 0; i < 2 * kCycleTicks + 5; ++i) {
      TickFrames frames = Tick();
      run.requests.push_back(frames.oneZero);
      run.times.push_back(frames.times);
    }
    run.refreshes = recorder->refreshes;
    for (const RemoteDevice& slot : SelectedTable().devices)
      run.rates.push_back(slot.stats.current);
    run.elapsed = clock.NowMs() - started;
    return run;
  };
  const Run without = scan(false);
  EXPECT_TRUE(AvNetworks().empty());
  TearDown();
  SetUp();
  const Run with = scan(true);
  EXPECT_TRUE(Network().local.present);
  EXPECT_EQ(with.requests, without.requests);
  EXPECT_EQ(with.times, without.times);
  EXPECT_EQ(with.refreshes, without.refreshes);
  EXPECT_EQ(with.rates, without.rates);
  EXPECT_EQ(with.elapsed, without.elapsed);
}

TEST_F(AvPollTest, FindsTheLocalDeviceItsStationsRatesAndFirmware) {
  Build(MixedNetwork());
  ASSERT_TRUE(Start());
  // Each request goes out in the tick after the answer it needs: version of the local device at
  // the local-management address, its network information, then the stations' versions.
  EXPECT_THAT(Tick().av, ElementsAre("version:01"));
  EXPECT_THAT(Tick().av, ElementsAre("info:01"));
  EXPECT_THAT(Tick().av, ElementsAre("version:02", "version:03", "version:04"));
  EXPECT_THAT(Tick().av, IsEmpty());

  const AvNetwork& found = Network();
  EXPECT_EQ(found.adapterName, "eth0");
  EXPECT_EQ(found.local.mac, SimMac(kAvLocalText));
  EXPECT_EQ(found.local.firmware, "MAC-7420-01");
  EXPECT_EQ(found.local.chipIdent, 0x001CFC00u);
  ASSERT_EQ(found.stations.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const AvStation* station = Station(i);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->family, DeviceFamily::HomePlugAv);
    EXPECT_TRUE(station->present);
    EXPECT_EQ(station->txRateMbps, 100.0 * (i + 1));
    EXPECT_EQ(station->rxRateMbps, 90.0 * (i + 1));
    EXPECT_EQ(station->firmware, std::string("MAC-7420-0") + static_cast<char>('2' + i));
  }
  EXPECT_STREQ(FamilyCode(DeviceFamily::HomePlugAv), "AV");
  EXPECT_STREQ(FamilyCode(DeviceFamily::HomePlug10), "1.0");

  // Later cycles ask the known local device for both at once, with the 1.0 poll; the stations'
  // firmware is known.
  const std::vector<std::pair<int, Names>> later = Cycles(3);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].first, kPhaseOneTick);
  EXPECT_THAT(later[0].second, ElementsAre("version:01", "info:01"));
  EXPECT_EQ(later[1].first - later[0].first, kCycleTicks);
  EXPECT_TRUE(Station(1)->present);
}

TEST_F(AvPollTest, StationsAgeAsOneZeroDevicesDo) {
  Build(MixedNetwork());
  ASSERT_TRUE(Start());
  Cycles(1);
  const MacAddress oneZeroMac = SimMac("00:50:C2:00:00:0A");
  RemoteDevice* oneZero = FindRemoteDevice(oneZeroMac.data());
  ASSERT_NE(oneZero, nullptr);
  ASSERT_TRUE(oneZero->present);
  ASSERT_TRUE(Station(1)->present);

  // Both unplugged at once: both gone after the same cycle, rates 0, misses counted alike.
  network->SetPlugged(oneZeroMac.data(), false);
  SimStation(1).config.plugged = false;
  for (int cycle = 0; cycle < 4; ++cycle) {
    Cycles(1);
    SCOPED_TRACE(cycle);
    EXPECT_EQ(Station(1)->present, oneZero->present != 0);
    EXPECT_EQ(Station(1)->misses, oneZero->misses);
  }
  EXPECT_FALSE(Station(1)->present);
  EXPECT_EQ(Station(1)->misses, 3);
  EXPECT_EQ(Station(1)->txRateMbps, 0.0);
  EXPECT_EQ(Station(1)->rxRateMbps, 0.0);
  EXPECT_TRUE(Station(0)->present);

  SimStation(1).config.plugged = true;
  Cycles(1);
  EXPECT_TRUE(Station(1)->present);
  EXPECT_EQ(Station(1)->txRateMbps, 200.0);
  EXPECT_EQ(Station(1)->misses, 3);
  EXPECT_EQ(Network().stations.size(), 3u);
}

TEST_F(AvPollTest, AnAvLocalDeviceAloneKeepsTheEngineRunning) {
  SimConfig config = MixedNetwork();
  config.adapters[0].local.reset();
  config.remotes.clear();
  Build(config);
  // Without the poll nothing answers, as before.
  EXPECT_FALSE(Start(false));
  EXPECT_TRUE(AvNetworks().empty());
  ASSERT_TRUE(Start(true));
  EXPECT_TRUE(Network().local.present);
  EXPECT_EQ(SelectedAdapter().localPresent, 0);
  // At the pace of a 1.0 network: the first cycle ends at tick 35, the next 64 ticks later.
  Cycles(1);
  EXPECT_EQ(recorder->tick, kFirstEndTick);
  Cycles(1);
  EXPECT_EQ(recorder->tick, kFirstEndTick + kCycleTicks);
  EXPECT_EQ(Network().stations.size(), 3u);
  EXPECT_TRUE(Station(2)->present);

  // The local device unplugged: it and its stations drop out as a 1.0 device would, at the end of
  // the second cycle without an answer (missesTillDrop 3, counted from the cycle of the last).
  network->Av().LocalDevice(0)->config.plugged = false;
  Cycles(1);
  EXPECT_TRUE(Network().local.present);
  EXPECT_TRUE(Station(2)->present);
  Cycles(1);
  EXPECT_FALSE(Network().local.present);
  EXPECT_FALSE(Station(2)->present);
  EXPECT_FALSE(AnyAvLocalDevicePresent());
}

TEST_F(AvPollTest, OnlyTheLocalDevicesAnswersToThisHostCount) {
  Build(MixedNetwork());
  ASSERT_TRUE(Start());
  Cycles(1);
  const MacAddress host = SimMac(kHostText), other = SimMac("02:00:00:00:00:99");
  const MacAddress local = SimMac(kAvLocalText), station = SimMac(kStationTexts[0]);
  const MacAddress stranger = SimMac("00:B0:52:EE:EE:EE");
  AvNetworkInfo forged;
  AvStationInfo listed;
  listed.mac = stranger;
  listed.txRateMbps = listed.rxRateMbps = 999;
  forged.stations = {listed};
  AvSoftwareVersion version;
  version.version = "forged";
  const MacAddress group = {0x01, 0xB0, 0x52, 0x00, 0x00, 0x01};
  for (const std::vector<uint8_t>& frame :
       {BuildNetworkInfoConfirm(host, station, {forged}),  // not from the local device
        BuildNetworkInfoConfirm(other, local, {forged}),   // to another host
        BuildSoftwareVersionConfirm(other, stranger, version),
        BuildSoftwareVersionConfirm(host, group, version)})  // from no station address
    network->InjectFrame(0, frame, 1);
  Cycles(1);
  EXPECT_EQ(FindAvStation(stranger.data()), nullptr);
  EXPECT_EQ(Network().local.mac, local);
  EXPECT_EQ(Network().local.firmware, "MAC-7420-01");
  EXPECT_EQ(Network().stations.size(), 3u);
}

TEST_F(AvPollTest, NetworksFollowTheirInterfaces) {
  SimConfig config = MixedNetwork();
  config.adapters.push_back(SimAdapterAt("eth1", "02:00:00:00:00:02"));
  config.adapters[1].avLocal = AvDevice("00:B0:52:BB:00:01", 0, 0);
  config.adapters[1].avLocal->wiring = 1;
  config.avRemotes.push_back(AvDevice("00:B0:52:BB:00:02", 50, 40));
  config.avRemotes.back().wiring = 1;
  Build(config);
  ASSERT_TRUE(Start());
  Cycles(1);
  ASSERT_NE(AvNetworkOf(1), nullptr);
  EXPECT_EQ(AvNetworkOf(1)->local.mac, SimMac("00:B0:52:BB:00:01"));
  ASSERT_EQ(AvNetworkOf(1)->stations.size(), 1u);
  EXPECT_EQ(AvNetworkOf(0)->stations.size(), 3u);

  // eth0 goes away: eth1 is now the first adapter, with its own network.
  network->Adapter(0).present = false;
  Cycles(1);
  ASSERT_EQ(Engine().adapterCount, 1);
  ASSERT_NE(AvNetworkOf(0), nullptr);
  EXPECT_EQ(AvNetworkOf(0)->adapterName, "eth1");
  EXPECT_EQ(AvNetworkOf(0)->stations[0].mac, SimMac("00:B0:52:BB:00:02"));
  EXPECT_EQ(AvNetworkOf(1), nullptr);
  EXPECT_EQ(AvNetworks().size(), 2u);
}

TEST_F(AvPollTest, AnOperationWaitsForItsConfirm) {
  Build(MixedNetwork());
  ASSERT_TRUE(Start());
  Cycles(1);
  const MacAddress host = SimMac(kHostText), local = SimMac(kAvLocalText);
  ClearAvFrames();
  ASSERT_TRUE(SendAvFrame(0, BuildSetKeyRequest(local, host, AvLocalSetKey(AvKey{}))));
  const uint64_t before = clock.NowMs();
  const std::vector<uint8_t> confirm = WaitAvFrame(0, kAvSetKey | kAvConfirm, local.data(), 500);
  ASSERT_FALSE(confirm.empty());
  EXPECT_LT(clock.NowMs() - before, 50u);
  EXPECT_EQ(ReadSetKeyConfirm(confirm.data(), confirm.size()), kAvSuccess);

  // Nobody answers: empty once the time is up, and not before.
  const uint64_t start = clock.NowMs();
  EXPECT_TRUE(WaitAvFrame(0, kAvSetKey | kAvConfirm, local.data(), 300).empty());
  EXPECT_GE(clock.NowMs() - start, 300u);
  EXPECT_LT(clock.NowMs() - start, 310u);
}

}  // namespace
}  // namespace qs
