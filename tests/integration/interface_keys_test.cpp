// Device tables and local-device state stay with their interface when positions in the adapter
// list change: a carrier lost and found again, a restart of the program in between, a new
// interface when every table belongs to another one. Against the simulated network.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/detection.h"
#include "engine/model/device_model.h"
#include "sim/sim_link.h"
#include "store/device_database.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using test::SimAdapterAt;
using test::SimDeviceAt;
using test::SimMac;

const MacAddress kUpstairsNic = SimMac("02:00:00:00:00:01");
const MacAddress kDownstairsNic = SimMac("02:00:00:00:00:02");
const MacAddress kUpstairsLocal = SimMac("00:B0:52:00:00:01");
const MacAddress kDownstairsLocal = SimMac("00:B0:52:00:00:02");
const MacAddress kHeardUpstairs = SimMac("00:B0:52:00:00:0A");

bool SameMac(const uint8_t* a, const MacAddress& b) {
  return std::memcmp(a, b.data(), 6) == 0;
}

class InterfaceKeysTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    ResetDatabase();
  }

  // Table `position` is the named interface's: its NIC, its local device, its network name.
  static void ExpectTableOf(int position, const MacAddress& nic, const MacAddress& local,
                            const char* network) {
    const EngineState& engine = Engine();
    SCOPED_TRACE("position " + std::to_string(position));
    EXPECT_TRUE(SameMac(engine.tables[position].nicMac, nic));
    EXPECT_TRUE(SameMac(engine.tables[position].localMac, local));
    EXPECT_STREQ(engine.tables[position].networkName, network);
    EXPECT_TRUE(SameMac(engine.adapters[position].localMac, local));
  }
};

TEST_F(InterfaceKeysTest, ATableFollowsItsInterfaceAcrossCarrierLossAndRestart) {
  SimConfig config;
  config.adapters = {SimAdapterAt("eth0", "02:00:00:00:00:01"),
                     SimAdapterAt("eth1", "02:00:00:00:00:02")};
  config.adapters[0].local = SimDeviceAt("00:B0:52:00:00:01");
  config.adapters[1].local = SimDeviceAt("00:B0:52:00:00:02");
  auto network = UseSimulatedNetwork(config);
  EngineState& engine = Engine();
  ASSERT_TRUE(RestartEngine());
  std::snprintf(engine.tables[0].networkName, 26, "%s", "Upstairs");
  std::snprintf(engine.tables[1].networkName, 26, "%s", "Downstairs");
  CopyMac(engine.tables[0].devices[0].mac, kHeardUpstairs);
  engine.tables[0].devices[0].misses = 4;
  engine.selectedAdapter = 1;

  // eth0's cable is pulled: eth1 becomes position 0 and brings its own table and local device.
  network->Adapter(0).present = false;
  ASSERT_TRUE(RestartEngine());
  ASSERT_EQ(engine.adapterCount, 1);
  EXPECT_STREQ(engine.adapters[0].name, "eth1");
  ExpectTableOf(0, kDownstairsNic, kDownstairsLocal, "Downstairs");
  EXPECT_FALSE(MacIsSet(engine.tables[0].devices[0].mac));
  EXPECT_EQ(engine.selectedAdapter, 0);  // still eth1
  // eth0's table waits behind it, history included.
  EXPECT_TRUE(SameMac(engine.tables[1].nicMac, kUpstairsNic));
  EXPECT_STREQ(engine.tables[1].networkName, "Upstairs");
  EXPECT_TRUE(SameMac(engine.tables[1].devices[0].mac, kHeardUpstairs));
  EXPECT_EQ(engine.tables[1].devices[0].misses, 4);

  // The program ends and starts again while eth0 is still unplugged; then the cable is back.
  AppendEntry(kHeardUpstairs.data());
  SaveDatabase();
  ResetEngineState();
  ResetDatabaseState();
  LoadDatabase();
  ASSERT_TRUE(RestartEngine());
  ExpectTableOf(0, kDownstairsNic, kDownstairsLocal, "Downstairs");
  network->Adapter(0).present = true;
  ASSERT_TRUE(RestartEngine());
  ASSERT_EQ(engine.adapterCount, 2);
  ExpectTableOf(0, kUpstairsNic, kUpstairsLocal, "Upstairs");
  ExpectTableOf(1, kDownstairsNic, kDownstairsLocal, "Downstairs");
  EXPECT_TRUE(SameMac(engine.tables[0].devices[0].mac, kHeardUpstairs));
  EXPECT_FALSE(MacIsSet(engine.tables[1].devices[0].mac));
  EXPECT_EQ(engine.selectedAdapter, 1);
}

TEST_F(InterfaceKeysTest, ANewInterfaceGetsAnEmptyTableAndTheOthersKeepTheirs) {
  EngineState& engine = Engine();
  // Every table belongs to an interface that is not there now.
  for (int i = 0; i < kMaxAdapters; ++i) {
    DeviceTable& table = engine.tables[i];
    const uint8_t nic[6] = {0x02, 0x00, 0x00, 0x00, 0x01, static_cast<uint8_t>(i)};
    std::memcpy(table.nicMac, nic, 6);
    std::snprintf(table.networkName, sizeof table.networkName, "Net%d", i);
    CopyMac(table.devices[0].mac, kHeardUpstairs);
  }
  SimConfig config;
  config.adapters = {SimAdapterAt("usb0", "02:00:00:00:00:01")};
  config.adapters[0].local = SimDeviceAt("00:B0:52:00:00:01");
  UseSimulatedNetwork(config);
  ASSERT_TRUE(RestartEngine());
  ExpectTableOf(0, kUpstairsNic, kUpstairsLocal, "HomePlug");
  EXPECT_FALSE(MacIsSet(engine.tables[0].devices[0].mac));
  // Seven of the eight kept, each whole, in their order; the eighth made room.
  for (int i = 1; i < kMaxAdapters; ++i) {
    EXPECT_EQ(engine.tables[i].nicMac[5], i - 1);
    EXPECT_EQ(engine.tables[i].networkName, "Net" + std::to_string(i - 1));
    EXPECT_TRUE(SameMac(engine.tables[i].devices[0].mac, kHeardUpstairs));
  }
}

}  // namespace
}  // namespace qs
