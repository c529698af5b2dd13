// Engine restart and local-device detection against the simulated network, in virtual time.
#include "engine/detection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "adapter/adapter_link.h"
#include "engine/frames.h"
#include "engine/model/device_model.h"
#include "sim/sim_link.h"
#include "store/device_database.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/fixture.h"
#include "tests/support/responder_backend.h"

namespace qs {
namespace {

using test::SimAdapterAt;
using test::SimDeviceAt;
using test::SimMac;

const char* const kLocalText = "00:B0:52:00:00:01";
const char* const kOtherLocalText = "00:B0:52:00:00:02";

bool SameMac(const uint8_t* a, const MacAddress& b) {
  return std::memcmp(a, b.data(), 6) == 0;
}

// The network-statistics requests the simulated devices received on one adapter.
std::vector<SimFrameRecord> StatsRequestsOn(const SimNetwork& network, const std::string& adapter) {
  std::vector<SimFrameRecord> requests;
  for (const SimFrameRecord& record : network.ReceivedFrames())
    if (record.adapter == adapter && record.bytes[kOffsetType] == kEntryNetworkStats)
      requests.push_back(record);
  return requests;
}

using DetectionTest = test::Fixture;

TEST_F(DetectionTest, TwoAdaptersWithADeviceOnlyOnTheSecond) {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01"),
                     SimAdapterAt("eth1", "02:00:00:00:00:02")};
  config.adapters[1].local = SimDeviceAt(kLocalText);
  config.remotes = {SimDeviceAt("00:B0:52:00:00:0A")};
  auto network = UseSimulatedNetwork(config);

  uint64_t start = clock.NowMs();
  ASSERT_TRUE(RestartEngine());

  // Adapter 0: three attempts of 50, 150 and 250 ms, all from its host MAC; then adapter 1.
  std::vector<SimFrameRecord> first = StatsRequestsOn(*network, "eth0");
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].timeMs, start);
  EXPECT_EQ(first[1].timeMs - first[0].timeMs, 50u);
  EXPECT_EQ(first[2].timeMs - first[1].timeMs, 150u);
  for (const SimFrameRecord& request : first)
    EXPECT_TRUE(SameMac(request.bytes.data() + 6, config.adapters[0].mac));
  std::vector<SimFrameRecord> second = StatsRequestsOn(*network, "eth1");
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].timeMs - first[2].timeMs, 250u);
  // The first reply only teaches the device's MAC; the second attempt goes out from that MAC and
  // its reply, addressed to the MAC itself, is the answer.
  EXPECT_TRUE(SameMac(second[0].bytes.data() + 6, config.adapters[1].mac));
  EXPECT_TRUE(SameMac(second[1].bytes.data() + 6, SimMac(kLocalText)));
  EXPECT_TRUE(std::equal(second[1].bytes.begin(), second[1].bytes.begin() + 6, kBroadcastMac));

  const EngineState& engine = Engine();
  EXPECT_EQ(engine.tables[0].localPresent, 0);
  EXPECT_EQ(engine.tables[1].localPresent, 1);
  EXPECT_EQ(engine.tables[1].localKind, 1);
  EXPECT_TRUE(SameMac(engine.tables[1].localMac, SimMac(kLocalText)));
  EXPECT_TRUE(SameMac(engine.tables[0].nicMac, config.adapters[0].mac));
  EXPECT_TRUE(SameMac(engine.tables[1].nicMac, config.adapters[1].mac));
  EXPECT_EQ(engine.adapters[0].detectMisses, 1);
  EXPECT_EQ(engine.adapters[1].detectMisses, 1);
  EXPECT_EQ(engine.adapters[1].paramsValid, 1);
  EXPECT_EQ(engine.highSpeed, 0);
}

TEST_F(DetectionTest, HighSpeedLocalDeviceSetsHighSpeedOnlyWhenSelected) {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01"),
                     SimAdapterAt("eth1", "02:00:00:00:00:02")};
  config.adapters[0].local = SimDeviceAt(kLocalText);
  config.adapters[1].local = SimDeviceAt(kOtherLocalText, SimKind::HighSpeed);
  config.adapters[1].local->firmware = SimFirmware{1, 0, 21, "HS bridge", "rev B"};
  auto network = UseSimulatedNetwork(config);
  EngineState& engine = Engine();

  ASSERT_TRUE(RestartEngine());
  EXPECT_EQ(engine.highSpeed, 0);
  EXPECT_EQ(engine.selectedAdapter, 0);
  EXPECT_EQ(engine.tables[0].localKind, 1);
  EXPECT_EQ(engine.tables[1].localKind, 2);
  EXPECT_EQ(engine.tables[1].localPresent, 1);
  EXPECT_EQ(engine.adapters[1].paramsValid, 1);
  EXPECT_TRUE(SameMac(engine.tables[1].localMac, SimMac(kOtherLocalText)));
  // The identification request went to the High Speed device's own MAC, and only there.
  int identify = 0;
  for (const SimFrameRecord& record : network->ReceivedFrames()) {
    if (record.bytes[kOffsetType] != kEntryIdentify) continue;
    ++identify;
    EXPECT_EQ(record.adapter, "eth1");
    EXPECT_TRUE(SameMac(record.bytes.data(), SimMac(kOtherLocalText)));
  }
  EXPECT_EQ(identify, 1);

  engine.selectedAdapter = 1;
  ASSERT_TRUE(RestartEngine());
  EXPECT_EQ(engine.highSpeed, 1);
  EXPECT_EQ(engine.selectedAdapter, 1);
  EXPECT_STREQ(engine.localVersionText, "Version 1.2");
  EXPECT_STREQ(engine.localInfoText1, "HS bridge");
}

TEST_F(DetectionTest, NothingFoundResetsTheDeviceListAndSavesTheDatabase) {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01")};
  UseSimulatedNetwork(config);
  DeviceTable& table = SelectedTable();
  std::memcpy(table.devices[3].mac, SimMac("00:B0:52:00:00:0A").data(), 6);
  table.devices[3].present = 1;
  table.devices[3].missesLeft = 2;
  table.devices[3].stats.current = 7.5;
  table.presentCount = 1;
  AppendEntry(table.devices[3].mac);  // a database with an entry is saved

  EXPECT_FALSE(RestartEngine());
  EXPECT_EQ(table.devices[3].present, 0);
  EXPECT_EQ(table.devices[3].missesLeft, 0);
  EXPECT_EQ(table.devices[3].stats.current, 0.0);
  EXPECT_EQ(table.presentCount, 0);
  EXPECT_EQ(table.devices[3].mac[5], 0x0A);  // the slot keeps its device
  EXPECT_TRUE(std::filesystem::exists(DatabaseFileName()));
}

TEST_F(DetectionTest, NoAdapterAtAllFindsNothing) {
  UseSimulatedNetwork(SimConfig{});
  AppendEntry(SimMac("00:B0:52:00:00:0A").data());
  EXPECT_FALSE(RestartEngine());
  EXPECT_EQ(Engine().adapterCount, 0);
  EXPECT_TRUE(std::filesystem::exists(DatabaseFileName()));
}

TEST_F(DetectionTest, TablesOfVanishedAdapterPositionsKeepTheirContents) {
  test::ResponderBackend& backend = test::InstallResponderBackend(2);
  DeviceTable& second = Engine().tables[1];
  second.localPresent = 1;
  second.presentCount = 1;
  std::memcpy(second.devices[0].mac, SimMac("00:B0:52:00:00:0A").data(), 6);
  second.devices[0].present = 1;
  second.devices[0].stats.current = 12.5;
  const DeviceTable before = second;
  backend.adapters.pop_back();  // the second adapter is gone at the next enumeration

  EXPECT_FALSE(RestartEngine());
  EXPECT_EQ(Engine().adapterCount, 1);
  EXPECT_EQ(std::memcmp(&second, &before, sizeof before), 0);
}

// Detection on its own (without the restart that clears the flags first): a device that goes
// silent stays present through two missed detections and is forgotten at the third.
TEST_F(DetectionTest, MissCountingForgetsASilentDeviceAtTheThirdMiss) {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01")};
  config.adapters[0].local = SimDeviceAt(kLocalText);
  auto network = UseSimulatedNetwork(config);
  ASSERT_TRUE(OpenAllAdapters());
  LocalAdapter& adapter = Engine().adapters[0];
  adapter.detectMisses =
      3;  // a miss count left from earlier passes does not matter once it answers

  std::vector<bool> results;
  std::vector<int> misses;
  for (int pass = 0; pass < 4; ++pass) {
    results.push_back(DetectLocalDevices());
    misses.push_back(adapter.detectMisses);
    network->SetPlugged(SimMac(kLocalText).data(), false);
  }
  EXPECT_EQ(results, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(misses, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(adapter.localPresent, 0);
  EXPECT_TRUE(SameMac(adapter.localMac, SimMac(kLocalText)));  // the MAC is kept for next time
}

TEST_F(DetectionTest, DrainRepliesRunsForOneHundredMilliseconds) {
  test::ResponderBackend& backend = test::InstallResponderBackend(1);
  const test::Bytes remote = test::Mac("00:B0:52:00:00:0A");
  backend.QueueAfter("eth0", 0, test::MgmtFrame(test::Mac("FF:FF:FF:FF:FF:FF"), remote, 8, 0));
  uint64_t start = clock.NowMs();
  EXPECT_FALSE(DrainReplies());  // the last pass found nothing
  EXPECT_EQ(clock.NowMs() - start, 100u);
  EXPECT_NE(FindRemoteDevice(remote.data()), nullptr);
}

}  // namespace
}  // namespace qs
