// The membership operations and a long monitor on a faulty powerline, in virtual time: lost
// replies, slow replies, a device unplugged while Set All Devices runs. Whatever happens, the
// messages and the database say what really happened, and no device ends on a network the user
// did not ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "engine/scan_cycle.h"
#include "membership/membership.h"
#include "platform/timer.h"
#include "store/database_file.h"
#include "tests/integration/membership_fixture.h"

namespace qs::test {
namespace {

struct House {
  MacAddress mac;
  const char* password;
};
const House kHouse[] = {{MacOf("00:B0:52:00:00:11"), "KTCH-3J7Q-PZ2M-W8RB"},
                        {MacOf("00:B0:52:00:00:12"), "GRGE-5T2X-LL9A-QQ4D"},
                        {MacOf("00:B0:52:00:00:13"), "ATTC-9K2L-PP3Q-ZX7W"},
                        {MacOf("00:B0:52:00:00:14"), "STDY-4M8N-RR2T-KV6C"},
                        {MacOf("00:B0:52:00:00:15"), "CLLR-8B3V-NN5E-YU2H"}};
const char* const kAsked = "Castle Network";
const std::string kAll = "Success|Devices were all added to your network.";
const std::string kSome = "Attention!|Some Devices could not be added to your network.";
const std::string kNone = std::string("Attention!|") + kNoDeviceAddedText;

// Unplugs one device as the first frame addressed to another one goes out.
class UnplugDuringRun : public SimBackend {
 public:
  UnplugDuringRun(std::shared_ptr<SimNetwork> network, MacAddress trigger, MacAddress victim)
      : SimBackend(std::move(network)), trigger_(trigger), victim_(victim) {}
  bool Send(int handle, const uint8_t* frame, size_t length) override {
    if (!fired_ && MacEqual(frame, trigger_.data())) {
      fired_ = true;
      Network().SetPlugged(victim_.data(), false);
    }
    return SimBackend::Send(handle, frame, length);
  }

 private:
  MacAddress trigger_, victim_;
  bool fired_ = false;
};

class FaultRunsTest : public MembershipFixture {
 protected:
  // The house on the public network, every device in the database with its password, and every
  // reply (the local device's included) lost with `loss` and late by `latencyMs`.
  void StartHouse(double loss, int latencyMs, bool entries = true) {
    std::vector<SimDeviceConfig> remotes;
    for (const House& device : kHouse) remotes.push_back(DeviceConfig(device.mac, device.password));
    ASSERT_NO_FATAL_FAILURE(Start(remotes));
    for (SimDevice& device : net->Devices()) {
      device.config.loss = loss;
      device.config.latencyMs = latencyMs;
    }
    if (entries)
      for (const House& device : kHouse) AddEntry(device.mac, "Device", device.password);
    std::strcpy(SelectedTable().networkName, kAsked);
  }

  // Each device is where it was or where the user asked; an entry that names the asked network
  // stands for a device really on it; the message counts the entries that do.
  void ExpectTruthfulOutcome() {
    int joined = 0;
    for (int i = 0; i < Database().count; ++i) {
      const DeviceEntry& entry = Database().entries[i];
      const MacAddress mac = MacAt(entry.mac);
      SCOPED_TRACE(i);
      EXPECT_TRUE(OnNetwork(mac, "HomePlug") || OnNetwork(mac, kAsked));
      if (std::strcmp(entry.network, kAsked) == 0) {
        EXPECT_TRUE(OnNetwork(mac, kAsked));
        ++joined;
      } else {
        EXPECT_STREQ(entry.network, "HomePlug");
      }
    }
    const std::string& expected = joined == Database().count ? kAll : joined > 0 ? kSome : kNone;
    EXPECT_EQ(Messages(), std::vector<std::string>{expected});
    EXPECT_TRUE(OnNetwork(kLocalMac, kAsked));
  }
};

TEST_F(FaultRunsTest, SetAllDevicesTellsTheTruthOnAFaultyLine) {
  struct Case {
    const char* label;
    double loss;
    int latencyMs;
  };
  const Case cases[] = {
      {"30 % of the replies lost", 0.3, 1}, {"slow replies", 0.0, 150},
      {"lossy and slow", 0.3, 150},         {"most replies lost", 0.7, 1},
      {"nearly every reply lost", 0.85, 1}, {"replies later than any wait", 0.0, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(StartHouse(c.loss, c.latencyMs));
    SetAllDevices(nullptr, kAsked);
    ExpectTruthfulOutcome();
  }
}

TEST_F(FaultRunsTest, ADeviceUnpluggedDuringSetAllDevicesStaysWhereItWas) {
  struct Case {
    const char* label;
    int trigger;  // the device whose first frame unplugs the victim
    int victim;
  };
  const Case cases[] = {{"a later device", 1, 2}, {"the device being moved", 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(StartHouse(0.0, 1));
    SetAdapterBackend(
        std::make_unique<UnplugDuringRun>(net, kHouse[c.trigger].mac, kHouse[c.victim].mac));
    ASSERT_TRUE(OpenAllAdapters());

    SetAllDevices(nullptr, kAsked);
    ExpectTruthfulOutcome();
    EXPECT_EQ(Messages(), std::vector<std::string>{kSome});
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(OnNetwork(kHouse[i].mac, i == c.victim ? "HomePlug" : kAsked)) << i;
    const Bytes before = ReadFile(DatabaseFileName());  // saved before the outcome was told
    ASSERT_FALSE(before.empty());

    // A later save fails half way: the file stays as it was, then a save succeeds.
    notice.messages.clear();
    SetDatabaseWriter([](int fd, const void* data, size_t size) -> ssize_t {
      if (size < 2) {
        errno = EIO;
        return -1;
      }
      return ::write(fd, data, size / 2);
    });
    SaveDatabase();
    SetDatabaseWriter(nullptr);
    EXPECT_EQ(ReadFile(DatabaseFileName()), before);
    EXPECT_EQ(notice.messages.size(), 1u);
    SaveDatabase();
    ResetDatabaseState();
    LoadDatabase();
    ASSERT_EQ(Database().count, 5);
    for (int i = 0; i < 5; ++i)
      EXPECT_STREQ(Database().entries[i].network, i == c.victim ? "HomePlug" : kAsked) << i;
  }
}

TEST_F(FaultRunsTest, EveryDeviceGoneSaysNoneWasAdded) {
  ASSERT_NO_FATAL_FAILURE(StartHouse(0.0, 1));
  for (const House& device : kHouse) net->SetPlugged(device.mac.data(), false);
  EXPECT_EQ(SetAllDevices(nullptr, kAsked), 0);
  ExpectTruthfulOutcome();
  EXPECT_EQ(Messages(), std::vector<std::string>{kNone});
}

// 30 % loss: the retries get through; 80 %: the operations fail, and must clean up after
// themselves.
TEST_F(FaultRunsTest, VerifyAndAddOnALossyLineLeaveNoDeviceOnATemporaryNetwork) {
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(StartHouse(round < 4 ? 0.3 : 0.8, 20, false));
    const House& device = kHouse[round % 4];
    std::string password = device.password;
    const bool adding = round % 2 == 0;
    const int result = VerifyOrAddDevice(nullptr, adding ? "Garden" : nullptr, password,
                                         adding ? nullptr : device.mac.data());
    // Whatever the answers did, the device is on its old network or on the user's.
    for (const House& other : kHouse)
      EXPECT_TRUE(OnNetwork(other.mac, "HomePlug") || OnNetwork(other.mac, kAsked));
    ASSERT_EQ(notice.messages.size(), 1u);
    if (result == 1) {
      EXPECT_EQ(notice.messages[0].caption, "Success");
      EXPECT_TRUE(OnNetwork(device.mac, kAsked));
      ASSERT_EQ(Database().count, 1);
      EXPECT_TRUE(MacEqual(Database().entries[0].mac, device.mac.data()));
      EXPECT_STREQ(Database().entries[0].network, kAsked);
    } else {
      EXPECT_EQ(notice.messages[0].caption, "Attention!");
      EXPECT_EQ(Database().count, 0);
    }
    EXPECT_TRUE(OnNetwork(kLocalMac, kAsked));
  }
}

TEST_F(FaultRunsTest, AnHourOfMonitoringOnALossySlowLineMovesNobody) {
  ASSERT_NO_FATAL_FAILURE(StartHouse(0.3, 40));
  std::strcpy(SelectedTable().networkName, "HomePlug");
  std::vector<NetworkKey> keys;
  for (const SimDevice& device : net->Devices()) keys.push_back(device.networkKey);
  net->SetLogLimit(1000);
  int cycles = 0;
  ASSERT_TRUE(StartMonitoring(
      30, 3, [&](int phase) { cycles += phase == kPhaseEndOfCycle ? 1 : 0; }, 1));
  const uint64_t end = clock.NowMs() + 3600 * 1000;
  DefaultTickLoop().RunUntil([&] {
    const DeviceTable& table = SelectedTable();
    for (int i = 0; i < kRemoteSlots; ++i) {
      const uint8_t* mac = table.devices[i].mac;
      if (!MacIsSet(mac)) continue;
      const bool known = std::any_of(std::begin(kHouse), std::end(kHouse),
                                     [&](const House& h) { return MacEqual(h.mac.data(), mac); });
      EXPECT_TRUE(known) << "slot " << i;
      for (int j = 0; j < i; ++j) EXPECT_FALSE(MacEqual(table.devices[j].mac, mac));
    }
    return clock.NowMs() >= end || ::testing::Test::HasFailure();
  });
  StopMonitoring();
  // About one cycle in ten seconds went through despite the faults.
  EXPECT_GT(cycles, 300);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(net->Devices()[i].networkKey, keys[i]) << i;

  // What the hour left is saved whole and reads back the same.
  notice.messages.clear();
  SaveDatabase();
  const std::vector<DeviceTable> tables(Engine().tables, Engine().tables + kMaxAdapters);
  ResetDatabaseState();
  std::memset(Engine().tables, 0, sizeof Engine().tables);
  LoadDatabase();
  EXPECT_TRUE(notice.messages.empty());
  EXPECT_EQ(std::memcmp(tables.data(), Engine().tables, sizeof Engine().tables), 0);
}

}  // namespace
}  // namespace qs::test
