// Key installation and re-keying against the simulated powerline network, in virtual time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "crypto/key_derivation.h"
#include "engine/frames.h"
#include "engine/key_sequences.h"
#include "engine/model/device_model.h"
#include "engine/receive_path.h"
#include "engine/replies.h"
#include "sim/sim_link.h"
#include "sim/sim_network.h"
#include "store/branding_profile.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

// Copies exactly six bytes without checking the length, so the text must parse to at least six.
MacAddress MacOf(const char* text) {
  const auto bytes = test::Mac(text);
  MacAddress mac{};
  std::memcpy(mac.data(), bytes.data(), 6);
  return mac;
}

const MacAddress kHost = MacOf("02:00:00:00:00:01");
const MacAddress kLocal = MacOf("00:B0:52:00:00:01");
const MacAddress kRemote = MacOf("00:B0:52:00:00:A1");
const char* kRemotePassword = "REMOTE-DEVICE-PW";

class KeySequencesSimTest : public test::Fixture {
 protected:
  // Builds one host adapter with a local device and one remote, both of the same kind but with
  // different passwords. Each test calls this first, because net is empty until then.
  void Start(SimKind kind) {
    Profile() = BrandingProfile{};
    // The product name decides the log file the tests look for, "Quill Sim.log".
    std::snprintf(Profile().productName, sizeof Profile().productName, "Quill Sim");
    SimConfig config;
    SimAdapterConfig adapter;
    adapter.name = "sim0";
    adapter.mac = kHost;
    SimDeviceConfig local;
    local.mac = kLocal;
    local.kind = kind;
    local.password = "LOCAL-DEVICE-PW";
    adapter.local = local;
    config.adapters.push_back(adapter);
    SimDeviceConfig remote;
    remote.mac = kRemote;
    remote.kind = kind;
    remote.password = kRemotePassword;
    config.remotes.push_back(remote);
    net = UseSimulatedNetwork(config);
    ASSERT_TRUE(OpenAllAdapters());
    std::memcpy(SelectedAdapter().localMac, kLocal.data(), 6);
    Engine().highSpeed = kind == SimKind::HighSpeed;
  }

  // The local device's parameter block: the screening marks it valid, the reply handler mirrors
  // it, as the scan cycle leaves things.
  void MirrorLocalBlock() {
    // This read has to come first, as it makes paramsValid nonzero. The second read leaves its
    // answer for ProcessReplies, which fills Engine().paramBlock.
    ReadLocalParameters(0);
    ASSERT_NE(SelectedAdapter().paramsValid, 0);
    SendParamRead(0, kHost.data(), kBroadcastMac, kParamSelectorEeprom);
    // Virtual time has to advance for the reply to be there when ProcessReplies runs.
    Delay(10);
    ProcessReplies();
    ASSERT_EQ(0, std::memcmp(Engine().paramBlock, net->LocalDevice(0)->paramBlock.data(), 50));
  }

  std::shared_ptr<SimNetwork> net;
};

TEST_F(KeySequencesSimTest, BroadcastInstallationIsVerifiedOnTheDevice) {
  Start(SimKind::HomePlug10);
  MirrorLocalBlock();
  const NetworkKey key = KeyOf("Private Net");
  EXPECT_TRUE(InstallKey(0, kHost.data(), kBroadcastMac, 1, key.data(), 0x05, true, false));
  const SimDevice& local = *net->LocalDevice(0);
  EXPECT_EQ(local.networkKey, key);
  EXPECT_EQ(local.paramBlock[25], 0x05);
  // The device's block now carries the new byte 25, so equality means the mirror was brought along
  // and did not keep its earlier copy.
  EXPECT_EQ(0, std::memcmp(Engine().paramBlock, local.paramBlock.data(), 50));
  // A failed verification would have left a dump here, as the next test shows.
  EXPECT_FALSE(std::ifstream("Quill Sim.log").good());
}

TEST_F(KeySequencesSimTest, StaleMirrorFailsVerificationAndDumpsWithoutKeys) {
  Start(SimKind::HomePlug10);
  MirrorLocalBlock();
  // Flipping a bit guarantees a difference whatever value the byte held. Byte 40 also lies outside
  // the masked groups, so the dump prints it.
  Engine().paramBlock[40] ^= 0x01;  // the mirror no longer matches the device
  const NetworkKey key = KeyOf("Private Net");
  EXPECT_FALSE(InstallKey(0, kHost.data(), kBroadcastMac, 1, key.data(), 0, false, true));
  EXPECT_EQ(net->LocalDevice(0)->networkKey, key);  // installed, just not verified
  std::ifstream log("Quill Sim.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  // Three attempts of three lines each; the dump is the third line of a record, hence indexes 2, 5
  // and 8 below.
  ASSERT_EQ(lines.size(), 9u);  // one record per read-back attempt
  // Room for a space, two hex digits and the terminator.
  char keyText[4];
  for (size_t i = 2; i < lines.size(); i += 3) {
    EXPECT_EQ(lines[i].substr(0, 10), "**SETNEK**");
    // Ten characters of tag and 50 groups of three make 160.
    EXPECT_EQ(lines[i].size(), 10u + 50u * 3u);
    // Groups 6-13 and 15-22 are masked whatever the device holds there.
    for (int b = 0; b < 50; ++b) {
      const bool masked = (b >= 6 && b <= 13) || (b >= 15 && b <= 22);
      std::snprintf(keyText, sizeof keyText, " %.2x", net->LocalDevice(0)->paramBlock[b]);
      // Group b starts at 10 + 3 * b, so byte 25 is at 85. The expected values come from the
      // device, so byte 40 must show its value and not the altered mirror's.
      EXPECT_EQ(lines[i].substr(10 + 3 * b, 3), masked ? std::string(" xx") : keyText) << b;
    }
  }
}

TEST_F(KeySequencesSimTest, RemoteDeviceTakesTheKeyOnlyWithItsOwnDeviceKey) {
  Start(SimKind::HomePlug10);
  const NetworkKey network = KeyOf("Private Net");
  MacAddress mac = kRemote;
  // With the wrong device key the call ends as polled, not confirmed, and the remote keeps its old
  // network key.
  EXPECT_EQ(RekeyRemoteDevice(KeyOf("WRONG-PASSWORD").data(), network.data(), mac.data(), false),
            kRekeyPolled);
  EXPECT_NE(net->FindDevice(kRemote.data())->networkKey, network);

  EXPECT_EQ(RekeyRemoteDevice(KeyOf(kRemotePassword).data(), network.data(), mac.data(), false),
            kRekeyConfirmed);
  EXPECT_EQ(net->FindDevice(kRemote.data())->networkKey, network);
  // Start sets no network name, so the local device is still on its default network.
  EXPECT_EQ(net->LocalDevice(0)->networkKey, KeyOf("HomePlug"));  // the local device stays
}

TEST_F(KeySequencesSimTest, HighSpeedRekeyOfAnyDeviceNamesTheDevice) {
  Start(SimKind::HighSpeed);
  const NetworkKey network = KeyOf("Private Net");
  // Left zero to mean any device; the call writes the address of the one that took the key here.
  MacAddress mac{};
  EXPECT_EQ(RekeyRemoteDevice(KeyOf(kRemotePassword).data(), network.data(), mac.data(), true),
            kRekeyConfirmed);
  EXPECT_EQ(mac, kRemote);
  EXPECT_EQ(net->FindDevice(kRemote.data())->networkKey, network);

  // The local device is keyed by a separate call, after the remote has already moved to the new
  // network.
  EXPECT_EQ(InstallKeyHighSpeed(network.data()), kRekeyConfirmed);
  EXPECT_EQ(net->LocalDevice(0)->networkKey, network);
}

}  // namespace
}  // namespace qs
