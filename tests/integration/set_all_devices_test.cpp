// Set All Devices on a simulated network whose database holds right, wrong and empty passwords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "membership/membership.h"
#include "tests/integration/membership_fixture.h"

namespace qs::test {
namespace {

const MacAddress kKitchen = MacOf("00:B0:52:00:00:11");
const MacAddress kGarage = MacOf("00:B0:52:00:00:12");
const MacAddress kAttic = MacOf("00:B0:52:00:00:13");
const MacAddress kStudy = MacOf("00:B0:52:00:00:14");
const char* const kNetwork = "Castle Network";

// The tests share one house: a local device and four remotes, which start on the "HomePlug"
// network. StartHouse builds it, AddEntry fills the database, SetAllDevices runs, and the results
// are read from the simulated devices, the wire log and the recorded notices.
class SetAllDevicesTest : public MembershipFixture {
 protected:
  // A fatal assertion leaves just the function it is in, so callers wrap this helper in
  // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with a half-built house.
  void StartHouse() {
    ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB"),
                                   DeviceConfig(kGarage, "GRGE-5T2X-LL9A-QQ4D"),
                                   DeviceConfig(kAttic, "ATTC-9K2L-PP3Q-ZX7W"),
                                   DeviceConfig(kStudy, "STDY-4M8N-RR2T-KV6C")}));
    // The Privacy page stores the name before it calls the operation.
    std::strcpy(SelectedTable().networkName, kNetwork);
  }

  // Frames that install a key on one remote device (select 1 to its own MAC).
  int RekeysOf(const MacAddress& mac) const {
    // Byte 15 is the entry type (4 installs a key) and byte 17 the select. Broadcast
    // installations, which the local device receives, don't match the destination and aren't
    // counted.
    int count = 0;
    for (const Bytes& frame : Wire())
      if (frame[15] == 0x04 && frame[17] == 1 && MacEqual(frame.data(), mac.data())) ++count;
    return count;
  }

  static void Sort(std::vector<MacAddress>& macs) { std::sort(macs.begin(), macs.end()); }
};

TEST_F(SetAllDevicesTest, RightPasswordsJoinTheLocalDeviceTheOthersStay) {
  ASSERT_NO_FATAL_FAILURE(StartHouse());
  // The order of these calls fixes the indexes used on the database entries below, from 0 for the
  // local device to 4 for the study.
  AddEntry(kLocalMac, "This computer", "");
  AddEntry(kKitchen, "Kitchen", "KTCH-3J7Q-PZ2M-W8RB");
  AddEntry(kGarage, "Garage", "wrong-password");
  AddEntry(kAttic, "Attic", "");
  AddEntry(kStudy, "Study", "STDY-4M8N-RR2T-KV6C");
  int page = 0;
  const int token = SetScanningEnabled(0);  // the Privacy page pauses scanning around the call

  // The result follows the last attempt, not the whole run: two remotes fail here, yet the value
  // is 1.
  EXPECT_EQ(SetAllDevices(&page, kNetwork), 1);  // the study's attempt came last
  EXPECT_EQ(Engine().scanPaused, 1);             // every pause inside gave back the state it found
  SetScanningEnabled(token);

  EXPECT_TRUE(OnNetwork(kLocalMac, kNetwork));
  // Joining a remote puts that remote's device key into select 0, so the local device must have
  // its own key back there at the end.
  EXPECT_EQ(Device(kLocalMac).select0Key, Device(kLocalMac).deviceKey);
  EXPECT_TRUE(OnNetwork(kKitchen, kNetwork));
  EXPECT_TRUE(OnNetwork(kStudy, kNetwork));
  EXPECT_TRUE(OnNetwork(kGarage, "HomePlug"));
  EXPECT_TRUE(OnNetwork(kAttic, "HomePlug"));
  // Sorting makes the comparison independent of the order of the answers; the expected list is in
  // ascending MAC order.
  std::vector<MacAddress> answered = PollAnswers();
  Sort(answered);
  EXPECT_EQ(answered, (std::vector<MacAddress>{kKitchen, kStudy}));

  const DeviceEntry* entries = Database().entries;
  EXPECT_STREQ(entries[0].network, "HomePlug");  // counted as done, nothing recorded
  EXPECT_STREQ(entries[1].network, kNetwork);
  EXPECT_STREQ(entries[2].network, "HomePlug");
  EXPECT_STREQ(entries[3].network, "HomePlug");
  EXPECT_STREQ(entries[4].network, kNetwork);
  EXPECT_STREQ(entries[2].password, "wrong-password");  // passwords are left as they were

  EXPECT_EQ(RekeysOf(kLocalMac), 0);
  // The attic's empty password costs one installation frame like the others; an entry without a
  // password isn't skipped.
  for (const MacAddress& mac : {kKitchen, kGarage, kAttic, kStudy}) EXPECT_EQ(RekeysOf(mac), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Attention!|Some Devices could not be added to your network."});
  EXPECT_EQ(notice.messages[0].owner, &page);
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Warning);
  EXPECT_EQ(notice.events.front(), "wait");
  EXPECT_EQ(notice.events.back(), "arrow");
}

TEST_F(SetAllDevicesTest, OutcomeMessages) {
  struct Case {
    const char* label;
    std::vector<std::pair<MacAddress, const char*>> entries;
    int result;
    std::vector<std::string> messages;
  };
  const std::string all = "Success|Devices were all added to your network.";
  const std::string none = std::string("Attention!|") + kNoDeviceAddedText;
  // The local device's entry counts as done for the message but doesn't set the result. With a
  // failed kitchen and the local device, one of two is done, so the text says "Some" while the
  // result is 0.
  const std::vector<Case> cases = {
      {"all", {{kKitchen, "KTCH-3J7Q-PZ2M-W8RB"}, {kAttic, "ATTC-9K2L-PP3Q-ZX7W"}}, 1, {all}},
      {"none", {{kKitchen, "KTCH"}, {kAttic, ""}}, 0, {none}},
      {"none but the local device",
       {{kKitchen, ""}, {kLocalMac, ""}},
       0,
       {"Attention!|Some Devices could not be added to your network."}},
      {"a checked-but-absent prefix fails", {{kKitchen, "CHECK KTCH-3J7Q-PZ2M-W8RB"}}, 0, {none}},
      {"only the local device", {{kLocalMac, "whatever"}}, 0, {all}},
      {"empty database", {}, 0, {all}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The house is rebuilt for each case, because keys, entries or notices left from the case
    // before would change the outcome.
    ASSERT_NO_FATAL_FAILURE(StartHouse());
    for (const auto& [mac, password] : c.entries) AddEntry(mac, "Device", password);
    EXPECT_EQ(SetAllDevices(nullptr, kNetwork), c.result);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_TRUE(OnNetwork(kLocalMac, kNetwork));
    for (const auto& [mac, password] : c.entries)
      EXPECT_EQ(RekeysOf(mac), MacEqual(mac.data(), kLocalMac.data()) ? 0 : 1);
  }
}

TEST_F(SetAllDevicesTest, EmptyDatabaseOnlyMovesTheLocalDevice) {
  ASSERT_NO_FATAL_FAILURE(StartHouse());
  const NetworkKey ownKey = Device(kLocalMac).deviceKey;
  // The expected override bytes are taken before the call, since the installation may change the
  // engine's mirror. The select-0 frame sets bit 0 of the second byte, which makes its override
  // temporary; the select-1 frame leaves that byte as it was.
  const uint8_t b23 = Engine().paramBlock[23] | 0x40;
  const uint8_t b24 = Engine().paramBlock[24];
  // No remote is attempted, so the result is 0 although the message reports success.
  EXPECT_EQ(SetAllDevices(nullptr, kNetwork), 0);
  EXPECT_EQ(Wire(),
            (std::vector<Bytes>{
                InstallFrame(kBroadcast, 0, ownKey, {b23, static_cast<uint8_t>(b24 | 1), 1}),
                InstallFrame(kBroadcast, 1, KeyOf(kNetwork), {b23, b24, 1}), ParamReadFrame()}));
  EXPECT_TRUE(PollAnswers().empty());
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Success|Devices were all added to your network."});
}

TEST_F(SetAllDevicesTest, InvalidNameSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartHouse());
  AddEntry(kKitchen, "Kitchen", "KTCH-3J7Q-PZ2M-W8RB");
  int page = 0;
  // "abc" is one character short of the minimum. The other name has 12 characters, a valid length,
  // so it must be refused for its non-ASCII byte.
  for (const char* name : {"abc", "Caf\xE9 Network"}) {
    // Without this the checks below would still see the notice of the first name.
    notice.messages.clear();
    EXPECT_EQ(SetAllDevices(&page, name), 0);
    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Invalid Entry|The Network Name Entered is Invalid.\nPlease "
                                       "Enter a Network Name between 4 and 24 characters"});
    EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Error);
  }
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
}

}  // namespace
}  // namespace qs::test
