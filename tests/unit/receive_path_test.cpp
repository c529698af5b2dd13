/*
 * Drives the receive path with queued frames and a simulated clock: taking and screening frames,
 * recognising the local device, and the waits built on top of that. Frames queued on the responder
 * backend are screened as they are taken, which can fill in the adapter's MAC, kind, presence and
 * parameter flag before a wait decides whether the frame is its answer. A screened statistics
 * reply can itself start a parameter read, so one wait may contain another. Tests check the
 * adapter state, the frames sent and the exact time that passed.
 */
#include "engine/receive_path.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/model/device_model.h"
#include "tests/support/fixture.h"
#include "tests/support/responder_backend.h"

namespace qs {
namespace {

using test::Bytes;
using test::Mac;
using test::MgmtFrame;

const Bytes kHost0 = Mac("02:00:00:00:00:01");
const Bytes kLocal = Mac("00:B0:52:00:00:11");
const Bytes kRemoteA = Mac("00:B0:52:00:00:AA");
const Bytes kRemoteB = Mac("00:B0:52:00:00:BB");
const Bytes kBroadcast = Mac("FF:FF:FF:FF:FF:FF");
const Bytes kZero = Mac("00:00:00:00:00:00");
const Bytes kGroup = Mac("01:00:5E:00:00:01");

// Copies six bytes from any position: the start of a frame gives the destination MAC, offset 6 the
// sender.
Bytes MacOf(const uint8_t* p) {
  return Bytes(p, p + 6);
}
Bytes Truncated(Bytes frame, size_t length) {
  frame.resize(length);
  return frame;
}

// Two adapters are installed, eth0 as index 0 and eth1 as index 1. SetUp must run the base fixture
// first, since the backend is installed on top of it.
class ReceivePathTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    backend = &test::InstallResponderBackend(2);
  }
  LocalAdapter& Adapter(int i) { return Engine().adapters[i]; }
  // The clock starts at 1000 ms, so this is the time passed since the test began.
  uint64_t Elapsed() { return clock.NowMs() - 1000; }
  test::ResponderBackend* backend = nullptr;
};

TEST_F(ReceivePathTest, FrameToItselfIsTheLocalDeviceAndCountsAsItsReply) {
  backend->Queue("eth0", MgmtFrame(kLocal, kLocal, 0x08, 0));
  EXPECT_TRUE(WaitLocalReply(0, 50));
  EXPECT_EQ(MacOf(Adapter(0).localMac), kLocal);
  EXPECT_EQ(Adapter(0).localPresent, 1);
  EXPECT_EQ(Engine().localReplySeen, 0);  // consumed by the wait
  EXPECT_LT(Elapsed(), 50u);
}

// Sender and destination are equal here too, but broadcast is no station address, so the frame is
// passed over and the wait uses its full 20 ms.
TEST_F(ReceivePathTest, BroadcastToBroadcastIsNotTheLocalDevice) {
  backend->Queue("eth0", MgmtFrame(kBroadcast, kBroadcast, 0x08, 0));
  EXPECT_FALSE(WaitLocalReply(0, 20));
  EXPECT_EQ(Adapter(0).localPresent, 0);
  EXPECT_EQ(Elapsed(), 20u);
}

TEST_F(ReceivePathTest, FirstStatisticsReplyRecordsTheMacButIsNotCountedAsAnswer) {
  // The local device is not known yet: its reply goes to the host MAC, recognised by its type.
  backend->Queue("eth0", MgmtFrame(kHost0, kLocal, 0x1A, 187, {0x01}));
  EXPECT_FALSE(WaitLocalReply(0, 50));
  EXPECT_EQ(MacOf(Adapter(0).localMac), kLocal);
  EXPECT_EQ(Adapter(0).localPresent, 1);
  EXPECT_EQ(Adapter(0).localKind, 1);
  // A valid kind reads the local parameter block: three reads from the host MAC to broadcast,
  // waiting 50, 54 and 58 ms.
  const auto reads = backend->SentOfType(0x19);
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(MacOf(reads[0].data()), kBroadcast);
  EXPECT_EQ(MacOf(reads[0].data() + 6), kHost0);
  EXPECT_EQ(reads[0][17], 0x00);
  EXPECT_EQ(Adapter(0).detectMisses, 1);
}

// The nested read waits 50 + 54 + 58 = 162 ms, longer than the 150 ms given to the outer wait. The
// reply must still count, so the flag has to be honoured even when the time is already up.
TEST_F(ReceivePathTest, StatisticsReplyToItselfCountsEvenAfterTheNestedParameterRead) {
  // Once its MAC is known the device answers the request sent from that MAC to that MAC.
  backend->Queue("eth0", MgmtFrame(kLocal, kLocal, 0x1A, 187, {0x01}));
  EXPECT_TRUE(WaitLocalReply(0, 150));
  EXPECT_EQ(backend->SentOfType(0x19).size(), 3u);  // the nested read ran and found no answer
  EXPECT_EQ(Adapter(0).localPresent, 1);
  EXPECT_EQ(Engine().localReplySeen, 0);
}

// Kind 5 does not start the parameter read either, which is why nothing is sent.
TEST_F(ReceivePathTest, KindFiveRecordsTheMacButNotThePresence) {
  backend->Queue("eth0", MgmtFrame(kHost0, kLocal, 0x1A, 187, {0x05}));
  WaitLocalReply(0, 10);
  EXPECT_EQ(MacOf(Adapter(0).localMac), kLocal);
  EXPECT_EQ(Adapter(0).localKind, 5);
  EXPECT_EQ(Adapter(0).localPresent, 0);
  EXPECT_TRUE(backend->sent.empty());
}

// Byte 17, the first data byte, decides most cases: bit 7 set marks a request, not a reply. A
// parameter block sets paramsValid only with length byte 0x33 (51) and kind 1, and it does not
// identify the local device when its sender and destination differ.
TEST_F(ReceivePathTest, ScreeningCasesByType) {
  struct Case {
    const char* name;
    Bytes frame;
    bool local;
    bool paramsValid;
  };
  const Case cases[] = {
      {"statistics request echo (bit 7 set)", MgmtFrame(kBroadcast, kRemoteA, 0x1A, 187, {0x80}),
       false, false},
      {"type 0x1E with bit 7 clear", MgmtFrame(kHost0, kRemoteA, 0x1E, 1, {0x00}), true, false},
      {"type 0x1E with bit 7 set", MgmtFrame(kHost0, kRemoteA, 0x1E, 1, {0x81}), false, false},
      {"poll reply from a remote device", MgmtFrame(kHost0, kRemoteA, 0x08, 0), false, false},
      {"parameter block of kind 1", MgmtFrame(kHost0, kRemoteA, 0x19, 0x33, Bytes(51, 0x01)), false,
       true},
      {"parameter block of kind 2", MgmtFrame(kHost0, kRemoteA, 0x19, 0x33, Bytes(51, 0x02)), false,
       false},
      {"parameter block with another length", MgmtFrame(kHost0, kRemoteA, 0x19, 0x32, {0x01}),
       false, false},
      // Frames that end before the fields the rules read.
      {"statistics type without its data byte", MgmtFrame(kHost0, kRemoteA, 0x1A, 187), false,
       false},
      {"header only", Truncated(MgmtFrame(kHost0, kLocal, 0x1A, 0), 14), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Screening writes into the adapter, so each case must start from cleared fields or it would
    // see the result of the one before.
    Adapter(0).localPresent = 0;
    Adapter(0).paramsValid = 0;
    std::memset(Adapter(0).localMac, 0, 6);
    backend->Queue("eth0", c.frame);
    ReceiveRecord* record = TakeAndScreen(0);
    ASSERT_NE(record, nullptr);
    // Each record taken is given back with RepostReceive before the next case takes one.
    RepostReceive(record);
    EXPECT_EQ(Adapter(0).localPresent, c.local ? 1 : 0);
    EXPECT_EQ(MacIsSet(Adapter(0).localMac), c.local);
    EXPECT_EQ(Adapter(0).paramsValid, c.paramsValid ? 1 : 0);
  }
}

// Zero, broadcast and group addresses cannot belong to a device. Each case would set the MAC, the
// presence or paramsValid if its sender were accepted.
TEST_F(ReceivePathTest, SendersThatAreNoStationAreNeverTheLocalDevice) {
  struct Case {
    const char* name;
    Bytes frame;
  };
  const Case cases[] = {
      {"group address to itself", MgmtFrame(kGroup, kGroup, 0x08, 0)},
      {"zero address to itself", MgmtFrame(kZero, kZero, 0x08, 0)},
      {"statistics reply of kind 1 from zero", MgmtFrame(kHost0, kZero, 0x1A, 187, {0x01})},
      {"type 0x1E from a group address", MgmtFrame(kHost0, kGroup, 0x1E, 1, {0x00})},
      {"type 0x1E from broadcast", MgmtFrame(kHost0, kBroadcast, 0x1E, 1, {0x00})},
      {"parameter block of kind 1 from zero",
       MgmtFrame(kHost0, kZero, 0x19, 0x33, Bytes(51, 0x01))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The forged frame is passed over: the next genuine one is what the caller gets.
    backend->Queue("eth0", c.frame);
    backend->Queue("eth0", MgmtFrame(kHost0, kRemoteA, 0x08, 0));
    ReceiveRecord* record = TakeAndScreen(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(MacOf(record->frame + 6), kRemoteA);
    RepostReceive(record);
    EXPECT_EQ(Adapter(0).localPresent, 0);
    EXPECT_FALSE(MacIsSet(Adapter(0).localMac));
    EXPECT_EQ(Adapter(0).paramsValid, 0);
    EXPECT_EQ(Engine().localReplySeen, 0);
  }
  EXPECT_TRUE(backend->SentOfType(0x19).empty());
  EXPECT_EQ(TakeAndScreen(0), nullptr);
}

// With any sender allowed, mac is both input and output: it starts as broadcast and receives the
// sender that answered. It is set back to broadcast before the second wait, which would otherwise
// look for kRemoteA only.
TEST_F(ReceivePathTest, WaitsForAnySenderSkipTheForgedOnes) {
  std::memcpy(SelectedAdapter().localMac, kLocal.data(), 6);
  for (const Bytes& forged : {kZero, kBroadcast, kGroup})
    backend->Queue("eth0", MgmtFrame(kHost0, forged, 0x08, 0));
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteA, 0x08, 0));
  Bytes mac = kBroadcast;
  EXPECT_TRUE(WaitPollReply(mac.data(), true));
  EXPECT_EQ(mac, kRemoteA);

  for (const Bytes& forged : {kZero, kBroadcast, kGroup})
    backend->Queue("eth0", MgmtFrame(kHost0, forged, 0x06, 0));
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteB, 0x06, 0));
  mac = kBroadcast;
  int result = 0;
  EXPECT_TRUE(WaitKeyConfirm(mac.data(), result));
  EXPECT_EQ(mac, kRemoteB);

  // Polling the zero address itself finds nothing: its forged reply is never read.
  backend->Queue("eth0", MgmtFrame(kHost0, kZero, 0x08, 0));
  mac = kZero;
  EXPECT_FALSE(WaitPollReply(mac.data(), false));
}

// The first frame leaves 0x01 at byte 17 of slot 0. The second is just 17 bytes long, so reading
// byte 17 would find that old value, take the frame for a block of kind 1 and set paramsValid. The
// check on the slot number makes sure that both frames really shared a buffer.
TEST_F(ReceivePathTest, ShortFrameIsNeverReadWithTheBytesOfAnEarlierOne) {
  // Slot 0 first holds a full statistics reply of kind 1 from the local device ...
  Adapter(0).localPresent = 0;
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteA, 0x19, 0x33, Bytes(51, 0x01)));
  RepostReceive(TakeAndScreen(0));
  Adapter(0).paramsValid = 0;
  // ... then a frame from another sender that ends right after the length byte, in the same slot.
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteB, 0x19, 0x33));
  ReceiveRecord* record = TakeAndScreen(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->slot, 0u);
  RepostReceive(record);
  EXPECT_EQ(Adapter(0).paramsValid, 0);
}

TEST_F(ReceivePathTest, StatisticsReplyDuringTheParameterReadNestsAnotherRead) {
  backend->Queue("eth0", MgmtFrame(kHost0, kLocal, 0x1A, 187, {0x01}));
  backend->Queue("eth0", MgmtFrame(kHost0, kLocal, 0x1A, 187, {0x02}));
  WaitLocalReply(0, 10);
  // The outer run's first read, the nested run's three, then the outer run's last two.
  EXPECT_EQ(backend->SentOfType(0x19).size(), 6u);
  // The reply screened last sets the kind, so 2 replaces the 1 of the reply that began the outer
  // read.
  EXPECT_EQ(Adapter(0).localKind, 2);
  EXPECT_EQ(Adapter(0).localPresent, 1);
}

TEST_F(ReceivePathTest, ReadLocalParametersStopsAtTheFirstAnswer) {
  // The device answers each read 5 ms later with a block addressed to itself.
  backend->responder = [&](const std::string& adapter, const Bytes& frame) {
    if (frame[15] == 0x19)
      backend->QueueAfter(adapter, 5, MgmtFrame(kLocal, kLocal, 0x19, 0x33, Bytes(51, 0x01)));
  };
  ReadLocalParameters(0);
  EXPECT_EQ(backend->SentOfType(0x19).size(), 1u);
  EXPECT_EQ(Adapter(0).paramsValid, 1);
  // The count is 1 after an answered read as well as after three unanswered ones, so it does not
  // count failed requests.
  EXPECT_EQ(Adapter(0).detectMisses, 1);
}

TEST_F(ReceivePathTest, ReadLocalParametersWaitsFiftyFiftyFourFiftyEight) {
  ReadLocalParameters(1);
  EXPECT_EQ(backend->SentOfType(0x19).size(), 3u);
  EXPECT_EQ(backend->sent[0].adapter, "eth1");
  EXPECT_EQ(Elapsed(), 50u + 54u + 58u);
}

// The return value tells whether a frame was taken, and length whether it was copied. An empty
// queue gives false, while a frame of another Ethertype gives true with length 0, so callers must
// look at both.
TEST_F(ReceivePathTest, ReadAnyFrameCopiesManagementFramesOnly) {
  uint8_t buffer[1500];
  size_t length = 99;
  EXPECT_FALSE(ReadAnyFrame(buffer, length));

  const Bytes poll = MgmtFrame(kHost0, kRemoteA, 0x08, 0);
  backend->Queue("eth1", poll);  // the second adapter is read when the first has nothing
  ASSERT_TRUE(ReadAnyFrame(buffer, length));
  EXPECT_EQ(length, poll.size());
  EXPECT_EQ(Bytes(buffer, buffer + length), poll);

  Bytes other = poll;
  other[12] = 0x08;
  other[13] = 0x00;
  backend->Queue("eth0", other);
  EXPECT_TRUE(ReadAnyFrame(buffer, length));  // taken, but nothing copied
  EXPECT_EQ(length, 0u);

  // The local-reply flag never outlives one frame here.
  backend->Queue("eth0", MgmtFrame(kLocal, kLocal, 0x08, 0));
  EXPECT_TRUE(ReadAnyFrame(buffer, length));
  EXPECT_EQ(Engine().localReplySeen, 0);
  EXPECT_EQ(Adapter(0).localPresent, 1);
}

TEST_F(ReceivePathTest, DelayPassesExactlyTheTimeGiven) {
  Delay(100);
  EXPECT_EQ(Elapsed(), 100u);
}

// Neither of the first two frames fits: one has the right type but the wrong sender, the other the
// right sender but the wrong type. Both are consumed and the wait runs its full 200 ms.
TEST_F(ReceivePathTest, WaitPollReplyFromOneMacOrAnyButTheLocalDevice) {
  std::memcpy(SelectedAdapter().localMac, kLocal.data(), 6);
  Bytes mac = kRemoteB;
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteA, 0x08, 0));
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteB, 0x06, 0));
  EXPECT_FALSE(WaitPollReply(mac.data(), false));
  EXPECT_EQ(Elapsed(), 200u);

  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteB, 0x08, 0));
  EXPECT_TRUE(WaitPollReply(mac.data(), false));

  mac = kBroadcast;
  // When any sender is allowed, the local device's own reply is skipped and the next one is taken.
  backend->Queue("eth0", MgmtFrame(kHost0, kLocal, 0x08, 0));
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteA, 0x08, 0));
  EXPECT_TRUE(WaitPollReply(mac.data(), true));
  EXPECT_EQ(mac, kRemoteA);
}

// ProbeDevice writes result only on success, so the caller must set it beforehand: the 7 survives
// the unanswered probe. With highSpeed set the poll goes to broadcast, but the answer from
// kRemoteA after 30 ms still counts for that device.
TEST_F(ReceivePathTest, ProbeDeviceSetsOneOnlyWhenPolledDeviceAnswers) {
  Engine().selectedAdapter = 1;
  Bytes mac = kRemoteA;
  int result = 7;
  ProbeDevice(mac.data(), result, false);
  EXPECT_EQ(result, 7);  // left as it was
  ASSERT_EQ(backend->sent.size(), 1u);
  EXPECT_EQ(backend->sent[0].adapter, "eth1");
  EXPECT_EQ(MacOf(backend->sent[0].bytes.data()), kRemoteA);

  Engine().highSpeed = 1;  // polls go to broadcast
  backend->responder = [&](const std::string& adapter, const Bytes& frame) {
    if (frame[15] == 0x07) backend->QueueAfter(adapter, 30, MgmtFrame(kHost0, kRemoteA, 0x08, 0));
  };
  ProbeDevice(mac.data(), result, false);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(MacOf(backend->sent[1].bytes.data()), kBroadcast);
}

// The frames wait on eth1, while other tests use eth0, so the wait takes confirmations from either
// adapter. The local device and the poll reply are skipped, and the first matching sender wins,
// which leaves the one from kRemoteB unused.
TEST_F(ReceivePathTest, KeyConfirmOnBroadcastIgnoresTheLocalDevice) {
  std::memcpy(SelectedAdapter().localMac, kLocal.data(), 6);
  backend->Queue("eth1", MgmtFrame(kHost0, kLocal, 0x06, 0));
  backend->Queue("eth1", MgmtFrame(kHost0, kRemoteA, 0x08, 0));
  backend->Queue("eth1", MgmtFrame(kHost0, kRemoteA, 0x06, 0));
  backend->Queue("eth1", MgmtFrame(kHost0, kRemoteB, 0x06, 0));
  Bytes mac = kBroadcast;
  int result = 9;
  EXPECT_TRUE(WaitKeyConfirm(mac.data(), result));
  EXPECT_EQ(result, 2);
  EXPECT_EQ(mac, kRemoteA);
}

// Unlike ProbeDevice, a failed wait overwrites result, here from 9 to 0, but it leaves mac alone.
// The later answer at 3000 ms falls inside the 3700 ms limit.
TEST_F(ReceivePathTest, KeyConfirmForOneMacTimesOutAfter3700ms) {
  backend->Queue("eth0", MgmtFrame(kHost0, kRemoteA, 0x06, 0));
  Bytes mac = kRemoteB;
  int result = 9;
  EXPECT_FALSE(WaitKeyConfirm(mac.data(), result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(mac, kRemoteB);
  EXPECT_EQ(Elapsed(), 3700u);

  backend->QueueAfter("eth0", 3000, MgmtFrame(kHost0, kRemoteB, 0x06, 0));
  EXPECT_TRUE(WaitKeyConfirm(mac.data(), result));
  EXPECT_EQ(result, 2);
}

}  // namespace
}  // namespace qs
