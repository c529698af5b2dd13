#include "link/link_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/frame_policy.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_link.h"

namespace qs {
namespace {

std::vector<uint8_t> Frame(uint16_t ethertype, size_t length = 60, uint8_t sourceFirst = 0x00) {
  std::vector<uint8_t> frame(length, 0);
  for (int i = 0; i < 6; ++i) frame[i] = 0xFF;
  frame[6] = sourceFirst;
  frame[11] = 0x42;
  frame[12] = static_cast<uint8_t>(ethertype >> 8);
  frame[13] = static_cast<uint8_t>(ethertype);
  return frame;
}

class LinkServiceTest : public test::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    AddInterface("lo", 1, 772, false);
    AddInterface("eth0", 2, 1, true);
    AddInterface("veth0", 3, 1, false);
    for (const char* name : {"eth0", "veth0", "eth7"}) {
      ScriptedBackend::Adapter adapter;
      adapter.name = name;
      adapter.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(backend.adapters.size() + 1)};
      backend.adapters.push_back(adapter);
    }
  }
  void AddInterface(const std::string& name, int index, int type, bool physical) {
    const std::filesystem::path dir = scratch / "net" / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ifindex") << index << "\n";
    std::ofstream(dir / "type") << type << "\n";
    std::ofstream(dir / "flags") << (type == 772 ? "0x9" : "0x1003") << "\n";
    std::ofstream(dir / "operstate") << "up\n";
    std::ofstream(dir / "address") << "02:00:00:00:00:0" << index << "\n";
    if (physical) std::filesystem::create_directories(dir / "device");
  }
  LinkService& Service(bool root = false) {
    LinkServiceSettings settings;
    settings.survey = [this](std::vector<LinkInterface>& list) {
      return ListInterfaces(list, scratch / "net");
    };
    settings.callerIsRoot = root;
    settings.permissions = kLinkHasNetRaw | kLinkHasNetAdmin;
    service = std::make_unique<LinkService>(
        backend,
        [this](const LinkMessage& message) {
          replies.push_back(message);
          return true;
        },
        settings);
    return *service;
  }
  // Sends one request and returns the last reply.
  LinkMessage Ask(LinkMessage request) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeLinkMessage(request, bytes));
    replies.clear();
    lastAnswer = service->HandleRequest(bytes.data(), bytes.size());
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? LinkMessage{} : replies.back();
  }
  LinkMessage Request(LinkMessageType type, int32_t handle = -1) {
    LinkMessage message;
    message.type = type;
    message.handle = handle;
    message.version = kLinkProtocolVersion;
    return message;
  }
  // Greets, lists and opens eth0; its handle.
  int OpenEth0(bool root = false) {
    Service(root);
    EXPECT_EQ(Ask(Request(LinkMessageType::Hello)).type, LinkMessageType::HelloReply);
    EXPECT_EQ(Ask(Request(LinkMessageType::List)).type, LinkMessageType::ListReply);
    LinkMessage open = Request(LinkMessageType::Open);
    open.text = "eth0";
    const LinkMessage opened = Ask(open);
    EXPECT_EQ(opened.type, LinkMessageType::Opened) << opened.text;
    return opened.handle;
  }

  ScriptedBackend backend;
  std::unique_ptr<LinkService> service;
  std::vector<LinkMessage> replies;
  bool lastAnswer = true;
};

TEST_F(LinkServiceTest, ListsTheFactsAndOpensAListedPhysicalInterface) {
  Service();
  const LinkMessage hello = Ask(Request(LinkMessageType::Hello));
  EXPECT_EQ(hello.version, kLinkProtocolVersion);
  EXPECT_EQ(hello.permissions, kLinkHasNetRaw | kLinkHasNetAdmin);
  const LinkMessage list = Ask(Request(LinkMessageType::List));
  ASSERT_EQ(list.interfaces.size(), 3u);
  EXPECT_EQ(list.interfaces[1].name, "eth0");
  EXPECT_EQ(list.interfaces[1].index, 2);
  EXPECT_EQ(list.interfaces[1].use, InterfaceUse::Used);
  EXPECT_TRUE(list.interfaces[1].hasMac);
  EXPECT_EQ(list.interfaces[1].mac[5], 2);
  EXPECT_EQ(list.interfaces[2].use, InterfaceUse::Virtual);

  LinkMessage open = Request(LinkMessageType::Open);
  open.text = "eth0";
  const LinkMessage opened = Ask(open);
  ASSERT_EQ(opened.type, LinkMessageType::Opened);
  EXPECT_EQ(opened.mac, backend.adapters[0].mac);
  // The HomePlug filter goes in before any frame is handed over.
  EXPECT_EQ(backend.filtersInstalled, 1);
}

TEST_F(LinkServiceTest, RefusesWhatItMustWithAnErrorAndNoEffect) {
  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
  };
  const std::vector<Case> sends = {
      {"IPv4", Frame(0x0800)},
      {"a VLAN tag before the HomePlug type", Frame(0x8100)},
      {"over 1514 bytes", Frame(kMgmtEthertype, 1515)},
      {"a multicast source", Frame(kMgmtEthertype, 60, 0x01)},
      {"the broadcast source", Frame(kMgmtEthertype, 60, 0xFF)},
      {"no whole Ethernet header", std::vector<uint8_t>(13, 0)},
  };
  const int handle = OpenEth0();
  for (const Case& c : sends) {
    LinkMessage send = Request(LinkMessageType::Send, handle);
    send.frame = c.frame;
    const LinkMessage reply = Ask(send);
    EXPECT_EQ(reply.type, LinkMessageType::Failed) << c.what;
    EXPECT_EQ(reply.error, LinkError::Refused) << c.what;
  }
  EXPECT_TRUE(backend.sent.empty());
  LinkMessage counters = Ask(Request(LinkMessageType::Counters, handle));
  EXPECT_EQ(counters.counters.sendsRefused, sends.size());
  EXPECT_EQ(counters.counters.framesOut, 0u);

  LinkMessage filter = Request(LinkMessageType::Filter, handle);
  filter.ethertype = 0x0800;
  EXPECT_EQ(Ask(filter).error, LinkError::Refused);
  EXPECT_EQ(backend.filtersInstalled, 1);

  const std::vector<std::pair<const char*, std::string>> opens = {
      {"not a physical interface", "veth0"},
      {"not in the list it gave", "eth7"},
      {"the loopback", "lo"},
  };
  for (const auto& [what, name] : opens) {
    LinkMessage open = Request(LinkMessageType::Open);
    open.text = name;
    const LinkMessage reply = Ask(open);
    EXPECT_EQ(reply.error, LinkError::Refused) << what;
    EXPECT_NE(reply.text.find(name), std::string::npos) << reply.text;
  }
  EXPECT_EQ(backend.opened, std::vector<std::string>{"eth0"});
  // A handle it never gave.
  LinkMessage send = Request(LinkMessageType::Send, handle + 5);
  send.frame = Frame(kMgmtEthertype);
  EXPECT_EQ(Ask(send).error, LinkError::Refused);
  EXPECT_TRUE(backend.sent.empty());
}

TEST_F(LinkServiceTest, SendsBothHomePlugTypesFromAnyIndividualSource) {
  const int handle = OpenEth0();
  for (uint16_t type : {kMgmtEthertype, kAvEthertype}) {
    LinkMessage send = Request(LinkMessageType::Send, handle);
    // The local device's address, not the interface's.
    send.frame = Frame(type, 1514, 0x00);
    EXPECT_EQ(Ask(send).type, LinkMessageType::Done);
  }
  ASSERT_EQ(backend.sent.size(), 2u);
  EXPECT_EQ(backend.sent[1].bytes.size(), 1514u);
}

TEST_F(LinkServiceTest, AnInterfaceMustBeListedBeforeItOpens) {
  Service();
  Ask(Request(LinkMessageType::Hello));
  LinkMessage open = Request(LinkMessageType::Open);
  open.text = "eth0";
  EXPECT_EQ(Ask(open).error, LinkError::Refused);
  EXPECT_TRUE(backend.opened.empty());
}

TEST_F(LinkServiceTest, RootMayOpenAVirtualInterface) {
  OpenEth0(true);
  LinkMessage open = Request(LinkMessageType::Open);
  open.text = "veth0";
  EXPECT_EQ(Ask(open).type, LinkMessageType::Opened);
}

TEST_F(LinkServiceTest, NothingBeforeHelloAndAnotherVersionEndsTheExchange) {
  Service();
  EXPECT_EQ(Ask(Request(LinkMessageType::List)).error, LinkError::Version);
  EXPECT_TRUE(lastAnswer);
  const uint8_t junk[] = {0, 0, 0, 6, 2, 9};
  replies.clear();
  EXPECT_TRUE(service->HandleRequest(junk, sizeof junk));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].error, LinkError::Malformed);
  LinkMessage hello = Request(LinkMessageType::Hello);
  hello.version = kLinkProtocolVersion + 1;
  EXPECT_EQ(Ask(hello).error, LinkError::Version);
  EXPECT_FALSE(lastAnswer);
  // A reply type sent as a request is not one.
  Service();
  Ask(Request(LinkMessageType::Hello));
  EXPECT_EQ(Ask(Request(LinkMessageType::Done)).error, LinkError::Malformed);
}

TEST_F(LinkServiceTest, DeliversOnlyTheFilteredTypeAndAReceiveFailureOnce) {
  const int handle = OpenEth0();
  backend.Queue("eth0", Frame(0x0800));
  backend.Queue("eth0", Frame(kMgmtEthertype));
  backend.Queue("eth0", Frame(kAvEthertype));
  replies.clear();
  ASSERT_TRUE(service->DeliverFrames(handle, 10));
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(FrameEthertype(replies[1].frame.data(), replies[1].frame.size()), kAvEthertype);

  LinkMessage filter = Request(LinkMessageType::Filter, handle);
  filter.ethertype = kMgmtEthertype;
  EXPECT_EQ(Ask(filter).type, LinkMessageType::Done);
  backend.Queue("eth0", Frame(kAvEthertype));
  backend.Queue("eth0", Frame(kMgmtEthertype));
  replies.clear();
  service->DeliverFrames(handle, 10);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, LinkMessageType::Frame);
  EXPECT_EQ(replies[0].handle, handle);
  EXPECT_EQ(Ask(Request(LinkMessageType::Counters, handle)).counters.framesDropped, 2u);

  backend.receiveErrors["eth0"] = "eth0: gone";
  replies.clear();
  service->DeliverFrames(handle, 10);
  service->DeliverFrames(handle, 10);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, LinkMessageType::ReceiveFailed);
  EXPECT_EQ(replies[0].text, "eth0: gone");
  EXPECT_TRUE(service->ReceivingHandles().empty());
}

TEST_F(LinkServiceTest, AFilterOfZeroPassesBothHomePlugTypesAgain) {
  const int handle = OpenEth0();
  LinkMessage filter = Request(LinkMessageType::Filter, handle);
  filter.ethertype = kMgmtEthertype;
  ASSERT_EQ(Ask(filter).type, LinkMessageType::Done);
  filter.ethertype = 0;
  ASSERT_EQ(Ask(filter).type, LinkMessageType::Done);
  for (uint16_t type : {uint16_t{0x0800}, kMgmtEthertype, kAvEthertype})
    backend.Queue("eth0", Frame(type));
  replies.clear();
  ASSERT_TRUE(service->DeliverFrames(handle, 10));
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(FrameEthertype(replies[0].frame.data(), replies[0].frame.size()), kMgmtEthertype);
  EXPECT_EQ(FrameEthertype(replies[1].frame.data(), replies[1].frame.size()), kAvEthertype);
}

TEST(FramePolicyTest, TheFiltersPassTheirTypesOnly) {
  // Runs the classic BPF program over a frame, as the kernel would.
  auto passes = [](const std::vector<FilterInstruction>& program, uint16_t type) {
    const std::vector<uint8_t> frame = Frame(type);
    for (size_t pc = 0; pc < program.size();) {
      const FilterInstruction& in = program[pc];
      static uint32_t accumulator = 0;
      if (in.code == 0x28) accumulator = static_cast<uint32_t>(frame[in.k] << 8 | frame[in.k + 1]);
      if (in.code == 0x06) return in.k != 0;
      pc += 1 + (in.code == 0x15 ? (accumulator == in.k ? in.jt : in.jf) : 0);
    }
    return false;
  };
  const std::vector<FilterInstruction> opened(std::begin(kHomePlugFrameFilter),
                                              std::end(kHomePlugFrameFilter));
  for (uint16_t type : {kMgmtEthertype, kAvEthertype, uint16_t{0x0800}}) {
    EXPECT_EQ(passes(HomePlugFilter(0), type), IsHomePlugEthertype(type)) << type;
    EXPECT_EQ(passes(opened, type), IsHomePlugEthertype(type)) << type;
    EXPECT_EQ(passes(HomePlugFilter(kMgmtEthertype), type), type == kMgmtEthertype) << type;
  }
  const std::vector<FilterInstruction> management = HomePlugFilter(kMgmtEthertype);
  for (size_t i = 0; i < management.size(); ++i)
    EXPECT_EQ(management[i].k, kManagementFrameFilter[i].k);
}

}  // namespace
}  // namespace qs
