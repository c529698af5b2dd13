// The membership operations on a mixed powerline in virtual time: a HomePlug 1.0 and a HomePlug AV
// local device behind one adapter, 1.0 and AV remote devices on the simulated mains. AV devices
// take the AV key of the same network name, are verified and added by their device passwords,
// and count with the 1.0 devices in Set All Devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "crypto/av_keys.h"
#include "engine/av_key_sequences.h"
#include "engine/av_poll.h"
#include "membership/av_network_key.h"
#include "membership/membership.h"
#include "membership/progress.h"
#include "page_models/privacy_actions.h"
#include "protocol/av_frames.h"
#include "store/av_device_entries.h"
#include "tests/integration/membership_fixture.h"

namespace qs::test {
namespace {

// The lounge, cellar and shed are AV remotes. The kitchen is the HomePlug 1.0 remote although its
// address begins with the same three bytes, so the family comes from building it with DeviceConfig
// instead of AvDevice, not from the address.
const MacAddress kAvLocal = MacOf("00:B0:52:AA:00:01");
const MacAddress kLounge = MacOf("00:B0:52:AA:00:02");
const MacAddress kCellar = MacOf("00:B0:52:AA:00:03");
const MacAddress kShed = MacOf("00:B0:52:AA:00:04");
const MacAddress kKitchen = MacOf("00:B0:52:00:00:11");
const char* const kLoungePassword = "LNGE-BCDF-GHJK-MNPQ";
const char* const kCellarPassword = "CLLR-RSTV-WXYZ-BCDF";
// A device password of the AV form longer than any HomePlug 1.0 password.
const char* const kShedPassword = "Shed adapter under the workbench, 2024";
const char* const kKitchenPassword = "KTCH-3J7Q-PZ2M-W8RB";
const char* const kNetwork = "Castle Network";

// The name goes through AvNetworkPasswordOf, so callers pass the network name a user would type.
// The default "HomePlug" puts the device on the AV network whose password is "HomePlugAV".
SimAvDeviceConfig AvDevice(const MacAddress& mac, const std::string& password,
                           const std::string& networkName = "HomePlug") {
  SimAvDeviceConfig device;
  device.mac = mac;
  device.password = password;
  device.networkName = AvNetworkPasswordOf(networkName);
  return device;
}

// Each test builds its powerline with StartMixed, runs one membership operation, then checks three
// things: the keys the simulated devices really hold (AvOn, OnNetwork), the frames the host sent
// (SetKeys, HomePlugFrames) and the messages shown to the user. StartMixed has to come first
// because it creates `net` and clears what its own start-up left in the logs.
class AvMembershipTest : public MembershipFixture {
 protected:
  // One adapter with an AV local device (and, unless `withHomePlug` is false, a 1.0 one), the
  // AV poll on and the AV local device found; everybody on `selectedNetwork`.
  void StartMixed(const std::vector<SimAvDeviceConfig>& avRemotes,
                  const std::vector<SimDeviceConfig>& remotes = {},
                  const std::string& selectedNetwork = "HomePlug", bool withHomePlug = true) {
    // Several tests call StartMixed once per case, so the engine and the stored entries of the
    // previous case must go before the new network is built.
    ResetEngineState();
    ResetDatabaseState();
    SimConfig config;
    SimAdapterConfig adapter;
    adapter.name = "sim0";
    adapter.mac = kHostMac;
    if (withHomePlug) adapter.local = DeviceConfig(kLocalMac, "LOCALDEVICEPASSWD", selectedNetwork);
    adapter.avLocal = AvDevice(kAvLocal, "AVLK-MNPQ-RSTU-VWXY", selectedNetwork);
    config.adapters.push_back(adapter);
    config.remotes = remotes;
    config.avRemotes = avRemotes;
    net = UseSimulatedNetwork(config);
    // Polling is switched on before the restart and the detection, since the operations need a
    // selected AV network, which the last assertion here checks.
    SetAvPolling(true);
    ASSERT_TRUE(RestartEngine());
    ASSERT_TRUE(DetectAvLocalDevices());
    ASSERT_NE(SelectedAvNetwork(), nullptr);
    // The copy stops at 24 characters. The names used in these tests are shorter, so their
    // terminating zero is copied as well.
    std::strncpy(SelectedTable().networkName, selectedNetwork.c_str(), 24);
    if (withHomePlug) {
      SendParamRead(0, SelectedHostMac(), kBroadcastMac, kParamSelectorEeprom);
      DrainReplies();
    }
    // Everything start-up sent or reported is forgotten here, so a later count such as
    // HomePlugFrames() == 0 speaks of the tested operation alone. This must stay after the
    // parameter read above, which itself sends a 1.0 frame.
    net->ClearLogs();
    notice.messages.clear();
  }

  // Reads the key from the simulated device itself, not from what the program stored about it. The
  // address must belong to an AV device of the current network, as the result of Find is used
  // directly.
  AvKey Nmk(const MacAddress& mac) { return net->Av().Find(mac.data())->nmk; }
  bool AvOn(const MacAddress& mac, const std::string& networkName) {
    return Nmk(mac) == AvNetworkKeyOf(networkName);
  }

  // The AV set-key requests the host sent, in order.
  std::vector<AvSetKey> SetKeys() const {
    // ReadSetKeyRequest gives no value for a frame of another kind, so polls and 1.0 frames drop
    // out and the order of sending is kept.
    std::vector<AvSetKey> keys;
    for (const SimFrameRecord& record : net->ReceivedFrames())
      if (auto key = ReadSetKeyRequest(record.bytes.data(), record.bytes.size()))
        keys.push_back(*key);
    return keys;
  }
  // Counts by the remote address inside the request, not by the Ethernet destination. A request
  // for the local device's own key carries an all-zero remote address, so it is not counted under
  // kAvLocal.
  int SetKeysTo(const MacAddress& remote) const {
    const std::vector<AvSetKey> keys = SetKeys();
    return static_cast<int>(std::count_if(
        keys.begin(), keys.end(), [&](const AvSetKey& key) { return key.remote == remote; }));
  }
  // The frames of the HomePlug 1.0 protocol the host sent.
  int HomePlugFrames() const {
    // Bytes 12 and 13 of an Ethernet frame follow the two 6-byte addresses and hold the EtherType,
    // 0x887B for HomePlug 1.0. The size test comes first so that a shorter frame is never indexed
    // there.
    const std::vector<Bytes> wire = Wire();
    return static_cast<int>(std::count_if(wire.begin(), wire.end(), [](const Bytes& frame) {
      return frame.size() > 13 && frame[12] == 0x88 && frame[13] == 0x7B;
    }));
  }

  // The entry's network starts as "HomePlug", whatever the test does next, so a different name
  // found there later shows that the operation itself updated the entry.
  AvDeviceEntry& AddAvEntry(const MacAddress& mac, const std::string& name,
                            const std::string& password, bool verified) {
    AvDeviceEntry* entry = AppendAvEntry(mac.data());
    EXPECT_NE(entry, nullptr);
    entry->name = name;
    entry->password = password;
    entry->verified = verified;
    entry->network = "HomePlug";
    return *entry;
  }
};

TEST_F(AvMembershipTest, SetLocalNetworkPutsBothLocalDevicesOnTheNetworkOfTheName) {
  // The public name is one network for both families: "HomePlug" on 1.0, "HomePlugAV" on AV.
  for (const std::string name : {"Castle Network", "HomePlug"}) {
    SCOPED_TRACE(name);
    // An ASSERT that fails inside StartMixed only leaves StartMixed. This wrapper makes the test
    // stop too, before it uses a network that was not fully set up.
    ASSERT_NO_FATAL_FAILURE(StartMixed({AvDevice(kLounge, kLoungePassword, "Old street")},
                                       {DeviceConfig(kKitchen, kKitchenPassword)}, "Old street"));
    EXPECT_EQ(SetLocalNetwork(nullptr, name.c_str()), 1);
    EXPECT_TRUE(OnNetwork(kLocalMac, name));
    EXPECT_TRUE(AvOn(kAvLocal, name));
    // Checked against the key derivation directly, so that an error in AvNetworkKeyOf cannot hide:
    // "HomePlug" must give the key of "HomePlugAV", while "Castle Network" is used unchanged.
    EXPECT_EQ(Nmk(kAvLocal), NetworkMembershipKeyOf(name == "HomePlug" ? "HomePlugAV" : name));
    EXPECT_TRUE(AvOn(kLounge, "Old street"));  // remote devices stay where they were
    // One request is enough, and its all-zero remote address means the local device; the lounge is
    // not addressed.
    EXPECT_EQ(SetKeys().size(), 1u);
    EXPECT_EQ(SetKeys()[0].remote, MacAddress{});
    ASSERT_EQ(notice.messages.size(), 1u);
    EXPECT_EQ(notice.messages[0].caption, "Success");
  }
}

TEST_F(AvMembershipTest, AnAvLocalDeviceAloneIsSetWithoutHomePlugFrames) {
  ASSERT_NO_FATAL_FAILURE(StartMixed({}, {}, "HomePlug", false));
  EXPECT_EQ(SetLocalNetwork(nullptr, kNetwork), 1);
  EXPECT_TRUE(AvOn(kAvLocal, kNetwork));
  EXPECT_EQ(HomePlugFrames(), 0);
  // The name is masked in the message, one asterisk for each of the 14 characters of "Castle
  // Network".
  EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Local network set to '**************'"});
}

TEST_F(AvMembershipTest, ALocalDeviceThatRefusesPutsBothBackOnTheNetworkTheyWereOn) {
  ASSERT_NO_FATAL_FAILURE(StartMixed({}, {}, "Old street"));
  // The AV local device answered the poll, but is gone by the time its key is set.
  net->Av().LocalDevice(0)->config.plugged = false;
  // Starts at -1, a value the operation is not expected to leave, so the 0 below proves that the
  // result was written.
  int result = -1;
  // The call returns true even though the change fails; the outcome is in `result`.
  ASSERT_TRUE(PlaceOnNetwork(nullptr, kNetwork, PrivacyTarget::LocalDeviceOnly, &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Problem Occurred|Unable to complete the command."});
  EXPECT_STREQ(SelectedTable().networkName, "Old street");
  EXPECT_TRUE(OnNetwork(kLocalMac, "Old street"));  // it had taken the new key: put back
  EXPECT_TRUE(AvOn(kAvLocal, "Old street"));
}

TEST_F(AvMembershipTest, VerifyingAnAvDevicePassword) {
  struct Case {
    const char* label;
    std::string typed;
    int result;
    std::string stored;  // the credentials' password afterwards
    std::vector<std::string> messages;
  };
  // On success the password in the credentials is replaced by the spelling the device accepted, so
  // "lngebcdfghjkmnpq" becomes "LNGE-BCDF-GHJK-MNPQ". A wrong password is left as it was typed.
  const std::vector<Case> cases = {
      {"right", kLoungePassword, 1, kLoungePassword, {"Success|Password Verified as correct."}},
      {"lower case without dashes",
       "lngebcdfghjkmnpq",
       1,
       kLoungePassword,
       {"Success|Password Verified as correct."}},
      {"wrong",
       "LNGE-BCDF-GHJK-MNPX",
       0,
       "LNGE-BCDF-GHJK-MNPX",
       {"Attention!|The Device Password Entered is Invalid.\nPlease check it and try again."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cellar is a bystander on the same network: its key must be the same afterwards, since
    // verifying the lounge concerns no other remote.
    ASSERT_NO_FATAL_FAILURE(StartMixed({AvDevice(kLounge, kLoungePassword, kNetwork),
                                        AvDevice(kCellar, kCellarPassword, kNetwork)},
                                       {}, kNetwork));
    AvCredentials credentials;
    credentials.password = c.typed;
    credentials.mac = kLounge;
    EXPECT_EQ(DetectAndVerifyAvDevice(nullptr, credentials), c.result);
    EXPECT_EQ(credentials.password, c.stored);
    EXPECT_EQ(Messages(), c.messages);
    // Whatever the outcome, everybody ends on the user's network: a wrong DAK changed nothing.
    EXPECT_TRUE(AvOn(kAvLocal, kNetwork));
    EXPECT_TRUE(AvOn(kLounge, kNetwork));
    EXPECT_TRUE(AvOn(kCellar, kNetwork));
    EXPECT_TRUE(OnNetwork(kLocalMac, kNetwork));
    const AvDeviceEntry* entry = FindAvEntry(kLounge.data());
    if (c.result == 1) {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->password, kLoungePassword);
      EXPECT_TRUE(entry->verified);
      EXPECT_EQ(entry->network, kNetwork);
      // First the throw-away network, then the user's, each local then remote, then the local
      // device once more.
      const std::vector<AvSetKey> keys = SetKeys();
      // Two networks with a local and a remote request each make 4, and the closing local request
      // makes 5. It is a lower bound, so requests for further spellings do not fail the test.
      ASSERT_GE(keys.size(), 5u);
      EXPECT_EQ(keys.back().remote, MacAddress{});
      EXPECT_EQ(keys.back().nmk, AvNetworkKeyOf(kNetwork));
    } else {
      EXPECT_EQ(entry, nullptr);
      // Each spelling went to the lounge only, under its DAK, and was undone.
      for (const AvSetKey& key : SetKeys())
        EXPECT_TRUE(key.remote == MacAddress{} || key.remote == kLounge);
    }
    EXPECT_EQ(HomePlugFrames(), 0);  // an AV device is checked with AV frames alone
  }
}

TEST_F(AvMembershipTest, AnAvDeviceThatIsNotListedIsNotDetectedAndNothingIsSent) {
  SimAvDeviceConfig unplugged = AvDevice(kLounge, kLoungePassword);
  // Unplugged before the start, so the poll never lists the lounge. The result is then -1, which
  // differs from the 0 of a listed device with a wrong password.
  unplugged.plugged = false;
  ASSERT_NO_FATAL_FAILURE(StartMixed({unplugged}));
  AvCredentials credentials;
  credentials.password = kLoungePassword;
  credentials.mac = kLounge;
  EXPECT_EQ(DetectAndVerifyAvDevice(nullptr, credentials), -1);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Attention!|Device was not detected.\nMake sure it "
                                     "is plugged in and try again."});
  EXPECT_TRUE(SetKeys().empty());
}

TEST_F(AvMembershipTest, AddFindsTheAvDeviceWhenNoHomePlugDeviceTakesThePassword) {
  struct Case {
    const char* label;
    std::string password;
    MacAddress found;
    bool homePlugTried;
  };
  // The cellar's password could also belong to a 1.0 device, so 1.0 frames are expected before the
  // AV search. The shed's has 38 characters, too many for 1.0, so that step must be skipped and no
  // 1.0 frame sent.
  const std::vector<Case> cases = {
      {"printed form", kCellarPassword, kCellar, true},
      {"longer than a 1.0 password", kShedPassword, kShed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cellar and the shed begin on "Neighbours", so finding them on "HomePlug" afterwards
    // proves that adding moved them.
    ASSERT_NO_FATAL_FAILURE(StartMixed(
        {AvDevice(kLounge, kLoungePassword), AvDevice(kCellar, kCellarPassword, "Neighbours"),
         AvDevice(kShed, kShedPassword, "Neighbours")},
        {DeviceConfig(kKitchen, kKitchenPassword)}));
    std::string password = c.password;
    EXPECT_EQ(VerifyOrAddDevice(nullptr, "Garden", password, nullptr), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Success|Device was added to your network."});
    const AvDeviceEntry* entry = FindAvEntryByName("Garden");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mac, c.found);
    EXPECT_EQ(entry->password, c.password);
    EXPECT_TRUE(entry->verified);
    EXPECT_TRUE(AvOn(c.found, "HomePlug"));
    EXPECT_TRUE(AvOn(kAvLocal, "HomePlug"));
    EXPECT_EQ(Database().count, 0);  // not a 1.0 entry
    EXPECT_EQ(HomePlugFrames() > 0, c.homePlugTried);
    // The device was found by the key sent to the broadcast address under its DAK.
    EXPECT_GE(SetKeysTo(kBroadcast), 1);
  }
}

TEST_F(AvMembershipTest, AddWithAPasswordNobodyHasChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartMixed(
      {AvDevice(kLounge, kLoungePassword), AvDevice(kCellar, kCellarPassword, "Neighbours")},
      {DeviceConfig(kKitchen, kKitchenPassword)}));
  std::string password = "NOBO-DYHA-STHI-SPWD";
  // The search changes keys while it runs, so the checks below cover both local devices and each
  // remote, including the cellar, which must still be on the neighbours' network.
  EXPECT_EQ(VerifyOrAddDevice(nullptr, "Garden", password, nullptr), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Attention!|A Device With The Entered Password Was Not Detected. "
                            "\nPlease Check The Password and Check Your Device Connection."});
  EXPECT_TRUE(AvEntries().empty());
  EXPECT_TRUE(AvOn(kAvLocal, "HomePlug"));
  EXPECT_TRUE(AvOn(kLounge, "HomePlug"));
  EXPECT_TRUE(AvOn(kCellar, "Neighbours"));
  EXPECT_TRUE(OnNetwork(kLocalMac, "HomePlug"));
  EXPECT_TRUE(OnNetwork(kKitchen, "HomePlug"));
}

TEST_F(AvMembershipTest, SetAllDevicesCountsAvDevicesWithTheOthers) {
  ASSERT_NO_FATAL_FAILURE(
      StartMixed({AvDevice(kLounge, kLoungePassword), AvDevice(kCellar, kCellarPassword),
                  AvDevice(kShed, kShedPassword)},
                 {DeviceConfig(kKitchen, kKitchenPassword)}));
  // The table already holds the new name while the simulated devices are still on "HomePlug", the
  // state in which SetAllDevices is called.
  std::strcpy(SelectedTable().networkName, kNetwork);  // as the Privacy page stores it
  AddEntry(kKitchen, "Kitchen", kKitchenPassword);
  // The entry of the local device has neither a password nor the verified mark, yet it must not be
  // reported as failed: its key is set without a device password.
  AddAvEntry(kAvLocal, "AV here", "", false);
  AddAvEntry(kLounge, "Lounge", kLoungePassword, true);
  AddAvEntry(kCellar, "Cellar", "CLLR-WRONG-PASSWORD", true);  // verified once, changed since
  AddAvEntry(kShed, "Shed", kShedPassword, false);             // never verified: not sent
  int page = 0;
  SetProgressWindow(&page);

  EXPECT_EQ(SetAllDevices(&page, kNetwork), 0);  // the cellar's attempt came last

  EXPECT_TRUE(OnNetwork(kLocalMac, kNetwork));
  EXPECT_TRUE(OnNetwork(kKitchen, kNetwork));
  EXPECT_TRUE(AvOn(kAvLocal, kNetwork));
  EXPECT_TRUE(AvOn(kLounge, kNetwork));
  EXPECT_TRUE(AvOn(kCellar, "HomePlug"));
  EXPECT_TRUE(AvOn(kShed, "HomePlug"));
  EXPECT_EQ(SetKeysTo(kShed), 0);
  // The local device did get the key, but through requests with the all-zero remote address, not
  // as a remote under its own address.
  EXPECT_EQ(SetKeysTo(kAvLocal), 0);
  // Only a device that joined has its entry's network changed; the cellar refused the key, so its
  // entry keeps "HomePlug".
  EXPECT_EQ(FindAvEntry(kLounge.data())->network, kNetwork);
  EXPECT_EQ(FindAvEntry(kCellar.data())->network, "HomePlug");
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Attention!|Some Devices could not be added to your network."});
  // The details name both kinds of failure in entry order: the cellar, which was tried and
  // refused, and the shed, which was not tried.
  EXPECT_EQ(notice.messages[0].details, "Cellar (00:B0:52:AA:00:03)\nShed (00:B0:52:AA:00:04)");
  std::vector<std::string> progress;
  // Events of other kinds are passed over. substr(9) cuts off the 9 characters of "progress:" and
  // leaves the text shown to the user.
  for (const std::string& event : notice.events)
    if (event.rfind("progress:Setting device", 0) == 0) progress.push_back(event.substr(9));
  // The total of 5 is one 1.0 entry plus four AV entries, with the 1.0 entry first. The local
  // device and the unverified shed are counted and announced too, although the shed is sent
  // nothing.
  EXPECT_EQ(progress,
            (std::vector<std::string>{"Setting device 1 of 5: Kitchen (00:B0:52:00:00:11)",
                                      "Setting device 2 of 5: AV here (00:B0:52:AA:00:01)",
                                      "Setting device 3 of 5: Lounge (00:B0:52:AA:00:02)",
                                      "Setting device 4 of 5: Cellar (00:B0:52:AA:00:03)",
                                      "Setting device 5 of 5: Shed (00:B0:52:AA:00:04)"}));
  // `page` is a local variable, so its address must not stay registered once the test returns.
  SetProgressWindow(nullptr);
}

TEST_F(AvMembershipTest, SetAllDevicesWithEveryAvDeviceVerifiedAddsThemAll) {
  ASSERT_NO_FATAL_FAILURE(
      StartMixed({AvDevice(kLounge, kLoungePassword), AvDevice(kCellar, kCellarPassword)}));
  std::strcpy(SelectedTable().networkName, kNetwork);
  AddAvEntry(kLounge, "Lounge", kLoungePassword, true);
  AddAvEntry(kCellar, "Cellar", kCellarPassword, true);
  EXPECT_EQ(SetAllDevices(nullptr, kNetwork), 1);
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Success|Devices were all added to your network."});
  // The local device has no entry in this test and is still moved with the others.
  for (const MacAddress& mac : {kAvLocal, kLounge, kCellar}) EXPECT_TRUE(AvOn(mac, kNetwork));
}

}  // namespace
}  // namespace qs::test
