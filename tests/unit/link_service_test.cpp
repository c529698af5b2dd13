/*
 * Drives a LinkService through encoded request messages against a scripted backend and a scratch
 * directory laid out like sysfs, then checks the replies, what the backend recorded and the
 * counters. A request is encoded, handed to HandleRequest, and its answers are gathered in
 * `replies`; received frames take the other path, queued on the backend and pulled through by
 * DeliverFrames. Opening an interface needs Hello, then List, then Open on the same service, and
 * time moves only when a test changes `now`. A last test runs the packet filter programs in a
 * small interpreter without any service.
 */
#include "link/link_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "link/frame_policy.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_link.h"

namespace qs {
namespace {

using Bytes = std::vector<uint8_t>;

const MacBytes kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The powerline device cabled to eth0, another host on the same LAN, and a router.
const MacBytes kDevice = {0x00, 0xB0, 0x52, 0x11, 0x22, 0x33};
const MacBytes kOtherHost = {0x02, 0x99, 0x99, 0x99, 0x99, 0x99};
const MacBytes kRouter = {0x00, 0x00, 0x5E, 0x00, 0x01, 0x01};

// Builds a broadcast frame with the ethertype big-endian at bytes 12 and 13, so 0x8100 is stored
// as 0x81, 0x00. The length must be at least 14, since the header bytes are written without a
// check; a shorter frame has to be made by hand. `sourceFirst` sets just the first source byte,
// whose low bit marks a group address, as in 0x01 and 0xFF.
Bytes Frame(uint16_t ethertype, size_t length = 60, uint8_t sourceFirst = 0x00) {
  Bytes frame(length, 0);
  for (int i = 0; i < 6; ++i) frame[i] = 0xFF;
  frame[6] = sourceFirst;
  frame[11] = 0x42;
  frame[12] = static_cast<uint8_t>(ethertype >> 8);
  frame[13] = static_cast<uint8_t>(ethertype);
  return frame;
}

// Overwrites both addresses that Frame filled in: destination at bytes 0 to 5, source at 6 to 11,
// the order on the wire. The parameters come the other way round, source first.
Bytes Between(const MacBytes& source, const MacBytes& destination,
              uint16_t ethertype = kMgmtEthertype) {
  Bytes frame = Frame(ethertype);
  std::copy(destination.begin(), destination.end(), frame.begin());
  std::copy(source.begin(), source.end(), frame.begin() + 6);
  return frame;
}

// Holds one backend for the whole test while Service may replace the service many times. What the
// backend recorded, such as `opened`, therefore adds up across services unless a test clears it.
class LinkServiceTest : public test::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    AddInterface("lo", 1, 772, false);
    AddInterface("eth0", 2, 1, true);
    AddInterface("veth0", 3, 1, false);
    AddInterface("eth1", 4, 1, true);
    // The adapters and the directories above differ on purpose. eth7 can be opened by the backend
    // but has no directory, so it is never listed; lo has a directory but no adapter.
    for (const char* name : {"eth0", "veth0", "eth7", "eth1"}) {
      ScriptedBackend::Adapter adapter;
      adapter.name = name;
      // The size is read before the push, so the last bytes run 1, 2, 3, 4. eth0 gets 1 here while
      // its `address` file ends in 2, which lets a test tell the listed address from the opened
      // one.
      adapter.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(backend.adapters.size() + 1)};
      backend.adapters.push_back(adapter);
    }
    own = backend.adapters[0].mac;
  }
  // Writes the small files the survey and the inspection read. The index is pasted in as the last
  // digit of the address, so it must stay a single digit for the address to be well formed.
  void AddInterface(const std::string& name, int index, int type, bool physical) {
    const std::filesystem::path dir = scratch / "net" / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ifindex") << index << "\n";
    std::ofstream(dir / "type") << type << "\n";
    std::ofstream(dir / "flags") << (type == 772 ? "0x9" : "0x1003") << "\n";
    std::ofstream(dir / "operstate") << "up\n";
    std::ofstream(dir / "address") << "02:00:00:00:00:0" << index << "\n";
    // The `device` entry is what makes an interface count as physical; taking it away later is
    // enough to have an open refused.
    if (physical) std::filesystem::create_directories(dir / "device");
  }
  // Starts a new service that has seen no Hello, no List and no open, with a full budget of opens.
  // The lambdas copy `net` because they outlive this call, but read `now` through the fixture so
  // that a test can move the clock under a running service.
  LinkService& Service(bool root = false) {
    LinkServiceSettings settings;
    const std::filesystem::path net = scratch / "net";
    settings.survey = [net](std::vector<LinkInterface>& list) { return ListInterfaces(list, net); };
    settings.inspect = [net](const std::string& name, InterfaceVerdict& verdict) {
      return InspectInterface(name, verdict, net);
    };
    // Most tests never write this file, and eth0 still opens for them: a missing file sets no
    // limit, unlike an empty one.
    settings.allowedFile = scratch / "link.conf";
    settings.nowMs = [this] { return now; };
    settings.callerIsRoot = root;
    settings.permissions = kLinkHasNetRaw;
    service = std::make_unique<LinkService>(
        backend,
        [this](const LinkMessage& message) {
          replies.push_back(message);
          return true;
        },
        settings);
    return *service;
  }
  // Sends one request; every message it brought back.
  std::vector<LinkMessage> AskAll(LinkMessage request) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeLinkMessage(request, bytes));
    // Cleared for each request, so a test that wants to look at `replies` from a delivery must do
    // so before it asks anything else, Counters included.
    replies.clear();
    // The result says whether the exchange goes on, not whether the request succeeded: a refused
    // request can still return true.
    lastAnswer = service->HandleRequest(bytes.data(), bytes.size());
    return replies;
  }
  // Sends one request that has exactly one reply, and returns it.
  LinkMessage Ask(LinkMessage request) {
    const std::vector<LinkMessage> all = AskAll(std::move(request));
    EXPECT_EQ(all.size(), 1u);
    // With no reply an empty message is returned, so the test records the failure above and goes
    // on instead of reading past an empty vector.
    return all.empty() ? LinkMessage{} : all.back();
  }
  LinkMessage Request(LinkMessageType type, int32_t handle = -1) {
    LinkMessage message;
    message.type = type;
    message.handle = handle;
    message.version = kLinkProtocolVersion;
    return message;
  }
  LinkMessage OpenRequest(const std::string& name) {
    LinkMessage open = Request(LinkMessageType::Open);
    open.text = name;
    return open;
  }
  // Sends the frames in one Send; the SendFailed messages that came back.
  std::vector<LinkMessage> SendAll(int handle, const std::vector<Bytes>& frames) {
    // Accepted frames bring no reply, so an empty result means that the whole batch went out.
    LinkMessage send = Request(LinkMessageType::Send);
    for (const Bytes& frame : frames) send.frames.push_back({handle, frame});
    return AskAll(send);
  }
  // Greets, lists and opens `name`; its handle.
  int Open(const std::string& name = "eth0", bool root = false) {
    // The order is fixed: List is refused before Hello, and Open is refused for an interface not
    // yet listed. The open also uses up one of the budget's kOpenBurst.
    Service(root);
    EXPECT_EQ(Ask(Request(LinkMessageType::Hello)).type, LinkMessageType::HelloReply);
    EXPECT_EQ(Ask(Request(LinkMessageType::List)).type, LinkMessageType::ListReply);
    const LinkMessage opened = Ask(OpenRequest(name));
    EXPECT_EQ(opened.type, LinkMessageType::Opened) << opened.text;
    return opened.handle;
  }
  // The frames delivered after `queued` waited on eth0, in the order delivered.
  std::vector<Bytes> Delivered(int handle, const std::vector<Bytes>& queued) {
    // Frames are queued on eth0 whatever the handle is, so the handle passed in must be one for
    // eth0. `replies` is left filled, which lets callers also check how the frames were split into
    // messages.
    for (const Bytes& frame : queued) backend.Queue("eth0", frame);
    replies.clear();
    EXPECT_TRUE(service->DeliverFrames({handle}, 64));
    std::vector<Bytes> frames;
    for (const LinkMessage& message : replies)
      for (const LinkFrame& frame : message.frames) frames.push_back(frame.bytes);
    return frames;
  }
  LinkCounters Counters(int handle) {
    return Ask(Request(LinkMessageType::Counters, handle)).counters;
  }

  ScriptedBackend backend;
  // The address of the backend's eth0 adapter, which Opened reports and which frames may carry as
  // their source from the start.
  MacBytes own{};
  std::unique_ptr<LinkService> service;
  std::vector<LinkMessage> replies;
  bool lastAnswer = true;
  // Milliseconds. It stands still unless a test adds to it, so the open budget does not refill by
  // itself.
  uint64_t now = 1000;
};

TEST_F(LinkServiceTest, ListsTheFactsAndOpensAListedPhysicalInterface) {
  Service();
  const LinkMessage hello = Ask(Request(LinkMessageType::Hello));
  EXPECT_EQ(hello.version, kLinkProtocolVersion);
  EXPECT_EQ(hello.permissions, kLinkHasNetRaw);
  const LinkMessage list = Ask(Request(LinkMessageType::List));
  // Four directories, four entries: the list follows the directory tree, so the eth7 adapter does
  // not appear. eth0 and veth0 are expected at places 1 and 2, which fits their indexes 2 and 3
  // and not the alphabet.
  ASSERT_EQ(list.interfaces.size(), 4u);
  EXPECT_EQ(list.interfaces[1].name, "eth0");
  EXPECT_EQ(list.interfaces[1].index, 2);
  EXPECT_EQ(list.interfaces[1].use, InterfaceUse::Used);
  EXPECT_TRUE(list.interfaces[1].hasMac);
  // The 2 comes from the `address` file, while Opened below reports the adapter's own address,
  // which ends in 1.
  EXPECT_EQ(list.interfaces[1].mac[5], 2);
  EXPECT_EQ(list.interfaces[2].use, InterfaceUse::Virtual);

  const LinkMessage opened = Ask(OpenRequest("eth0"));
  ASSERT_EQ(opened.type, LinkMessageType::Opened);
  EXPECT_EQ(opened.mac, own);
  // The HomePlug filter goes in before any frame is handed over.
  EXPECT_EQ(backend.filtersInstalled, 1);
}

TEST_F(LinkServiceTest, RefusesWhatItMustWithAnErrorAndNoEffect) {
  struct Case {
    const char* what;
    Bytes frame;
  };
  // The length case is one byte over the limit: 14 bytes of header and 1500 of payload make 1514.
  // The last three cases are well formed and fail on the source address alone.
  const std::vector<Case> sends = {
      {"IPv4", Frame(0x0800)},
      {"a VLAN tag before the HomePlug type", Frame(0x8100)},
      {"over 1514 bytes", Frame(kMgmtEthertype, 1515)},
      {"a multicast source", Frame(kMgmtEthertype, 60, 0x01)},
      {"the broadcast source", Frame(kMgmtEthertype, 60, 0xFF)},
      {"no whole Ethernet header", Bytes(13, 0)},
      {"another host's source", Between(kOtherHost, kBroadcast)},
      {"a router's source", Between(kRouter, kDevice)},
      {"a device's source before it was heard", Between(kDevice, kBroadcast)},
  };
  const int handle = Open();
  for (const Case& c : sends) {
    const std::vector<LinkMessage> failed = SendAll(handle, {c.frame});
    ASSERT_EQ(failed.size(), 1u) << c.what;
    EXPECT_EQ(failed[0].type, LinkMessageType::SendFailed) << c.what;
    EXPECT_EQ(failed[0].error, LinkError::Refused) << c.what;
    EXPECT_EQ(failed[0].handle, handle) << c.what;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the interface's name.
    EXPECT_EQ(failed[0].text.rfind("eth0: ", 0), 0u) << failed[0].text;
  }
  EXPECT_TRUE(backend.sent.empty());
  LinkCounters counters = Counters(handle);
  // Each of the nine frames counts once as refused, and none as sent.
  EXPECT_EQ(counters.sendsRefused, sends.size());
  EXPECT_EQ(counters.framesOut, 0u);

  LinkMessage filter = Request(LinkMessageType::Filter, handle);
  // A client may narrow the filter but not widen it beyond the HomePlug types. The count stays at
  // 1, the filter put in at the open, so the refusal came before the backend was touched.
  filter.ethertype = 0x0800;
  EXPECT_EQ(Ask(filter).error, LinkError::Refused);
  EXPECT_EQ(backend.filtersInstalled, 1);

  // veth0 and eth7 both have adapters that the backend could open. That `opened` still holds only
  // eth0 afterwards shows that the service decided, not the backend.
  const std::vector<std::pair<const char*, std::string>> opens = {
      {"not a physical interface", "veth0"},
      {"not in the list it gave", "eth7"},
      {"the loopback", "lo"},
  };
  for (const auto& [what, name] : opens) {
    const LinkMessage reply = Ask(OpenRequest(name));
    EXPECT_EQ(reply.error, LinkError::Refused) << what;
    EXPECT_NE(reply.text.find(name), std::string::npos) << reply.text;
  }
  EXPECT_EQ(backend.opened, std::vector<std::string>{"eth0"});
  // A handle it never gave.
  EXPECT_EQ(SendAll(handle + 5, {Between(own, kBroadcast)})[0].error, LinkError::Refused);
  EXPECT_TRUE(backend.sent.empty());
}

TEST_F(LinkServiceTest, SendsSeveralFramesOfOneMessageFromItsOwnAddressWithoutAReply) {
  const int handle = Open();
  Bytes longest = Between(own, kDevice, kAvEthertype);
  // The longest frame allowed, the counterpart to the 1515 bytes refused above.
  longest.resize(1514);
  const std::vector<LinkMessage> failed =
      SendAll(handle, {Between(own, kBroadcast), Frame(0x0800), longest});
  // Only the refused frame is answered; the others went out in order.
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_NE(failed[0].text.find("not a HomePlug frame"), std::string::npos);
  // The refused frame stood between the two good ones, so a refusal does not stop the rest of its
  // message.
  ASSERT_EQ(backend.sent.size(), 2u);
  EXPECT_EQ(backend.sent[1].bytes, longest);
  EXPECT_EQ(Counters(handle).framesOut, 2u);
}

// A device's address is a source once the device was heard on that interface in a frame for this
// host; another host's address never is, even heard, and a device heard on one interface is no
// source on another.
TEST_F(LinkServiceTest, ASourceIsTheInterfacesOwnOrADeviceHeardOnIt) {
  // Both interfaces are opened on one service, because the point is that what is heard on eth0
  // must not carry over to eth1.
  const int eth0 = Open();
  const LinkMessage other = Ask(OpenRequest("eth1"));
  ASSERT_EQ(other.type, LinkMessageType::Opened);
  // Another host talking to its own device: not for us, so neither delivered nor heard.
  EXPECT_TRUE(Delivered(eth0, {Between(kOtherHost, kDevice)}).empty());
  // One reply to one frame is a SendFailed: the overheard frame did not make its source usable.
  EXPECT_EQ(SendAll(eth0, {Between(kOtherHost, kDevice)}).size(), 1u);
  // A forged reply from the zero address is for us, but names no device.
  EXPECT_EQ(Delivered(eth0, {Between(MacBytes{}, own)}).size(), 1u);
  EXPECT_EQ(SendAll(eth0, {Between(MacBytes{}, kBroadcast)}).size(), 1u);
  // The device answers this host.
  EXPECT_EQ(Delivered(eth0, {Between(kDevice, own)}).size(), 1u);
  // No reply means sent. The same kind of frame was refused in an earlier test, where the device
  // had not been heard; the one frame delivered just before makes the difference.
  EXPECT_TRUE(SendAll(eth0, {Between(kDevice, kBroadcast)}).empty());
  EXPECT_EQ(SendAll(other.handle, {Between(kDevice, kBroadcast)}).size(), 1u);
  ASSERT_EQ(backend.sent.size(), 1u);
  EXPECT_EQ(backend.sent[0].adapter, "eth0");

  // What was heard outlives the program's close and reopen of the interface.
  EXPECT_EQ(Ask(Request(LinkMessageType::Close, eth0)).type, LinkMessageType::Done);
  // The new handle is used from here on. No frame is delivered between the reopen and the send, so
  // the permission can come only from what was heard earlier.
  const LinkMessage reopened = Ask(OpenRequest("eth0"));
  EXPECT_TRUE(SendAll(reopened.handle, {Between(kDevice, kBroadcast)}).empty());
  EXPECT_EQ(backend.sent.size(), 2u);
}

TEST_F(LinkServiceTest, DeliversOnlyFramesForThisHost) {
  const int handle = Open();
  struct Case {
    const char* what;
    Bytes frame;
    bool delivered;
  };
  // The order matters for the last case. By then the device has been heard several times, yet a
  // frame addressed to it is still dropped: hearing a device permits sending as it, but only such
  // a send lets frames to its address in.
  const std::vector<Case> before = {
      {"to the interface", Between(kDevice, own), true},
      {"to everyone", Between(kDevice, kBroadcast), true},
      {"to a multicast group", Between(kDevice, {0x01, 0x80, 0xC2, 0, 0, 0x0E}), true},
      {"to another host", Between(kDevice, kOtherHost), false},
      {"to the device itself, not yet sent from", Between(kDevice, kDevice), false},
  };
  for (const Case& c : before)
    EXPECT_EQ(Delivered(handle, {c.frame}).size(), c.delivered ? 1u : 0u) << c.what;
  // The two cases marked false; dropped frames are counted although no message reports them.
  EXPECT_EQ(Counters(handle).framesDropped, 2u);
  // Once this host sent in the device's name, the device's answers to that name come through.
  ASSERT_TRUE(SendAll(handle, {Between(kDevice, kBroadcast)}).empty());
  EXPECT_EQ(Delivered(handle, {Between(kDevice, kDevice)}).size(), 1u);
  EXPECT_TRUE(Delivered(handle, {Between(kDevice, kOtherHost)}).empty());
}

TEST_F(LinkServiceTest, DeliversSeveralFramesPerMessageInOrderWithinTheBounds) {
  const int handle = Open();
  std::vector<Bytes> queued;
  // Eight more than one message holds, so delivery must split: kMaxBatchFrames in the first
  // message and 8 in the second.
  for (size_t i = 0; i < kMaxBatchFrames + 8; ++i) {
    queued.push_back(Between(kDevice, own));
    // Byte 20 lies past the 14-byte header, so numbering the frames there leaves addresses and
    // type alone while making a change of order visible.
    queued.back()[20] = static_cast<uint8_t>(i);
  }
  EXPECT_EQ(Delivered(handle, queued), queued);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].frames.size(), kMaxBatchFrames);
  EXPECT_EQ(replies[0].frames[0].handle, handle);
}

TEST_F(LinkServiceTest, AnInterfaceMustBeListedBeforeItOpens) {
  Service();
  Ask(Request(LinkMessageType::Hello));
  EXPECT_EQ(Ask(OpenRequest("eth0")).error, LinkError::Refused);
  // The refusal must come before the backend is asked, not after a successful open is undone.
  EXPECT_TRUE(backend.opened.empty());
}

// Between the list and the open the interface may change: each open looks at it again.
TEST_F(LinkServiceTest, AnOpenChecksTheInterfaceAfresh) {
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* said;
  };
  // The changes capture this by reference and run later in the loop, so it must stay in scope
  // until the last case is done.
  const std::filesystem::path net = scratch / "net";
  const std::vector<Case> cases = {
      {"renamed, and another took its name",
       [&] {
         // After the two renames the name eth0 leads to index 4, while the list gave it index 2.
         // The name and the kind of interface still fit, so only the index gives the swap away.
         std::filesystem::rename(net / "eth0", net / "eth5");
         std::filesystem::rename(net / "eth1", net / "eth0");
       },
       "eth0: renamed or replaced since it was listed"},
      {"gone", [&] { std::filesystem::remove_all(net / "eth0"); }, "eth0: no longer there"},
      {"no longer physical", [&] { std::filesystem::remove_all(net / "eth0" / "device"); },
       "eth0: not a physical Ethernet interface"},
      {"no longer Ethernet", [&] { std::ofstream(net / "eth0" / "type") << "512\n"; },
       "eth0: not a physical Ethernet interface"},
  };
  for (const Case& c : cases) {
    // Each case starts from a rebuilt tree, since the one before it may have renamed or removed
    // parts of it. The change has to come after List and before Open to fall into the gap under
    // test.
    std::filesystem::remove_all(net);
    AddInterface("eth0", 2, 1, true);
    AddInterface("eth1", 4, 1, true);
    backend.opened.clear();
    Service();
    Ask(Request(LinkMessageType::Hello));
    Ask(Request(LinkMessageType::List));
    c.change();
    const LinkMessage reply = Ask(OpenRequest("eth0"));
    EXPECT_EQ(reply.error, LinkError::Refused) << c.what;
    EXPECT_EQ(reply.text, c.said) << c.what;
    EXPECT_TRUE(backend.opened.empty()) << c.what;
  }
}

TEST_F(LinkServiceTest, TheAdministratorsFileNamesTheInterfacesTheGroupMayOpen) {
  struct Case {
    const char* what;
    std::string text;
    std::filesystem::perms perms;
    bool eth0Opens;
    const char* said;
  };
  // Anyone may read the file, but only its owner may write to it. The 0666 case differs in just
  // that, and is refused although it lists eth0.
  const auto kOwnerOnly = std::filesystem::perms(0644);
  const std::vector<Case> cases = {
      {"eth0 listed", "# the powerline port\neth0\n", kOwnerOnly, true, ""},
      {"eth0 left out", "eth1  # the uplink is not for the group\n\n", kOwnerOnly, false,
       "not among the interfaces"},
      {"writable by others", "eth0\n", std::filesystem::perms(0666), false,
       "writable by others than root; no interface may be opened"},
      {"a line that is no name", "eth0\neth0/../x\n", kOwnerOnly, false,
       "line 2 is not an interface name; no interface may be opened"},
      {"empty: nothing may be opened", "", kOwnerOnly, false, "not among the interfaces"},
  };
  // The file counts only when it is root's.
  if (geteuid() != 0) GTEST_SKIP() << "SKIPPED: needs root to own the administrator's file";
  const std::filesystem::path file = scratch / "link.conf";
  for (const Case& c : cases) {
    std::ofstream(file) << c.text;
    // Set in every round, because rewriting the file keeps its old mode and 0666 would carry over
    // into the next case.
    std::filesystem::permissions(file, c.perms);
    backend.opened.clear();
    Service();
    Ask(Request(LinkMessageType::Hello));
    Ask(Request(LinkMessageType::List));
    const LinkMessage reply = Ask(OpenRequest("eth0"));
    EXPECT_EQ(reply.type == LinkMessageType::Opened, c.eth0Opens) << c.what << ": " << reply.text;
    EXPECT_NE(reply.text.find(c.said), std::string::npos) << c.what << ": " << reply.text;
    EXPECT_EQ(backend.opened.size(), c.eth0Opens ? 1u : 0u) << c.what;
  }
  // Root could open any interface without the helper; the file does not bind root.
  std::ofstream(file) << "eth1\n";
  std::filesystem::permissions(file, kOwnerOnly);
  backend.opened.clear();
  Open("eth0", true);
  EXPECT_EQ(backend.opened, std::vector<std::string>{"eth0"});
}

TEST_F(LinkServiceTest, OpensAndClosesBeyondTheBudgetAreRefusedUntilItRefills) {
  const int handle = Open();
  // The open above took one of the burst.
  for (uint32_t i = 1; i < kOpenBurst; ++i) {
    // Odd rounds close and even rounds open. With a burst of 4, for example, the first open is
    // followed by close, open, close: four taken and the interface left closed. This needs
    // kOpenBurst to be even, and a Close by the first handle to be accepted after a reopen.
    const LinkMessage reply =
        Ask(i % 2 == 1 ? Request(LinkMessageType::Close, handle) : OpenRequest("eth0"));
    ASSERT_NE(reply.type, LinkMessageType::Failed) << i << ": " << reply.text;
  }
  // Closed after the odd count: the next open is over the limit and opens nothing.
  const size_t opens = backend.opened.size();
  const LinkMessage refused = Ask(OpenRequest("eth0"));
  EXPECT_EQ(refused.type, LinkMessageType::Failed);
  EXPECT_EQ(refused.error, LinkError::Busy);
  EXPECT_EQ(refused.text, "eth0: too many opens and closes; try again in a moment");
  // ReleaseIdle draws on the same budget as opens and closes.
  EXPECT_EQ(Ask(Request(LinkMessageType::ReleaseIdle)).error, LinkError::Busy);
  EXPECT_EQ(backend.opened.size(), opens);
  EXPECT_TRUE(service->ReceivingHandles().empty());

  // One millisecond short of a refill is still refused. The refused tries do not put the refill
  // off, since one millisecond more is enough for an open.
  now += kOpenRefillMs - 1;
  EXPECT_EQ(Ask(OpenRequest("eth0")).error, LinkError::Busy);
  now += 1;
  EXPECT_EQ(Ask(OpenRequest("eth0")).type, LinkMessageType::Opened);
  // The refill gave back one, and the open just took it, so even a close must wait.
  EXPECT_EQ(Ask(Request(LinkMessageType::Close, handle)).error, LinkError::Busy);
  // A pause as long as the whole burst's refill gives the whole burst back, and no more.
  now += kOpenBurst * kOpenRefillMs * 10;
  // The clock stands still during the loop, so it ends once the budget is empty. Ten times the
  // full refill has passed, yet only kOpenBurst requests may succeed.
  uint32_t taken = 0;
  while (Ask(Request(LinkMessageType::ReleaseIdle)).type == LinkMessageType::Done) ++taken;
  EXPECT_EQ(taken, kOpenBurst);
}

TEST_F(LinkServiceTest, RootMayOpenAVirtualInterface) {
  // Opening eth0 is the short way to a root service that has been greeted and has given its list;
  // the same veth0 is refused to a caller who is not root.
  Open("eth0", true);
  EXPECT_EQ(Ask(OpenRequest("veth0")).type, LinkMessageType::Opened);
}

TEST_F(LinkServiceTest, NothingBeforeHelloAndAnotherVersionEndsTheExchange) {
  Service();
  // Too early a request is refused, but the exchange stays open for a proper Hello.
  EXPECT_EQ(Ask(Request(LinkMessageType::List)).error, LinkError::Version);
  EXPECT_TRUE(lastAnswer);
  const uint8_t junk[] = {0, 0, 0, 6, 2, 9};
  replies.clear();
  // Raw bytes go straight to the service, past AskAll, which can only send what the encoder
  // produces. Malformed input is answered and does not end the exchange.
  EXPECT_TRUE(service->HandleRequest(junk, sizeof junk));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].error, LinkError::Malformed);
  LinkMessage hello = Request(LinkMessageType::Hello);
  hello.version = kLinkProtocolVersion + 1;
  EXPECT_EQ(Ask(hello).error, LinkError::Version);
  // Of the errors in this test, only a Hello with another version makes HandleRequest return
  // false.
  EXPECT_FALSE(lastAnswer);
  // A reply type sent as a request is not one.
  Service();
  Ask(Request(LinkMessageType::Hello));
  EXPECT_EQ(Ask(Request(LinkMessageType::Done)).error, LinkError::Malformed);
}

TEST_F(LinkServiceTest, DeliversOnlyTheFilteredTypeAndAReceiveFailureOnce) {
  const int handle = Open();
  std::vector<Bytes> delivered = Delivered(
      handle,
      {Between(kDevice, own, 0x0800), Between(kDevice, own), Between(kDevice, own, kAvEthertype)});
  // The 0x0800 frame is dropped even though the client set no filter; the other two keep their
  // order.
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(FrameEthertype(delivered[1].data(), delivered[1].size()), kAvEthertype);

  LinkMessage filter = Request(LinkMessageType::Filter, handle);
  filter.ethertype = kMgmtEthertype;
  EXPECT_EQ(Ask(filter).type, LinkMessageType::Done);
  delivered = Delivered(handle, {Between(kDevice, own, kAvEthertype), Between(kDevice, own)});
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, LinkMessageType::Frames);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(FrameEthertype(delivered[0].data(), delivered[0].size()), kMgmtEthertype);
  // One 0x0800 frame from the first delivery and one kAvEthertype frame from the second.
  EXPECT_EQ(Counters(handle).framesDropped, 2u);

  backend.receiveErrors["eth0"] = "eth0: gone";
  replies.clear();
  // Two rounds over the same handle must give one ReceiveFailed, after which the handle is no
  // longer among those receiving.
  service->DeliverFrames({handle}, 10);
  service->DeliverFrames({handle}, 10);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].type, LinkMessageType::ReceiveFailed);
  EXPECT_EQ(replies[0].text, "eth0: gone");
  EXPECT_TRUE(service->ReceivingHandles().empty());
}

TEST_F(LinkServiceTest, AFilterOfZeroPassesBothHomePlugTypesAgain) {
  const int handle = Open();
  LinkMessage filter = Request(LinkMessageType::Filter, handle);
  filter.ethertype = kMgmtEthertype;
  ASSERT_EQ(Ask(filter).type, LinkMessageType::Done);
  // Zero stands for both HomePlug types, not for everything: the 0x0800 frame below is still held
  // back.
  filter.ethertype = 0;
  ASSERT_EQ(Ask(filter).type, LinkMessageType::Done);
  const std::vector<Bytes> delivered =
      Delivered(handle, {Between(kDevice, own, 0x0800), Between(kDevice, own, kMgmtEthertype),
                         Between(kDevice, own, kAvEthertype)});
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(FrameEthertype(delivered[0].data(), delivered[0].size()), kMgmtEthertype);
  EXPECT_EQ(FrameEthertype(delivered[1].data(), delivered[1].size()), kAvEthertype);
}

TEST(FramePolicyTest, TheFiltersPassTheirTypesOnly) {
  // Runs the classic BPF program over a frame, as the kernel would.
  auto passes = [](const std::vector<FilterInstruction>& program, uint16_t type) {
    const std::vector<uint8_t> frame = Frame(type);
    for (size_t pc = 0; pc < program.size();) {
      const FilterInstruction& in = program[pc];
      static uint32_t accumulator = 0;
      // Code 0x28 loads two bytes at offset k, high byte first. With k at 12, the bytes 0x08 and
      // 0x00 give 0x0800, the ethertype.
      if (in.code == 0x28) accumulator = static_cast<uint32_t>(frame[in.k] << 8 | frame[in.k + 1]);
      // Code 0x06 ends the program; its k is the number of bytes to keep, so 0 drops the frame.
      if (in.code == 0x06) return in.k != 0;
      // Code 0x15 compares with k and skips jt or jf instructions, counted from the next one;
      // other codes just step on by one.
      pc += 1 + (in.code == 0x15 ? (accumulator == in.k ? in.jt : in.jf) : 0);
    }
    return false;
  };
  // The fixed program must decide like the one built for a filter of 0, so both are run over the
  // same types.
  const std::vector<FilterInstruction> opened(std::begin(kHomePlugFrameFilter),
                                              std::end(kHomePlugFrameFilter));
  for (uint16_t type : {kMgmtEthertype, kAvEthertype, uint16_t{0x0800}}) {
    EXPECT_EQ(passes(HomePlugFilter(0), type), IsHomePlugEthertype(type)) << type;
    EXPECT_EQ(passes(opened, type), IsHomePlugEthertype(type)) << type;
    EXPECT_EQ(passes(HomePlugFilter(kMgmtEthertype), type), type == kMgmtEthertype) << type;
  }
  const std::vector<FilterInstruction> management = HomePlugFilter(kMgmtEthertype);
  // Only the operands are compared here; the codes and jumps of the built program are covered by
  // running it above.
  for (size_t i = 0; i < management.size(); ++i)
    EXPECT_EQ(management[i].k, kManagementFrameFilter[i].k);
}

}  // namespace
}  // namespace qs
