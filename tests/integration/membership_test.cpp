// Verifying device passwords and adding devices by password, on a simulated network with a
// HomePlug 1.0 local device.
#include "membership/membership.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "membership/temporary_key.h"
#include "tests/integration/membership_fixture.h"

namespace qs::test {
namespace {

const MacAddress kKitchen = MacOf("00:B0:52:00:00:11");
const MacAddress kGarage = MacOf("00:B0:52:00:00:12");
const MacAddress kAttic = MacOf("00:B0:52:00:00:13");

class MembershipTest : public MembershipFixture {};

// Counts the select-0 installations on the local device that carried the device key of `password`.
int DeviceKeyAttempts(const std::vector<Bytes>& wire, const char* password) {
  // The whole key is compared, so each spelling of a password is counted apart: "k7tc3jqp9zmw" and
  // "K7TC3JQP9ZMW" give different keys. The type and select bytes are tested first, so a key is
  // read only from installation frames. The destination is not looked at.
  const NetworkKey key = KeyOf(password);
  int count = 0;
  for (const Bytes& frame : wire)
    if (frame[15] == 0x04 && frame[17] == 0 && KeyAt(frame, 18) == key) ++count;
  return count;
}

TEST_F(MembershipTest, RightPasswordAtFirstAttemptSendsExactlyTheseRequests) {
  // A fatal assertion inside Start leaves only Start itself, so the wrapper is needed to stop the
  // test before it uses a network that was not set up.
  ASSERT_NO_FATAL_FAILURE(Start(
      {DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB"), DeviceConfig(kGarage, "GRGE-5T2X-LL9A-QQ4D")},
      "Rosewood Lane"));
  // Both devices were put on the selected network earlier (through an older local device).
  Device(kKitchen).networkKey = KeyOf("Rosewood Lane");
  Device(kGarage).networkKey = KeyOf("Rosewood Lane");
  // The entry begins with an empty password, so the one found in it at the end must have been
  // stored by the call.
  AddEntry(kKitchen, "Kitchen", "");
  const NetworkKey ownKey = Device(kLocalMac).deviceKey;
  // The restoring step is expected to send this key back into slot 0, so the engine's copy of the
  // block must match the device's own key before the call.
  ASSERT_EQ(std::memcmp(ParamBlockKey(), ownKey.data(), 8), 0);
  uint8_t block[50];
  // Copied before the call, so the expected frames rest on the starting values and not on what the
  // call leaves in the engine. The address of the copy also serves as the message owner, where
  // only its identity counts.
  std::memcpy(block, Engine().paramBlock, 50);

  std::string password = "KTCH-3J7Q-PZ2M-W8RB";
  // The temporary key is seeded with the clock's seconds, and the call may cross a tick. With 100
  // before and 101 after, the key made from either seed is accepted.
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(VerifyOrAddDevice(&block, nullptr, password, kKitchen.data()), 1);
  const std::time_t after = std::time(nullptr);

  const std::vector<Bytes> wire = Wire();
  // Fatal because the frames are indexed below. The steps add up as 2 for the temporary key, 3 to
  // reach the device, 5 for the network key and 3 to restore the local device.
  ASSERT_EQ(wire.size(), 13u);
  // The expected frames are built from this captured key, so they would agree with whatever key
  // was sent. The checks on the next lines are what tie it to the clock and rule out the public
  // network's key.
  const NetworkKey temporary = KeyAt(wire[0], 18);
  EXPECT_NE(temporary, KeyOf("HomePlug"));
  NetworkKey made{};
  NetworkKey madeAfter{};
  MakeTemporaryKeyFromSeed(static_cast<unsigned>(before), made.data());
  MakeTemporaryKeyFromSeed(static_cast<unsigned>(after), madeAfter.data());
  EXPECT_TRUE(temporary == made || temporary == madeAfter);

  const NetworkKey deviceKey = KeyOf("KTCH-3J7Q-PZ2M-W8RB");
  const NetworkKey networkKey = KeyOf("Rosewood Lane");
  // The bit is ORed in, so the expectation holds whether or not the block already had it: 0x00
  // becomes 0x40 and 0x41 stays 0x41.
  const uint8_t b23 = block[23] | 0x40;  // after the first installation that is not temporary
  const uint8_t b24 = block[24];
  // Order matters throughout this list. Select-0 frames and local overrides carry byte 24 with its
  // lowest bit set, the broadcast select-1 frames carry it as it was. The last byte is 0 when a
  // remote device's key goes into slot 0 and 1 when the local device's own key returns there. The
  // casts are needed because b24 | 1 is an int, which braces do not narrow.
  const std::vector<Bytes> expected = {
      // The local device on the temporary key, verified by reading its block back.
      InstallFrame(kBroadcast, 1, temporary, {b23, b24, 1}),
      ParamReadFrame(),
      // The device key under select 0, the temporary key to the device, the local override.
      InstallFrame(kBroadcast, 0, deviceKey, {b23, static_cast<uint8_t>(b24 | 1), 0}),
      InstallFrame(kKitchen, 1, temporary, {}),
      LocalOverrideFrame({b23, static_cast<uint8_t>(b24 | 1), 1}),
      // The device confirmed: the same with the network key.
      InstallFrame(kBroadcast, 1, networkKey, {b23, b24, 1}),
      ParamReadFrame(),
      InstallFrame(kBroadcast, 0, deviceKey, {b23, static_cast<uint8_t>(b24 | 1), 0}),
      InstallFrame(kKitchen, 1, networkKey, {}),
      LocalOverrideFrame({b23, static_cast<uint8_t>(b24 | 1), 1}),
      // The local device's own key back in slot 0, and the network key.
      InstallFrame(kBroadcast, 0, ownKey, {b23, static_cast<uint8_t>(b24 | 1), 1}),
      InstallFrame(kBroadcast, 1, networkKey, {b23, b24, 1}),
      ParamReadFrame(),
  };
  // Not fatal, so one run reports each frame that differs, with its index.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(wire[i], expected[i]) << "frame " << i;

  EXPECT_TRUE(OnNetwork(kKitchen, "Rosewood Lane"));
  // The garage device was sent nothing under its own device key, so neither the temporary key nor
  // the rekeying may have moved it.
  EXPECT_TRUE(OnNetwork(kGarage, "Rosewood Lane"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Rosewood Lane"));
  // Slot 0 held the kitchen's key during the exchange; this shows that the last three frames took
  // effect on the device and were not merely sent.
  EXPECT_EQ(Device(kLocalMac).select0Key, ownKey);

  // Still one entry: verifying a known MAC updates its entry and appends none. Fatal because entry
  // 0 is read next.
  ASSERT_EQ(Database().count, 1);
  const DeviceEntry& entry = Database().entries[0];
  EXPECT_STREQ(entry.name, "Kitchen");
  EXPECT_STREQ(entry.password, "KTCH-3J7Q-PZ2M-W8RB");
  EXPECT_STREQ(entry.network, "Rosewood Lane");
  EXPECT_EQ(entry.verified, 1);
  EXPECT_EQ(password, "KTCH-3J7Q-PZ2M-W8RB");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Password Verified as correct."});
  EXPECT_EQ(notice.messages[0].owner, &block);
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Information);
  // The wait pointer comes before all other events and the arrow after them, so the pointer is
  // restored only once the message box has been shown.
  EXPECT_EQ(notice.events.front(), "wait");
  EXPECT_EQ(notice.events.back(), "arrow");
  EXPECT_EQ(Engine().scanPaused, 0);  // the gate is back where it was
}

TEST_F(MembershipTest, LowerCasePasswordThatWorksInUpperCaseIsStoredAndHandedBack) {
  ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "K7TC3JQP9ZMW")}, "Rosewood Lane"));
  AddEntry(kKitchen, "Kitchen", "k7tc3jqp9zmw");
  int window = 0;
  SetProgressWindow(&window);
  AdvanceProgress(0);

  std::string password = "k7tc3jqp9zmw";
  // The password is passed by reference because the spelling that worked is written back to the
  // caller, here in upper case.
  EXPECT_EQ(VerifyOrAddDevice(&window, nullptr, password, kKitchen.data()), 1);
  EXPECT_EQ(password, "K7TC3JQP9ZMW");
  EXPECT_STREQ(Database().entries[0].password, "K7TC3JQP9ZMW");
  EXPECT_EQ(Database().count, 1);
  EXPECT_TRUE(OnNetwork(kKitchen, "Rosewood Lane"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Rosewood Lane"));
  const std::vector<Bytes> wire = Wire();
  EXPECT_EQ(DeviceKeyAttempts(wire, "k7tc3jqp9zmw"), 2);    // the attempt and its undo
  EXPECT_EQ(DeviceKeyAttempts(wire, "K7TC3JQP9ZMW"), 2);    // the variant, then the real network
  EXPECT_EQ(DeviceKeyAttempts(wire, "K7TC-3JQP-9ZMW"), 0);  // dashes are not needed any more

  // Keeps only the progress texts, leaving out pointer and box events. The prefix "progress:" has
  // 9 characters, so "progress:Working..." becomes "Working...".
  std::vector<std::string> progress;
  for (const std::string& event : notice.events)
    if (event.rfind("progress:", 0) == 0) progress.push_back(event.substr(9));
  EXPECT_EQ(progress, (std::vector<std::string>{"Please be patient, this may take some time.",
                                                "Working...", "Proceeding..", "Completing..."}));
}

TEST_F(MembershipTest, SixteenCharacterPasswordThatWorksOnlyWithDashes) {
  ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "RGQX-LTHF-QPHR-NIDX")}));
  AddEntry(kKitchen, "Kitchen", "");

  // Sixteen characters become nineteen, with a dash after each of the first three groups of four.
  std::string password = "RGQXLTHFQPHRNIDX";
  EXPECT_EQ(VerifyOrAddDevice(nullptr, nullptr, password, kKitchen.data()), 1);
  EXPECT_EQ(password, "RGQX-LTHF-QPHR-NIDX");
  EXPECT_STREQ(Database().entries[0].password, "RGQX-LTHF-QPHR-NIDX");
  const std::vector<Bytes> wire = Wire();
  // The upper-case variant equals the typed text, so it is not sent again.
  EXPECT_EQ(DeviceKeyAttempts(wire, "RGQXLTHFQPHRNIDX"), 2);
  // The first of the two is the successful attempt under the temporary key, the second moves the
  // device to the real network.
  EXPECT_EQ(DeviceKeyAttempts(wire, "RGQX-LTHF-QPHR-NIDX"), 2);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Password Verified as correct."});
}

TEST_F(MembershipTest, WrongPasswordTypedInItsFinalFormIsSentOnce) {
  ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "RGQX-LTHF-QPHR-NIDX")}));
  AddEntry(kKitchen, "Kitchen", "");

  // Upper case and dashes change nothing in this text, so every variant equals it and no second
  // attempt may follow.
  std::string password = "WXYZ-WXYZ-WXYZ-WXYZ";
  EXPECT_EQ(VerifyOrAddDevice(nullptr, nullptr, password, kKitchen.data()), 0);
  EXPECT_EQ(password, "WXYZ-WXYZ-WXYZ-WXYZ");
  const std::vector<Bytes> wire = Wire();
  // Counts only frames addressed to the kitchen device. Installations on the local device go to
  // the broadcast address and would otherwise inflate the number.
  int installsOnDevice = 0;
  for (const Bytes& frame : wire)
    if (frame[15] == 0x04 && MacEqual(frame.data(), kKitchen.data())) ++installsOnDevice;
  EXPECT_EQ(installsOnDevice, 2);  // one attempt and its undo
  EXPECT_EQ(Messages(), std::vector<std::string>{"Attention!|The Device Password Entered is "
                                                 "Invalid.\nPlease check it and try again."});
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Warning);
  // A password that failed is not written to the entry, which keeps its empty text and its
  // unverified mark.
  EXPECT_STREQ(Database().entries[0].password, "");
  EXPECT_EQ(Database().entries[0].verified, 0);
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
  // The local device was on the temporary key during the attempt, so being back on the public
  // network shows that the undo reached it too.
  EXPECT_TRUE(OnNetwork(kLocalMac, "HomePlug"));
}

TEST_F(MembershipTest, DashedVariantLongerThanAPasswordIsNotTried) {
  ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "RGQX-LTHF-QPHR-NIDX")}));
  // The typed text and its upper-case form are both tried, so 22 characters still fit while 25 do
  // not.
  std::string password = "abcdefghijklmnopqrstuv";  // 22 characters: 25 with dashes
  EXPECT_EQ(VerifyOrAddDevice(nullptr, nullptr, password, kKitchen.data()), 0);
  const std::vector<Bytes> wire = Wire();
  EXPECT_EQ(DeviceKeyAttempts(wire, "abcdefghijklmnopqrstuv"), 2);
  EXPECT_EQ(DeviceKeyAttempts(wire, "ABCDEFGHIJKLMNOPQRSTUV"), 2);
  // Counts slot 0 installations whatever key they carry, so a dashed variant sent in a shortened
  // form would be noticed too: a third attempt with its undo would make 7 instead of 5.
  int deviceKeyInstalls = 0;
  for (const Bytes& frame : wire)
    if (frame[15] == 0x04 && frame[17] == 0 && MacEqual(frame.data(), kBroadcast.data()))
      ++deviceKeyInstalls;
  EXPECT_EQ(deviceKeyInstalls, 5);  // two attempts with their undos, and the own key back
  EXPECT_EQ(Database().count, 0);
}

TEST_F(MembershipTest, AddModeTakesTheFirstOtherDeviceThatAnswers) {
  ASSERT_NO_FATAL_FAILURE(Start(
      {DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB"), DeviceConfig(kGarage, "GRGE-5T2X-LL9A-QQ4D"),
       DeviceConfig(kAttic, "ATTC-9K2L-PP3Q-ZX7W", "Elsewhere")},
      "Rosewood Lane"));
  // The kitchen device is already in the list, so the added one must land in the second entry.
  AddEntry(kKitchen, "Kitchen", "");

  std::string password = "grge-5t2x-ll9a-qq4d";
  // The stored name is cut to 31 characters, ending in "workb", which leaves room for a terminator
  // in 32 bytes.
  const char* name = "Garage adapter behind the workbench";  // 35 characters
  // A null MAC selects adding: the address is not known beforehand and is taken from the device
  // that answers.
  EXPECT_EQ(VerifyOrAddDevice(nullptr, name, password, nullptr), 1);
  ASSERT_EQ(Database().count, 2);
  const DeviceEntry& entry = Database().entries[1];
  EXPECT_TRUE(MacEqual(entry.mac, kGarage.data()));
  EXPECT_STREQ(entry.name, "Garage adapter behind the workb");
  EXPECT_STREQ(entry.password, "GRGE-5T2X-LL9A-QQ4D");
  EXPECT_STREQ(entry.network, "Rosewood Lane");
  EXPECT_EQ(entry.verified, 1);
  EXPECT_EQ(password, "GRGE-5T2X-LL9A-QQ4D");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Device was added to your network."});

  EXPECT_TRUE(OnNetwork(kGarage, "Rosewood Lane"));
  // The kitchen device stays behind on the public network, because the broadcast keys were sent
  // under the garage's device key and not its own.
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
  EXPECT_TRUE(OnNetwork(kAttic, "Elsewhere"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Rosewood Lane"));
  EXPECT_EQ(PollAnswers(), std::vector<MacAddress>{kGarage});
  // While looking for the device the network key went to the broadcast address.
  bool broadcastRekey = false;
  // Installations on the local device also go to the broadcast address under select 1, so byte 14
  // is the condition left to tell a remote rekey from them.
  for (const Bytes& frame : Wire())
    if (frame[15] == 0x04 && frame[17] == 1 && frame[14] == 1 &&
        MacEqual(frame.data(), kBroadcast.data()))
      broadcastRekey = true;
  EXPECT_TRUE(broadcastRekey);
}

TEST_F(MembershipTest, WrongPasswordInAddModeLeavesNoDeviceOnAnotherNetwork) {
  // The garage device takes every key it is sent but none of its answers arrive, so each attempt
  // looks failed while the device did move: the undo must bring it back.
  SimDeviceConfig garage = DeviceConfig(kGarage, "GRGE-5T2X-LL9A-QQ4D", "Rosewood Lane");
  garage.loss = 1.0;
  ASSERT_NO_FATAL_FAILURE(Start(
      {DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB", "Rosewood Lane"), garage}, "Rosewood Lane"));

  std::string password = "GRGE-5T2X-LL9A-QQ4D";
  EXPECT_EQ(VerifyOrAddDevice(nullptr, "Garage", password, nullptr), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Attention!|A Device With The Entered Password Was Not Detected. "
                            "\nPlease Check The Password and Check Your Device Connection."});
  EXPECT_EQ(Database().count, 0);
  EXPECT_TRUE(OnNetwork(kGarage, "Rosewood Lane"));
  EXPECT_TRUE(OnNetwork(kKitchen, "Rosewood Lane"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Rosewood Lane"));
  // The attempts overwrite slot 0 of the local device, so its own key has to return there after a
  // failure just as after a success.
  EXPECT_EQ(Device(kLocalMac).select0Key, Device(kLocalMac).deviceKey);
  // The garage device is missing here although it is on the network, since its answers are lost.
  // OnNetwork therefore has to look at the simulated device's state and not at what it answers.
  EXPECT_EQ(PollAnswers(), std::vector<MacAddress>{kKitchen});
}

TEST_F(MembershipTest, DetectAndVerifyDevice) {
  ASSERT_NO_FATAL_FAILURE(Start(
      {DeviceConfig(kKitchen, "K7TC3JQP9ZMW"), DeviceConfig(kGarage, "GRGE-5T2X-LL9A-QQ4D")}));
  AddEntry(kKitchen, "Kitchen", "");
  AddEntry(kGarage, "Garage", "");

  DeviceCredentials credentials{};
  SetCredentialsPassword(credentials, "k7tc3jqp9zmw");
  std::memcpy(credentials.mac, kKitchen.data(), 6);
  EXPECT_EQ(DetectAndVerifyDevice(nullptr, credentials), 1);
  EXPECT_STREQ(credentials.password, "K7TC3JQP9ZMW");
  // The device is polled before any key is installed, so an absent one is noticed while nothing
  // has changed yet.
  EXPECT_EQ(Wire().front(), PollFrame(kKitchen));

  // Cleared so that the count below covers the second call alone.
  notice.messages.clear();
  SetCredentialsPassword(credentials, "wrong password");
  std::memcpy(credentials.mac, kGarage.data(), 6);
  EXPECT_EQ(DetectAndVerifyDevice(nullptr, credentials), 0);
  EXPECT_STREQ(credentials.password, "wrong password");  // nothing worked: as typed
  EXPECT_EQ(notice.messages.size(), 1u);
  EXPECT_TRUE(OnNetwork(kGarage, "HomePlug"));
}

TEST_F(MembershipTest, UnpluggedDeviceIsProbedFiveTimesAndNothingChanges) {
  ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB")}, "Rosewood Lane"));
  ASSERT_TRUE(net->SetPlugged(kKitchen.data(), false));
  // Both local keys are noted beforehand, to show that a failed detection leaves the network key
  // and slot 0 alone.
  const NetworkKey localKey = Device(kLocalMac).networkKey;
  const NetworkKey localSlot0 = Device(kLocalMac).select0Key;

  DeviceCredentials credentials{};
  SetCredentialsPassword(credentials, "KTCH-3J7Q-PZ2M-W8RB");
  std::memcpy(credentials.mac, kKitchen.data(), 6);
  int window = 0;
  // Three results are told apart: 1 for verified, 0 for a device that is there but refuses the
  // password, and -1 for one that does not answer. As -1 is also nonzero, a caller must not take
  // the result as a plain yes or no.
  EXPECT_EQ(DetectAndVerifyDevice(&window, credentials), -1);
  // The whole wire is compared, so this proves both the five polls and that no installation
  // followed them.
  EXPECT_EQ(Wire(), std::vector<Bytes>(5, PollFrame(kKitchen)));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Attention!|Device was not detected.\nMake sure "
                                                 "it is plugged in and try again."});
  EXPECT_EQ(notice.messages[0].owner, &window);
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Warning);
  EXPECT_EQ(Device(kLocalMac).networkKey, localKey);
  EXPECT_EQ(Device(kLocalMac).select0Key, localSlot0);
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
  EXPECT_EQ(Database().count, 0);
}

TEST_F(MembershipTest, NoThirtyThirdEntry) {
  ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB")}, "Rosewood Lane"));
  for (int i = 0; i < 32; ++i) {
    MacAddress mac = MacOf("00:11:22:33:44:00");
    // The last octet runs from 0 to 31, giving 32 distinct devices, none of them the kitchen one.
    mac[5] = static_cast<uint8_t>(i);
    AddEntry(mac, "Device", "");
  }
  // This is the device's real password, so only the full list can be the reason for the refusal.
  std::string password = "KTCH-3J7Q-PZ2M-W8RB";
  EXPECT_EQ(VerifyOrAddDevice(nullptr, "Kitchen", password, nullptr), 0);
  EXPECT_EQ(Database().count, 32);
  // Positions count from 1, so 0 means that the MAC has no entry.
  EXPECT_EQ(FindEntryByMac(kKitchen.data()), 0);
  // The add is refused before any frame is sent: the device stays where it was and only the
  // full-list message is shown.
  EXPECT_TRUE(Wire().empty());
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "Rosewood Lane"));
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Problem Occurred|The device list is full: it holds 32 devices. "
                            "Remove a device before adding another one."});
}

TEST_F(MembershipTest, SetLocalNetwork) {
  ASSERT_NO_FATAL_FAILURE(Start({DeviceConfig(kKitchen, "KTCH-3J7Q-PZ2M-W8RB")}));
  int page = 0;
  EXPECT_NE(SetLocalNetwork(&page, "Quiet Harbour"), 0);
  EXPECT_TRUE(OnNetwork(kLocalMac, "Quiet Harbour"));
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
  // Only one installation and its read-back: no remote device is involved, so slot 0 needs neither
  // filling nor restoring.
  EXPECT_EQ(Wire(),
            (std::vector<Bytes>{InstallFrame(kBroadcast, 1, KeyOf("Quiet Harbour"),
                                             {static_cast<uint8_t>(Engine().paramBlock[23] | 0x40),
                                              Engine().paramBlock[24], 1}),
                                ParamReadFrame()}));
  // A private network's name is its password: the confirmation masks it, the public one not.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Local network set to '*************'"});
  // Checked before the second call, which would add its own events to this list.
  EXPECT_EQ(notice.events, (std::vector<std::string>{"wait", "box:Success", "arrow"}));
  notice.messages.clear();
  EXPECT_NE(SetLocalNetwork(&page, "HomePlug"), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Local network set to 'HomePlug'"});

  // Without its local device the installation cannot be verified.
  notice.messages.clear();
  // With the device unplugged, nothing answers the read-back, and the installation is reported as
  // failed although the frame could be sent.
  ASSERT_TRUE(net->SetPlugged(kLocalMac.data(), false));
  EXPECT_EQ(SetLocalNetwork(&page, "Other Name"), 0);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Problem Occurred|Unable to complete the command."});
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Error);
}

}  // namespace
}  // namespace qs::test
