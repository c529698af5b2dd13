// The simulated HomePlug AV devices in process, in virtual time: the example network's AV local
// device and its remote stations answer version, network information and set key requests
// through the simulated backend, beside the HomePlug 1.0 devices on the same mains; their JSON
// form reads back as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/adapter_backend.h"
#include "crypto/av_keys.h"
#include "protocol/av_frames.h"
#include "sim/sim_config.h"
#include "sim/sim_link.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using Frame = std::vector<uint8_t>;

constexpr MacAddress kHost = {0x02, 0x51, 0x4D, 0x00, 0x00, 0x01};
constexpr MacAddress kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr MacAddress kAvLocal = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x01};
constexpr MacAddress kAv2 = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x02};
constexpr MacAddress kAv3 = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x03};
constexpr MacAddress kAv4 = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x04};
constexpr MacAddress kAvNeighbour = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x05};
constexpr MacAddress kAvUnplugged = {0x00, 0xB0, 0x52, 0xAA, 0x00, 0x06};

SimConfig ExampleNetwork() {
  SimConfig config;
  std::string error;
  EXPECT_TRUE(
      LoadSimConfig(std::string(QS_TEST_SOURCE_DIR) + "/sim/example_network.json", config, error))
      << error;
  return config;
}

MacAddress SourceOf(const Frame& frame) {
  return ReadAvHeader(frame.data(), frame.size())->source;
}

class AvSimulatorTest : public test::Fixture {
 protected:
  void Start(const SimConfig& config) {
    sim = std::make_shared<SimNetwork>(config);
    backend = std::make_unique<SimBackend>(sim);
    handle = backend->Open("sim0");
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(backend->InstallFilter(handle, kHomePlugFrameFilter, 5));
  }
  // Sends a frame and returns what arrived once `waitMs` of virtual time has passed.
  std::vector<Frame> Exchange(const Frame& frame, uint64_t waitMs = 2) {
    EXPECT_TRUE(backend->Send(handle, frame.data(), frame.size()));
    clock.Advance(waitMs);
    return Arrived();
  }
  std::vector<Frame> Arrived() {
    std::vector<Frame> replies;
    uint8_t buffer[1514];
    size_t length = 0;
    while (backend->Receive(handle, buffer, sizeof buffer, length))
      replies.emplace_back(buffer, buffer + length);
    return replies;
  }
  std::vector<AvNetworkInfo> NetworkInfo(const MacAddress& to, uint8_t mmv = kAvMmv11) {
    const std::vector<Frame> replies = Exchange(BuildNetworkInfoRequest(to, kHost, mmv));
    EXPECT_EQ(replies.size(), 1u);
    if (replies.size() != 1) return {};
    const auto read = ReadNetworkInfoConfirm(replies[0].data(), replies[0].size());
    EXPECT_TRUE(read);
    return read.value_or(std::vector<AvNetworkInfo>{});
  }
  std::vector<MacAddress> Stations(const MacAddress& of) {
    std::vector<MacAddress> macs;
    for (const AvNetworkInfo& network : NetworkInfo(of))
      for (const AvStationInfo& station : network.stations) macs.push_back(station.mac);
    return macs;
  }
  uint8_t SetKey(const AvSetKey& key) {
    const std::vector<Frame> replies = Exchange(BuildSetKeyRequest(kAvLocalDeviceMac, kHost, key));
    EXPECT_EQ(replies.size(), 1u);
    if (replies.size() != 1) return 0xFF;
    EXPECT_EQ(SourceOf(replies[0]), kAvLocal);
    return ReadSetKeyConfirm(replies[0].data(), replies[0].size()).value_or(0xFF);
  }

  std::shared_ptr<SimNetwork> sim;
  std::unique_ptr<SimBackend> backend;
  int handle = -1;
};

TEST_F(AvSimulatorTest, VersionRequestsReachTheLocalDeviceAndTheStationsOfItsNetwork) {
  Start(ExampleNetwork());
  // The local-management address and the local device's own address reach the local device.
  for (const MacAddress& to : {kAvLocalDeviceMac, kAvLocal}) {
    const std::vector<Frame> replies = Exchange(BuildSoftwareVersionRequest(to, kHost));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ReadAvHeader(replies[0].data(), replies[0].size())->destination, kHost);
    EXPECT_EQ(SourceOf(replies[0]), kAvLocal);
    const auto version = ReadSoftwareVersionConfirm(replies[0].data(), replies[0].size());
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version, "MAC-7420-1.5.0.26-02-20230511-CS");
  }
  // A station answers through the local device, with its own firmware and chip.
  std::vector<Frame> replies = Exchange(BuildSoftwareVersionRequest(kAv4, kHost));
  ASSERT_EQ(replies.size(), 1u);
  const auto version = ReadSoftwareVersionConfirm(replies[0].data(), replies[0].size());
  ASSERT_TRUE(version);
  EXPECT_EQ(version->version, "MAC-7500-2.10.0.32-01-20240302-CS");
  EXPECT_EQ(version->deviceId, 48);
  EXPECT_EQ(version->chipIdent, 0x001D4C0Fu);
  // Another network's station and an unplugged one stay silent.
  EXPECT_TRUE(Exchange(BuildSoftwareVersionRequest(kAvNeighbour, kHost)).empty());
  EXPECT_TRUE(Exchange(BuildSoftwareVersionRequest(kAvUnplugged, kHost)).empty());

  // A broadcast reaches the local device and its stations, each after its own latency.
  replies = Exchange(BuildSoftwareVersionRequest(kBroadcast, kHost), 2);
  std::vector<MacAddress> sources;
  for (const Frame& reply : replies) sources.push_back(SourceOf(reply));
  EXPECT_EQ(sources, (std::vector<MacAddress>{kAvLocal, kAv2, kAv4}));
  clock.Advance(8);
  replies = Arrived();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(SourceOf(replies[0]), kAv3);
}

TEST_F(AvSimulatorTest, NetworkInformationListsTheStationsWithTheRatesOfEachLink) {
  Start(ExampleNetwork());
  const AvNetworkId nid = NetworkIdOf(NetworkMembershipKeyOf("HomePlugAV"));
  for (uint8_t mmv : {kAvMmv11, kAvMmv10}) {
    SCOPED_TRACE(mmv);
    const std::vector<AvNetworkInfo> networks = NetworkInfo(kAvLocalDeviceMac, mmv);
    ASSERT_EQ(networks.size(), 1u);
    const AvNetworkInfo& local = networks[0];
    EXPECT_EQ(local.nid, nid);
    EXPECT_EQ(local.role, kAvRoleCoordinator);  // the first device of the network
    EXPECT_EQ(local.tei, 1);
    EXPECT_EQ(local.ccoMac, kAvLocal);
    ASSERT_EQ(local.stations.size(), 3u);
    EXPECT_EQ(local.stations[0].mac, kAv2);
    EXPECT_EQ(local.stations[0].tei, 2);
    EXPECT_EQ(local.stations[2].mac, kAv4);
    EXPECT_EQ(local.stations[2].tei, 4);
    // The local device reports each station's configured rates; the AV 1.0 form tops out at 255.
    EXPECT_EQ(local.stations[0].txRateMbps, mmv == kAvMmv10 ? 255 : 480);
    EXPECT_EQ(local.stations[1].rxRateMbps, mmv == kAvMmv10 ? 255 : 295);
    EXPECT_EQ(local.stations[2].txRateMbps, 120);
    EXPECT_EQ(local.stations[2].rxRateMbps, 150);
  }
  // A station's view: the local device with the directions turned round, its own named link,
  // and the other station's link named by neither side, as good as the weaker end each way.
  const std::vector<AvNetworkInfo> remote = NetworkInfo(kAv4);
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0].role, kAvRoleStation);
  EXPECT_EQ(remote[0].tei, 4);
  EXPECT_EQ(remote[0].ccoMac, kAvLocal);
  ASSERT_EQ(remote[0].stations.size(), 3u);
  const AvStationInfo& toLocal = remote[0].stations[0];
  EXPECT_EQ(toLocal.mac, kAvLocal);
  EXPECT_EQ(toLocal.txRateMbps, 150);
  EXPECT_EQ(toLocal.rxRateMbps, 120);
  EXPECT_EQ(remote[0].stations[1].txRateMbps, 90);
  EXPECT_EQ(remote[0].stations[1].rxRateMbps, 80);
  EXPECT_EQ(remote[0].stations[2].mac, kAv3);
  EXPECT_EQ(remote[0].stations[2].txRateMbps, std::min(150, 310));
  EXPECT_EQ(remote[0].stations[2].rxRateMbps, std::min(295, 120));
  // The named link seen from its other end.
  const std::vector<AvNetworkInfo> second = NetworkInfo(kAv2);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].stations[2].mac, kAv4);
  EXPECT_EQ(second[0].stations[2].txRateMbps, 80);
  EXPECT_EQ(second[0].stations[2].rxRateMbps, 90);
}

TEST_F(AvSimulatorTest, SetKeyMovesTheLocalDeviceAndARemoteOnlyWithItsDak) {
  Start(ExampleNetwork());
  const AvKey home = NetworkMembershipKeyOf("Quillstream Home");

  // A remote's NMK under a wrong DAK changes nothing, though the local device confirms it sent
  // the key.
  EXPECT_EQ(SetKey(AvRemoteSetKey(home, kAv3, DeviceAccessKeyOf("WRONG-PASS-WORD"))), kAvSuccess);
  EXPECT_EQ(sim->Av().Find(kAv3.data())->nmk, NetworkMembershipKeyOf("HomePlugAV"));
  EXPECT_EQ(Stations(kAvLocalDeviceMac), (std::vector<MacAddress>{kAv2, kAv3, kAv4}));

  // Under its DAK the remote takes the key and leaves the local device's network.
  EXPECT_EQ(SetKey(AvRemoteSetKey(home, kAv3, DeviceAccessKeyOf("CDFG-HJKL-MNPQ-RSTV"))),
            kAvSuccess);
  EXPECT_EQ(sim->Av().Find(kAv3.data())->nmk, home);
  EXPECT_EQ(Stations(kAvLocalDeviceMac), (std::vector<MacAddress>{kAv2, kAv4}));
  EXPECT_TRUE(Exchange(BuildSoftwareVersionRequest(kAv3, kHost)).empty());

  // The local device follows it: now only that station is in its network, and the neighbours'
  // network (another NMK) is reached by no key of ours.
  EXPECT_EQ(SetKey(AvLocalSetKey(home)), kAvSuccess);
  EXPECT_EQ(sim->Av().LocalDevice(0)->nmk, home);
  EXPECT_EQ(Stations(kAvLocal), (std::vector<MacAddress>{kAv3}));
  const std::vector<AvNetworkInfo> networks = NetworkInfo(kAvLocal);
  ASSERT_EQ(networks.size(), 1u);
  EXPECT_EQ(networks[0].nid, NetworkIdOf(home));

  // A device out of reach (unplugged) takes no key even with its DAK; alone, the local device
  // reports no network.
  EXPECT_EQ(SetKey(AvRemoteSetKey(home, kAvUnplugged, DeviceAccessKeyOf("GHJK-LMNP-QRST-VWXY"))),
            kAvSuccess);
  EXPECT_NE(sim->Av().Find(kAvUnplugged.data())->nmk, home);
  EXPECT_EQ(SetKey(AvLocalSetKey(NetworkMembershipKeyOf("Alone"))), kAvSuccess);
  EXPECT_TRUE(NetworkInfo(kAvLocal).empty());
}

TEST_F(AvSimulatorTest, BothFamiliesShareTheMainsAndEachAnswersOnlyItsOwnFrames) {
  SimConfig config = ExampleNetwork();
  config.remotes[2].loss = 0;
  Start(config);
  // A HomePlug 1.0 poll is answered by the 1.0 devices alone.
  Frame poll(60, 0);
  std::fill(poll.begin(), poll.begin() + 6, 0xFF);
  std::copy(kHost.begin(), kHost.end(), poll.begin() + 6);
  poll[12] = 0x88;
  poll[13] = 0x7B;
  poll[14] = 1;
  poll[15] = 0x07;
  const std::vector<Frame> replies = Exchange(poll, 20);
  EXPECT_EQ(replies.size(), 4u);  // the plugged 1.0 remotes on the local key
  for (const Frame& reply : replies) EXPECT_EQ(reply[13], 0x7B);

  // An adapter with only an AV device: AV answered, 1.0 not.
  config.adapters[0].local.reset();
  Start(config);
  EXPECT_TRUE(Exchange(poll, 20).empty());
  EXPECT_EQ(Exchange(BuildSoftwareVersionRequest(kAvLocalDeviceMac, kHost)).size(), 1u);
  // A confirm sent towards the devices is no request: nobody answers it.
  EXPECT_TRUE(Exchange(BuildSetKeyConfirm(kAvLocalDeviceMac, kHost, kAvSuccess)).empty());
}

TEST(AvSimConfig, AvDevicesReadBackFromTheirJsonForm) {
  const SimConfig example = ExampleNetwork();
  ASSERT_TRUE(example.adapters[0].avLocal);
  EXPECT_EQ(example.adapters[0].avLocal->mac, kAvLocal);
  ASSERT_EQ(example.avRemotes.size(), 5u);
  EXPECT_EQ(example.remotes.size(), 6u);  // the HomePlug 1.0 devices as before
  EXPECT_EQ(example.avRemotes[2].links.size(), 1u);
  EXPECT_EQ(example.avRemotes[3].networkName, "Neighbours AV");

  SimConfig changed = example;
  changed.avRemotes[0].nmk = NetworkMembershipKeyOf("Given key");
  SimConfig again;
  std::string error;
  ASSERT_TRUE(ParseSimConfig(FormatSimConfig(changed), again, error)) << error;
  EXPECT_EQ(FormatSimConfig(again), FormatSimConfig(changed));
  EXPECT_EQ(again.avRemotes[0].nmk, changed.avRemotes[0].nmk);
  EXPECT_EQ(again.avRemotes[2].links[0].txRateMbps, 90);

  struct Bad {
    std::string text;
    std::string message;
  };
  const std::vector<Bad> bad = {
      {R"({"remotes": [{"mac": "00:B0:52:00:00:09", "kind": "av", "nmk": "0011"}]})",
       "remotes[0].nmk: expected 16 bytes"},
      {R"({"remotes": [{"mac": "00:B0:52:00:00:09", "kind": "av", "rate": 5}]})",
       "remotes[0].rate: unknown field"},
      {R"({"remotes": [{"mac": "00:B0:52:00:00:09", "kind": "av", "txRate": 70000}]})",
       "remotes[0].txRate"},
      {R"({"remotes": [{"mac": "00:B0:52:00:00:09", "kind": "av", "links": [{"tx": 5}]}]})",
       "remotes[0].links[0]: a link needs a \"peer\""},
      {R"({"adapters": [{"name": "a", "local": {"mac": "00:B0:52:00:00:09", "kind": "av"}}]})",
       "adapters[0].local.kind"},
      {R"({"adapters": [{"name": "a", "avLocal": {"mac": "00:B0:52:00:00:09"}}],
           "remotes": [{"mac": "00:B0:52:00:00:09", "kind": "av"}]})",
       "remotes[0].mac: MAC address 00:B0:52:00:00:09 is used twice"},
  };
  for (const Bad& b : bad) {
    SimConfig untouched;
    EXPECT_FALSE(ParseSimConfig(b.text, untouched, error)) << b.text;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
  }
  std::string many = R"({"remotes": [)";
  for (size_t i = 0; i <= kMaxSimAvRemotes; ++i)
    many += std::string(i ? "," : "") + R"({"kind": "av", "mac": "00:B0:52:00:01:)" +
            std::to_string(10 + i) + "\"}";
  EXPECT_FALSE(ParseSimConfig(many + "]}", again, error));
  EXPECT_NE(error.find("at most 60 AV devices"), std::string::npos) << error;
}

}  // namespace
}  // namespace qs
