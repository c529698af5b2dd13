// The raw frame backends on a real veth pair, each test once with libpcap in this process and once
// through quillstream-link: the near end is opened through the adapter layer, the far end sends
// and receives with raw packet sockets.
#include "adapter/pcap_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapter/adapter_link.h"
#include "adapter/interface_survey.h"
#include "adapter/link_backend.h"
#include "adapter/link_helper_process.h"
#include "adapter/link_protocol.h"
#include "engine/model/records.h"
#include "engine/scan_cycle.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

constexpr uint16_t kManagementType = 0x887B;
constexpr long kPromiscuousFlag = 0x100;  // IFF_PROMISC

// A raw packet socket on one interface, seeing every frame.
class RawSocket {
 public:
  explicit RawSocket(const std::string& name) {
    fd_ = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(if_nametoindex(name.c_str()));
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  bool Send(const std::vector<uint8_t>& frame) {
    return send(fd_, frame.data(), frame.size(), 0) == static_cast<ssize_t>(frame.size());
  }
  // The next frame of this ethertype within two seconds, empty when none came.
  std::vector<uint8_t> ReceiveOfType(uint16_t type) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{fd_, POLLIN, 0};
      if (poll(&waiting, 1, 100) <= 0) continue;
      std::vector<uint8_t> frame(2048);
      ssize_t length = recv(fd_, frame.data(), frame.size(), 0);
      if (length < 14) continue;
      frame.resize(static_cast<size_t>(length));
      if ((frame[12] << 8 | frame[13]) == type) return frame;
    }
    return {};
  }

 private:
  int fd_ = -1;
};

// The far end's own address: a powerline device's, as the helper sees it.
constexpr std::array<uint8_t, 6> kFarSource = {0x02, 0x51, 0x53, 0x00, 0x00, 0x02};

std::vector<uint8_t> EthernetFrame(const std::array<uint8_t, 6>& to, uint16_t type, uint8_t tag,
                                   size_t length = 60,
                                   const std::array<uint8_t, 6>& from = kFarSource) {
  std::vector<uint8_t> frame(length, 0);
  std::memcpy(frame.data(), to.data(), 6);
  std::memcpy(frame.data() + 6, from.data(), 6);
  frame[12] = static_cast<uint8_t>(type >> 8);
  frame[13] = static_cast<uint8_t>(type);
  frame[14] = tag;
  return frame;
}

// The next frame the adapter layer hands out on adapter 0, reposting its slot; waits up to two
// seconds for the kernel to deliver it.
std::vector<uint8_t> NextFrame() {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    if (ReceiveRecord* record = TakeReceivedFrame(0)) {
      std::vector<uint8_t> frame(record->frame, record->frame + record->length);
      RepostReceive(record);
      return frame;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

long InterfaceFlags(const std::string& name) {
  std::ifstream in("/sys/class/net/" + name + "/flags");
  std::string text;
  std::getline(in, text);
  return std::strtol(text.c_str(), nullptr, 0);
}

// The effective capabilities (CapEff, hexadecimal) of this process's quillstream-link child;
// empty when there is none.
std::string HelperCapabilities() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream status(entry.path() / "status");
    std::string line, name, capabilities;
    long parent = 0;
    while (std::getline(status, line)) {
      if (line.rfind("Name:\t", 0) == 0) name = line.substr(6);
      if (line.rfind("PPid:\t", 0) == 0) parent = std::strtol(line.c_str() + 6, nullptr, 10);
      if (line.rfind("CapEff:\t", 0) == 0) capabilities = line.substr(8);
    }
    if (parent == getpid() && name == "quillstream-lin") return capabilities;
  }
  return {};
}

// The parameter: through quillstream-link (true) or libpcap in this process (false).
class PcapLinkTest : public test::Fixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    veth_ = std::make_unique<test::VethPair>("qsp", false);
    if (!veth_->ok()) GTEST_SKIP() << veth_->skipReason();
    if (GetParam() && test::BuiltProgram("quillstream-link").empty())
      GTEST_SKIP() << "SKIPPED: no quillstream-link";
    ASSERT_TRUE(ReadInterfaceMac(veth_->near(), nearMac));
  }
  void TearDown() override {
    SetAdapterBackend(nullptr);
    veth_.reset();
    Fixture::TearDown();
  }
  std::unique_ptr<AdapterBackend> MakeBackend() {
    const std::vector<std::string> names{veth_->near()};
    if (GetParam())
      return std::make_unique<LinkBackend>(names, test::BuiltProgram("quillstream-link"));
    return std::make_unique<PcapBackend>(names);
  }
  // Opens the near end through the backend under test.
  AdapterBackend& OpenNear() {
    auto backend = MakeBackend();
    AdapterBackend& ref = *backend;
    SetAdapterBackend(std::move(backend));
    EXPECT_TRUE(OpenAllAdapters());
    EXPECT_EQ(Engine().adapterCount, 1) << ref.LastError();
    return ref;
  }

  std::unique_ptr<test::VethPair> veth_;
  std::array<uint8_t, 6> nearMac{};
};

INSTANTIATE_TEST_SUITE_P(Backends, PcapLinkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "ThroughHelper" : "InProcess";
                         });

TEST_P(PcapLinkTest, OnlyHomePlugFramesAreDelivered) {
  RawSocket far(veth_->far());
  ASSERT_TRUE(far.ok());
  OpenNear();
  ASSERT_EQ(Engine().adapterCount, 1);
  EXPECT_STREQ(Engine().adapters[0].name, veth_->near().c_str());
  EXPECT_EQ(0, std::memcmp(Engine().adapters[0].mac, nearMac.data(), 6));

  // A HomePlug AV frame, a HomePlug 1.0 one addressed to another host (which only a promiscuous
  // adapter receives), an IPv4 frame and a HomePlug 1.0 one of the largest size.
  const std::array<uint8_t, 6> elsewhere = {0x02, 0x99, 0x99, 0x99, 0x99, 0x99};
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, 0x88E1, 1)));
  ASSERT_TRUE(far.Send(EthernetFrame(elsewhere, kManagementType, 2)));
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, 0x0800, 3)));
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, kManagementType, 4, 1514)));

  EXPECT_EQ(NextFrame(), EthernetFrame(nearMac, 0x88E1, 1));
  // In this process every HomePlug frame the interface brings is there; the helper hands over
  // none that is for another host.
  const bool throughHelper = GetParam();
  if (!throughHelper) {
    std::vector<uint8_t> first = NextFrame();
    ASSERT_EQ(first.size(), 60u);
    EXPECT_EQ(first, EthernetFrame(elsewhere, kManagementType, 2));
  }
  std::vector<uint8_t> second = NextFrame();
  ASSERT_EQ(second.size(), 1514u);
  EXPECT_EQ(second[14], 4);
  EXPECT_EQ(TakeReceivedFrame(0), nullptr);  // the IPv4 frame was filtered out
  EXPECT_EQ(AdapterTraffic(0).readCount, throughHelper ? 2u : 3u);
  EXPECT_EQ(AdapterTraffic(0).readBytes, (throughHelper ? 0u : 60u) + 60u + 1514u);
}

TEST_P(PcapLinkTest, SendsGoOutPaddedAndOutgoingFramesAreNotReceived) {
  RawSocket far(veth_->far());
  ASSERT_TRUE(far.ok());
  OpenNear();
  ASSERT_EQ(Engine().adapterCount, 1);
  const std::array<uint8_t, 6> broadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<uint8_t> request = EthernetFrame(broadcast, kManagementType, 7, 20, nearMac);
  ASSERT_TRUE(SendFrame(0, request.data(), request.size()));
  FlushSends();

  std::vector<uint8_t> wire = far.ReceiveOfType(kManagementType);
  ASSERT_EQ(wire.size(), 60u);
  EXPECT_TRUE(std::equal(request.begin(), request.end(), wire.begin()));
  EXPECT_TRUE(std::all_of(wire.begin() + 20, wire.end(), [](uint8_t b) { return b == 0; }));

  // Nor does a frame another program sends out of the same interface.
  RawSocket neighbour(veth_->near());
  ASSERT_TRUE(neighbour.ok());
  ASSERT_TRUE(neighbour.Send(EthernetFrame(broadcast, kManagementType, 9)));

  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, kManagementType, 8)));
  std::vector<uint8_t> received = NextFrame();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[14], 8);  // the reply, no outgoing frame
  EXPECT_EQ(TakeReceivedFrame(0), nullptr);
}

TEST_P(PcapLinkTest, HandleIsKeptAcrossReopening) {
  RawSocket far(veth_->far());
  // Opened before the capture handle, so the kernel hands it each frame after the capture.
  RawSocket observer(veth_->near());
  ASSERT_TRUE(far.ok() && observer.ok());
  AdapterBackend& backend = OpenNear();
  ASSERT_EQ(Engine().adapterCount, 1);
  int handle = Engine().adapters[0].handle;
  EXPECT_NE(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);

  ASSERT_TRUE(CloseAllAdapters());
  EXPECT_NE(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);  // not switched off and on
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, kManagementType, 1)));
  ASSERT_FALSE(observer.ReceiveOfType(kManagementType).empty());

  ASSERT_TRUE(OpenAllAdapters());
  ASSERT_EQ(Engine().adapterCount, 1);
  EXPECT_EQ(Engine().adapters[0].handle, handle);
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, kManagementType, 2)));
  std::vector<uint8_t> received = NextFrame();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[14], 2);  // what arrived while closed was dropped

  // A vanished interface is closed for real at the next enumeration.
  ASSERT_TRUE(CloseAllAdapters());
  veth_->Remove();
  EXPECT_TRUE(OpenAllAdapters());
  EXPECT_EQ(Engine().adapterCount, 0);
  EXPECT_NE(backend.LastError().find("no such Ethernet interface"), std::string::npos);
}

TEST_P(PcapLinkTest, AnInterfaceThatGoesAwayIsAReceiveErrorNotSilence) {
  AdapterBackend& backend = OpenNear();
  ASSERT_EQ(Engine().adapterCount, 1);
  EXPECT_EQ(TakeReceivedFrame(0), nullptr);
  EXPECT_EQ(AdapterReceiveError(0), "");  // nothing waiting
  veth_->Remove();
  // The helper reports the failure on its own, a moment later.
  for (int attempt = 0; attempt < 2000 && AdapterReceiveError(0).empty(); ++attempt) {
    EXPECT_EQ(TakeReceivedFrame(0), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::string error = AdapterReceiveError(0);
  EXPECT_EQ(error.rfind(veth_->near() + ": ", 0), 0u) << error;
  EXPECT_EQ(backend.ReceiveError(Engine().adapters[0].handle), error);
}

TEST_P(PcapLinkTest, ClosingTheBackendEndsPromiscuousMode) {
  OpenNear();
  ASSERT_EQ(Engine().adapterCount, 1);
  EXPECT_NE(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);
  SetAdapterBackend(nullptr);
  EXPECT_EQ(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);
}

TEST_P(PcapLinkTest, PromiscuousModeEndsWhenMonitoringStops) {
  SetAdapterBackend(MakeBackend());
  // Nothing answers at the far end: the adapter is open all the same, and the engine's
  // end-of-cycle reopen keeps it promiscuous.
  EXPECT_FALSE(StartMonitoring(30, 3, nullptr, 1));
  ASSERT_EQ(Engine().adapterCount, 1);
  EXPECT_NE(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);
  ASSERT_TRUE(CloseAllAdapters());
  EXPECT_NE(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);
  ASSERT_TRUE(OpenAllAdapters());
  StopMonitoring();
  EXPECT_EQ(Engine().adapterCount, 0);
  EXPECT_EQ(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);
}

// What only the helper does: quillstream-probe goes through it, and it refuses sends.
class HelperLinkTest : public PcapLinkTest {};
INSTANTIATE_TEST_SUITE_P(Backends, HelperLinkTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return "ThroughHelper"; });

TEST_P(HelperLinkTest, ProbeNamesTheMissingCapability) {
  const std::string probe = test::BuiltProgram("quillstream-probe").string();
  if (probe.empty()) GTEST_SKIP() << "no quillstream-probe";
  // Without the capability in the bounding set the helper cannot have it either.
  const test::Outcome run =
      test::RunCollecting({"setpriv", "--bounding-set", "-net_raw", "--inh-caps", "-net_raw", probe,
                           "--interface", veth_->near()});
  if (run.code < 0) GTEST_SKIP() << "cannot run setpriv";
  const std::string output = run.out + run.err;
  const int status = run.code;
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("Raw frames need the capability CAP_NET_RAW"), std::string::npos) << output;
  EXPECT_NE(
      output.find("sudo setcap cap_net_raw+ep " + test::BuiltProgram("quillstream-link").string()),
      std::string::npos)
      << output;
}

// Every function of the helper with CAP_NET_RAW as its one capability: opening the interface,
// promiscuous reception, the kernel filter, receiving and sending.
TEST_P(HelperLinkTest, CapNetRawAloneIsEnough) {
  const std::filesystem::path setpriv = "/usr/bin/setpriv";
  if (!std::filesystem::exists(setpriv)) GTEST_SKIP() << "SKIPPED: no setpriv";
  // The helper started through setpriv, which leaves it this one capability; it keeps its
  // process id and its socket on descriptor 3.
  const std::filesystem::path wrapper = scratch / "quillstream-link";
  std::ofstream(wrapper) << "#!/bin/sh\nexec " << setpriv.string()
                         << " --bounding-set=-all,+net_raw --inh-caps=-all --ambient-caps=-all "
                         << test::BuiltProgram("quillstream-link").string() << " \"$@\"\n";
  std::filesystem::permissions(wrapper, std::filesystem::perms(0755));
  RawSocket far(veth_->far());
  ASSERT_TRUE(far.ok());
  auto owned = std::make_unique<LinkBackend>(std::vector<std::string>{veth_->near()}, wrapper);
  LinkBackend& backend = *owned;
  SetAdapterBackend(std::move(owned));
  ASSERT_TRUE(OpenAllAdapters());
  ASSERT_EQ(Engine().adapterCount, 1) << backend.LastError();
  EXPECT_EQ(backend.HelperPermissions(), kLinkHasNetRaw);
  EXPECT_EQ(HelperCapabilities(), "0000000000002000");  // CAP_NET_RAW, bit 13, and nothing else
  EXPECT_NE(InterfaceFlags(veth_->near()) & kPromiscuousFlag, 0);

  const std::array<uint8_t, 6> broadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, 0x0800, 1)));
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, kManagementType, 2)));
  const std::vector<uint8_t> received = NextFrame();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[14], 2);  // the IPv4 frame stayed in the kernel's filter
  const std::vector<uint8_t> request = EthernetFrame(broadcast, kManagementType, 3, 60, nearMac);
  ASSERT_TRUE(SendFrame(0, request.data(), request.size()));
  FlushSends();
  EXPECT_EQ(far.ReceiveOfType(kManagementType), request);
}

// What is not a HomePlug frame from an individual source is refused at once; a frame from another
// host's address is refused by the helper, counted and reported, and never reaches the wire. The
// far end's address is a source once a frame from it was delivered.
TEST_P(HelperLinkTest, TheHelperSendsOnlyHomePlugFramesFromItsOwnOrAHeardSource) {
  RawSocket far(veth_->far());
  ASSERT_TRUE(far.ok());
  auto& backend = static_cast<LinkBackend&>(OpenNear());
  ASSERT_EQ(Engine().adapterCount, 1);
  const std::array<uint8_t, 6> broadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<uint8_t> ipv4 = EthernetFrame(broadcast, 0x0800, 1, 60, nearMac);
  std::vector<uint8_t> groupSource = EthernetFrame(broadcast, kManagementType, 2, 60, nearMac);
  groupSource[6] = 0x01;
  EXPECT_FALSE(SendFrame(0, ipv4.data(), ipv4.size()));
  EXPECT_NE(backend.LastError().find("not a HomePlug frame"), std::string::npos)
      << backend.LastError();
  EXPECT_FALSE(SendFrame(0, groupSource.data(), groupSource.size()));

  const std::array<uint8_t, 6> foreign = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
  const std::vector<uint8_t> impostor = EthernetFrame(broadcast, kManagementType, 3, 60, foreign);
  const std::vector<uint8_t> notYetHeard = EthernetFrame(broadcast, kManagementType, 4);
  const std::vector<uint8_t> av = EthernetFrame(broadcast, 0x88E1, 5, 60, nearMac);
  for (const std::vector<uint8_t>* frame : {&impostor, &notYetHeard, &av})
    ASSERT_TRUE(SendFrame(0, frame->data(), frame->size()));
  FlushSends();
  // Only the frame from the interface's own address reached the far end.
  const std::vector<uint8_t> wire = far.ReceiveOfType(0x88E1);
  EXPECT_EQ(wire, av);
  EXPECT_TRUE(far.ReceiveOfType(kManagementType).empty());
  LinkCounters counters;
  ASSERT_TRUE(backend.HelperCounters(Engine().adapters[0].handle, counters));
  EXPECT_EQ(counters.sendsRefused, 2u);
  EXPECT_EQ(counters.framesOut, 1u);
  EXPECT_NE(backend.LastError().find("neither the interface's nor a device's heard on it"),
            std::string::npos)
      << backend.LastError();

  // The far end answers this host: from then on its address may be a source.
  ASSERT_TRUE(far.Send(EthernetFrame(nearMac, kManagementType, 6)));
  ASSERT_FALSE(NextFrame().empty());
  ASSERT_TRUE(SendFrame(0, notYetHeard.data(), notYetHeard.size()));
  FlushSends();
  EXPECT_EQ(far.ReceiveOfType(kManagementType), notYetHeard);
}

// Each open looks at the interface again: one renamed between the list and the open, another
// interface taking its name, is refused, and nothing is opened on either.
TEST_P(HelperLinkTest, AnInterfaceRenamedSinceTheListIsNotOpened) {
  test::VethPair other("qsr", false);
  if (!other.ok()) GTEST_SKIP() << other.skipReason();
  LinkHelperProcess helper;
  ASSERT_EQ(StartLinkHelper(test::BuiltProgram("quillstream-link"), helper), 0);
  std::vector<uint8_t> buffer(kMaxLinkMessage);
  auto ask = [&](LinkMessageType type, const std::string& text = "") {
    LinkMessage request;
    request.type = type;
    request.version = kLinkProtocolVersion;
    request.text = text;
    std::vector<uint8_t> bytes;
    EncodeLinkMessage(request, bytes);
    LinkMessage reply;
    if (send(helper.socket, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      return reply;
    const ssize_t got = recv(helper.socket, buffer.data(), buffer.size(), 0);
    if (got > 0) DecodeLinkMessage(buffer.data(), static_cast<size_t>(got), reply);
    return reply;
  };
  ASSERT_EQ(ask(LinkMessageType::Hello).type, LinkMessageType::HelloReply);
  ASSERT_EQ(ask(LinkMessageType::List).type, LinkMessageType::ListReply);

  // The near end steps aside and the other pair's near end takes its name; both go back after.
  const std::string name = veth_->near(), aside = "qsaside" + std::to_string(getpid() % 100000);
  auto ip = [](std::vector<std::string> args) {
    args.insert(args.begin(), "ip");
    return test::RunCollecting(args).code == 0;
  };
  auto rename = [&](const std::string& from, const std::string& to) {
    return ip({"link", "set", "dev", from, "down"}) && ip({"link", "set", "dev", from, "name", to});
  };
  ASSERT_TRUE(rename(name, aside));
  const bool swapped = rename(other.near(), name);
  const LinkMessage reply = ask(LinkMessageType::Open, name);
  if (swapped) rename(name, other.near());
  rename(aside, name);
  for (const std::string& end : {name, other.near()}) ip({"link", "set", "dev", end, "up"});
  ASSERT_TRUE(swapped);
  EXPECT_EQ(reply.type, LinkMessageType::Failed);
  EXPECT_EQ(reply.error, LinkError::Refused);
  EXPECT_EQ(reply.text, name + ": renamed or replaced since it was listed");
  for (const std::string& end : {name, other.near()})
    EXPECT_EQ(InterfaceFlags(end) & kPromiscuousFlag, 0) << end;
  StopLinkHelper(helper);
}

}  // namespace
}  // namespace qs
