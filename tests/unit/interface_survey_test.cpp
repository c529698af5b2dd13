/*
 * Runs the interface survey against a directory tree built in the scratch folder instead of the
 * kernel's own. Each test first writes one folder per interface through AddInterface, then passes
 * Root() to the function under test, so the host's real interfaces have no influence. The expected
 * verdicts pin down the order of the list, the reason each interface is passed over, and how the
 * limit of eight is counted.
 */
#include "adapter/interface_survey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

namespace qs {
namespace {

class InterfaceSurveyTest : public test::Fixture {
 protected:
  enum Kind { kPhysical, kWireless, kVirtual, kBridge, kBridgePort };
  // One interface directory as the kernel shows it: a physical interface has its device behind it,
  // a bridge its bridge folder, a bridge port its brport folder.
  void AddInterface(const std::string& name, int index, int type, const char* flags,
                    const char* operstate, Kind kind = kPhysical,
                    const char* address = "02:00:00:00:00:01") {
    std::filesystem::path dir = scratch / "net" / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ifindex") << index << "\n";
    std::ofstream(dir / "type") << type << "\n";
    std::ofstream(dir / "flags") << flags << "\n";
    std::ofstream(dir / "operstate") << operstate << "\n";
    std::ofstream(dir / "address") << address << "\n";
    // Virtual interfaces and bridges get no device folder. A bridge port gets one as well as its
    // brport folder, because it stands for real hardware that joined a bridge.
    if (kind == kPhysical || kind == kWireless || kind == kBridgePort)
      std::filesystem::create_directories(dir / "device");
    if (kind == kWireless) std::filesystem::create_directories(dir / "wireless");
    if (kind == kBridge) std::filesystem::create_directories(dir / "bridge");
    if (kind == kBridgePort) std::filesystem::create_directories(dir / "brport");
  }
  std::filesystem::path Root() const { return scratch / "net"; }
};

// The folders are made out of index order on purpose: eth9 comes first here but has index 9, so it
// must be listed after docker0 with index 8. Also, eth1 and eth2 both have the operstate "down".
// Bit 0 of the flags tells them apart: 0x1002 lacks it and gives "down", 0x1003 has it and gives
// "no carrier".
TEST_F(InterfaceSurveyTest, EveryInterfaceGetsItsVerdictInIndexOrder) {
  AddInterface("eth9", 9, 1, "0x1003", "up");
  AddInterface("lo", 1, 772, "0x9", "unknown");
  AddInterface("wlan0", 3, 1, "0x1003", "up", kWireless);
  AddInterface("eth1", 4, 1, "0x1002", "down");
  AddInterface("eth2", 5, 1, "0x1003", "down");
  AddInterface("ppp0", 6, 512, "0x1091", "unknown");
  AddInterface("eth3", 7, 1, "0x1103", "up", kBridgePort);
  AddInterface("eth0", 2, 1, "0x1003", "up");
  // What a container host adds: its bridge, a veth pair's host end, a tap and a bond.
  AddInterface("docker0", 8, 1, "0x1003", "up", kBridge);
  AddInterface("veth3f2a", 11, 1, "0x1103", "up", kVirtual);
  AddInterface("tap0", 12, 1, "0x1003", "unknown", kVirtual);
  AddInterface("bond0", 13, 1, "0x1403", "up", kVirtual);
  std::vector<InterfaceVerdict> verdicts;
  ASSERT_TRUE(SurveyInterfaces(verdicts, Root()));
  std::vector<std::string> got;
  // Joining name and verdict lets one comparison check both the order and the reasons.
  for (const InterfaceVerdict& v : verdicts) got.push_back(v.name + " " + InterfaceUseText(v.use));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "lo loopback", "eth0 used", "wlan0 wireless", "eth1 down", "eth2 no carrier",
                     "ppp0 not Ethernet", "eth3 used", "docker0 a bridge: its ports are used",
                     "eth9 used", "veth3f2a virtual: no device behind it",
                     "tap0 virtual: no device behind it", "bond0 virtual: no device behind it"}));
}

TEST_F(InterfaceSurveyTest, VirtualInterfacesTakeNoPlaceAmongTheEight) {
  // The twelve virtual interfaces take indexes 2 to 13, ahead of enp3s0 at 40. If they counted
  // towards the limit, enp3s0 would come out as BeyondLimit.
  for (int i = 0; i < 12; ++i)
    AddInterface("veth" + std::to_string(i), 2 + i, 1, "0x1003", "up", kVirtual);
  AddInterface("enp3s0", 40, 1, "0x1003", "up");
  std::vector<InterfaceVerdict> verdicts;
  ASSERT_TRUE(SurveyInterfaces(verdicts, Root()));
  ASSERT_EQ(verdicts.size(), 13u);
  EXPECT_EQ(verdicts.back().name, "enp3s0");
  EXPECT_EQ(verdicts.back().use, InterfaceUse::Used);
}

TEST_F(InterfaceSurveyTest, OnlyTheFirstEightUsableAreUsed) {
  for (int i = 0; i < 10; ++i) AddInterface("eth" + std::to_string(i), 10 + i, 1, "0x1003", "up");
  std::vector<InterfaceVerdict> verdicts;
  ASSERT_TRUE(SurveyInterfaces(verdicts, Root()));
  ASSERT_EQ(verdicts.size(), 10u);
  // Indexes 10 to 19 sort as eth0 to eth9, so position 7 is the eighth usable interface and the
  // last one within the limit.
  EXPECT_EQ(verdicts[7].use, InterfaceUse::Used);
  EXPECT_EQ(verdicts[8].use, InterfaceUse::BeyondLimit);
  EXPECT_EQ(verdicts[9].use, InterfaceUse::BeyondLimit);
}

TEST_F(InterfaceSurveyTest, NamedInterfacesAndAddresses) {
  AddInterface("veth0", 3, 1, "0x1002", "down", kVirtual, "aa:0b:cc:0d:ee:0f");
  AddInterface("ppp0", 4, 512, "0x1091", "unknown");
  EXPECT_TRUE(IsEthernetInterface("veth0", Root()));  // whatever its state
  EXPECT_FALSE(IsEthernetInterface("ppp0", Root()));
  EXPECT_FALSE(IsEthernetInterface("missing", Root()));
  // This path leads to the veth0 folder that exists, so the refusal has to come from the form of
  // the name and not from a missing folder.
  EXPECT_FALSE(IsEthernetInterface("../net/veth0", Root()));
  std::array<uint8_t, 6> mac{};
  ASSERT_TRUE(ReadInterfaceMac("veth0", mac, Root()));
  EXPECT_EQ(mac, (std::array<uint8_t, 6>{0xAA, 0x0B, 0xCC, 0x0D, 0xEE, 0x0F}));
  EXPECT_FALSE(ReadInterfaceMac("missing", mac, Root()));
  std::vector<InterfaceVerdict> verdicts;
  // A root that can't be read is reported as a failure, which keeps it distinct from a host with
  // no interfaces.
  EXPECT_FALSE(SurveyInterfaces(verdicts, scratch / "absent"));
}

}  // namespace
}  // namespace qs
