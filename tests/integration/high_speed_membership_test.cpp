// The membership operations with a High Speed local device: the local key confirmed by the device,
// remote devices re-keyed with the combined frame.
#include <gtest/gtest.h>

#include <cstring>

#include "membership/membership.h"
#include "tests/integration/membership_fixture.h"

namespace qs::test {
namespace {

// Runs the membership calls against simulated High Speed devices and checks three views of each
// result: the frames on the wire, the network each device ends on, and the messages shown.
// Expected frames are built byte by byte from keys derived from passwords and network names, then
// compared whole, so their order and padding count too. Each test must start the network before
// anything else.
const MacAddress kKitchen = MacOf("00:B0:52:00:00:21");
const MacAddress kGarage = MacOf("00:B0:52:00:00:22");

class HighSpeedMembershipTest : public MembershipFixture {
 protected:
  // A fatal assertion only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test as well.
  void StartHighSpeed(const std::string& selectedNetwork = "HomePlug") {
    ASSERT_NO_FATAL_FAILURE(
        Start({DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB", "HomePlug", SimKind::HighSpeed),
               DeviceConfig(kGarage, "GRGE-5T2X-LL9A-QQ4D", "HomePlug", SimKind::HighSpeed)},
              selectedNetwork, SimKind::HighSpeed));
  }

  // The 36-byte key installation on the local device.
  static Bytes LocalKeyFrame(const NetworkKey& key) {
    // Length 9 covers the 0x01 at offset 17 and the eight key bytes at 18 to 25.
    Bytes frame = Header(kLocalMac, 1, 0x04, 9);
    frame[17] = 0x01;
    std::memcpy(frame.data() + 18, key.data(), 8);
    return frame;
  }

  // The 41-byte combined re-key frame.
  static Bytes RekeyFrame(const NetworkKey& deviceKey, const NetworkKey& networkKey) {
    Bytes frame = Header(kBroadcast, 1, 0x14, 10);
    frame[17] = 0x01;
    frame[18] = 0x00;
    std::memcpy(frame.data() + 19, deviceKey.data(), 8);
    // The second entry starts here. From offset 30 it repeats the local installation's layout:
    // 0x04, length 9, 0x01, then the key at 33 to 40, which gives 41 bytes.
    frame[27] = 0x88;
    frame[28] = 0x7B;
    frame[29] = 1;
    frame[30] = 0x04;
    frame[31] = 9;
    frame[32] = 0x01;
    std::memcpy(frame.data() + 33, networkKey.data(), 8);
    return frame;
  }
};

TEST_F(HighSpeedMembershipTest, LocalKeyInstallationIsConfirmed) {
  ASSERT_NO_FATAL_FAILURE(StartHighSpeed());
  EXPECT_NE(SetLocalNetwork(nullptr, "Quiet Harbour"), 0);
  EXPECT_EQ(Wire(), std::vector<Bytes>{LocalKeyFrame(KeyOf("Quiet Harbour"))});
  EXPECT_TRUE(OnNetwork(kLocalMac, "Quiet Harbour"));
  // The name is masked one asterisk per character, space included: 13 for "Quiet Harbour".
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Local network set to '*************'"});

  // A local device that does not confirm: the command failed.
  notice.messages.clear();
  ASSERT_TRUE(net->SetPlugged(kLocalMac.data(), false));
  EXPECT_EQ(SetLocalNetwork(nullptr, "Other Name"), 0);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Problem Occurred|Unable to complete the command."});
}

TEST_F(HighSpeedMembershipTest, AddByPasswordWithTheCombinedRekeyFrame) {
  ASSERT_NO_FATAL_FAILURE(StartHighSpeed("Rosewood Lane"));
  std::string password = "GRGE-5T2X-LL9A-QQ4D";
  EXPECT_EQ(VerifyOrAddDevice(nullptr, "Garage", password, nullptr), 1);

  const std::vector<Bytes> wire = Wire();
  ASSERT_EQ(wire.size(), 5u);
  // The temporary key is not known beforehand, so it is read from the first frame; the size check
  // above keeps that index valid. The comparison then proves that the device is re-keyed to this
  // same key before it gets the network's.
  const NetworkKey temporary = KeyAt(wire[0], 18);
  const NetworkKey deviceKey = KeyOf("GRGE-5T2X-LL9A-QQ4D");
  const NetworkKey networkKey = KeyOf("Rosewood Lane");
  EXPECT_EQ(wire, (std::vector<Bytes>{LocalKeyFrame(temporary), RekeyFrame(deviceKey, temporary),
                                      LocalKeyFrame(networkKey), RekeyFrame(deviceKey, networkKey),
                                      LocalKeyFrame(networkKey)}));
  EXPECT_NE(temporary, KeyOf("HomePlug"));

  ASSERT_EQ(Database().count, 1);
  // No MAC was passed in, so the stored one shows that the password alone picked out the garage
  // device.
  EXPECT_TRUE(MacEqual(Database().entries[0].mac, kGarage.data()));
  EXPECT_STREQ(Database().entries[0].name, "Garage");
  EXPECT_STREQ(Database().entries[0].network, "Rosewood Lane");
  EXPECT_TRUE(OnNetwork(kGarage, "Rosewood Lane"));
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Rosewood Lane"));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Device was added to your network."});
}

TEST_F(HighSpeedMembershipTest, SetAllDevices) {
  ASSERT_NO_FATAL_FAILURE(StartHighSpeed());
  std::strcpy(SelectedTable().networkName, "Castle Network");
  AddEntry(kKitchen, "Kitchen", "KTCH-3J7Q-PZ2M-W8RB");
  // A key derived from this wrong text does not match the garage device, so it stays on "HomePlug"
  // while the kitchen moves. One such failure is enough for a result of 0.
  AddEntry(kGarage, "Garage", "not the password");
  EXPECT_EQ(SetAllDevices(nullptr, "Castle Network"), 0);
  EXPECT_TRUE(OnNetwork(kKitchen, "Castle Network"));
  EXPECT_TRUE(OnNetwork(kGarage, "HomePlug"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Castle Network"));
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Attention!|Some Devices could not be added to your network."});
}

}  // namespace
}  // namespace qs::test
