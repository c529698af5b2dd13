/*
 * Tests the adapter layer against scripted backends: opening and closing, padding and limits on
 * sends, receive slots, traffic counters and kept receive errors. Each test installs a backend,
 * usually opens the adapters, then drives the layer's free functions and compares their results
 * with what the backend recorded. The fixture resets the process-wide state around each test, so
 * counters and slots start afresh.
 */
#include "adapter/adapter_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/model/records.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "tests/support/deliver_to_slot.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_link.h"

namespace qs {
namespace {

// A scripted backend whose sends fail, as a vanished interface's would.
class FailingSendBackend : public ScriptedBackend {
 public:
  // Only sending fails; the adapter still enumerates and opens, so the tests reach the send path
  // itself.
  bool Send(int, const uint8_t*, size_t) override { return false; }
};

// A scripted backend that counts how often it was told to hand over what it gathered.
class GatheringBackend : public ScriptedBackend {
 public:
  void Flush() override { ++flushes; }
  int flushes = 0;
};

std::vector<uint8_t> Frame(size_t length, uint8_t fill) {
  return std::vector<uint8_t>(length, fill);
}

class AdapterLinkTest : public test::Fixture {
 protected:
  // Installs a scripted backend with `count` adapters named eth0, eth1, ...
  ScriptedBackend& Install(int count, std::unique_ptr<ScriptedBackend> backend = nullptr) {
    // A test passes its own backend to change one behaviour; otherwise a plain scripted one is
    // used. The adapters are listed here but not opened, so a test can still alter them before
    // OpenAllAdapters.
    if (backend == nullptr) backend = std::make_unique<ScriptedBackend>();
    for (int i = 0; i < count; ++i) {
      ScriptedBackend::Adapter adapter;
      adapter.name = "eth" + std::to_string(i);
      adapter.mac = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(i + 1)};
      backend->adapters.push_back(adapter);
    }
    // Taken before the pointer is moved away. The object itself stays where it is, so the
    // reference holds until another backend replaces it.
    ScriptedBackend& ref = *backend;
    SetAdapterBackend(std::move(backend));
    return ref;
  }
};

// Frames a backend gathers never wait out a sleep of the engine's thread: not the engine's own
// waits, nor the tick loop's wait for its next timer.
TEST_F(AdapterLinkTest, TheBackendHandsOverWhatItGatheredBeforeEachSleep) {
  // The cast is sound because Install returns the very object it was given.
  GatheringBackend& backend =
      static_cast<GatheringBackend&>(Install(1, std::make_unique<GatheringBackend>()));
  Sleep(5);
  EXPECT_EQ(backend.flushes, 1);
  TickLoop loop;
  int ticks = 0;
  loop.StartTimer(10, [&] { ++ticks; });
  // The 10 ms timer is not due yet, so the loop has to wait once, which accounts for the second
  // flush. The first came from Sleep, and the third comes from FlushSends without any sleep.
  ASSERT_TRUE(loop.RunOnce());
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(backend.flushes, 2);
  FlushSends();
  EXPECT_EQ(backend.flushes, 3);
  // Without a backend a sleep is only a sleep.
  SetAdapterBackend(nullptr);
  Sleep(5);
}

TEST_F(AdapterLinkTest, SendPadsToSixtyAndRefusesAbove1514) {
  ScriptedBackend& backend = Install(1);
  ASSERT_TRUE(OpenAllAdapters());
  struct Case {
    size_t length;
    bool sent;
    size_t onWire;
  };
  // Both edges of each limit: 0 and 20 grow to 60, while 60 and 1514 go out at their own length.
  // 1515 is the first length refused, and 65535 is far beyond it.
  const Case cases[] = {{0, true, 60},      {20, true, 60},   {60, true, 60},
                        {1514, true, 1514}, {1515, false, 0}, {65535, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Traffic before = AdapterTraffic(0);
    size_t sentBefore = backend.sent.size();
    std::vector<uint8_t> frame = Frame(c.length, 0xA5);
    EXPECT_EQ(SendFrame(0, frame.data(), frame.size()), c.sent);
    Traffic after = AdapterTraffic(0);
    // A refused frame must neither reach the backend nor move the counters.
    if (!c.sent) {
      EXPECT_EQ(backend.sent.size(), sentBefore);
      EXPECT_EQ(after.writeCount, before.writeCount);
      EXPECT_EQ(after.writeBytes, before.writeBytes);
      continue;
    }
    ASSERT_EQ(backend.sent.size(), sentBefore + 1);
    const std::vector<uint8_t>& wire = backend.sent.back().bytes;
    ASSERT_EQ(wire.size(), c.onWire);
    // The padding must be zero bytes: a 20-byte frame carries 0xA5 in bytes 0 to 19 and 0x00 in
    // bytes 20 to 59.
    for (size_t i = 0; i < wire.size(); ++i)
      ASSERT_EQ(wire[i], i < c.length ? 0xA5 : 0x00) << "byte " << i;
    EXPECT_EQ(after.writeCount, before.writeCount + 1);
    // The counter takes the padded length, so the 20-byte frame adds 60.
    EXPECT_EQ(after.writeBytes, before.writeBytes + c.onWire);
  }
}

TEST_F(AdapterLinkTest, FailedSendIsCountedButReported) {
  Install(1, std::make_unique<FailingSendBackend>());
  ASSERT_TRUE(OpenAllAdapters());
  std::vector<uint8_t> frame = Frame(20, 1);
  EXPECT_FALSE(SendFrame(0, frame.data(), frame.size()));
  // The attempt counts although the backend refused it, and with its padded size, 60 bytes for a
  // frame of 20.
  EXPECT_EQ(AdapterTraffic(0).writeCount, 1u);
  EXPECT_EQ(AdapterTraffic(0).writeBytes, 60u);
  EXPECT_FALSE(SendFrame(1, frame.data(), frame.size()));  // no such adapter: not counted
  EXPECT_EQ(AdapterTraffic(1).writeCount, 0u);
}

TEST_F(AdapterLinkTest, LowestSlotIsHandedOutFirst) {
  Install(1);
  ASSERT_TRUE(OpenAllAdapters());
  // Different lengths and fill bytes tell the two frames apart. Slot 5 is filled before slot 2, so
  // arrival order would give the opposite result.
  std::vector<uint8_t> five = Frame(64, 5), two = Frame(70, 2);
  ASSERT_TRUE(DeliverToSlot(0, 5, five.data(), five.size()));
  ASSERT_TRUE(DeliverToSlot(0, 2, two.data(), two.size()));
  EXPECT_FALSE(DeliverToSlot(0, 2, two.data(), two.size()));  // already holds a frame

  ReceiveRecord* first = TakeReceivedFrame(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->slot, 2u);
  EXPECT_EQ(first->adapter, 0u);
  EXPECT_EQ(first->status, kSlotTaken);
  EXPECT_EQ(first->length, 70u);
  EXPECT_EQ(first->frame[0], 2);
  ReceiveRecord* second = TakeReceivedFrame(0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->slot, 5u);
  EXPECT_EQ(TakeReceivedFrame(0), nullptr);  // taken slots stay taken until reposted

  EXPECT_EQ(AdapterTraffic(0).readCount, 2u);
  // 70 + 64 bytes, each frame counted at its own length.
  EXPECT_EQ(AdapterTraffic(0).readBytes, 134u);
  // Reposting frees only the slot of this record: slot 2 accepts a frame again while slot 5 still
  // refuses one.
  RepostReceive(first);
  EXPECT_TRUE(DeliverToSlot(0, 2, two.data(), two.size()));
  EXPECT_FALSE(DeliverToSlot(0, 5, five.data(), five.size()));  // not reposted yet
}

TEST_F(AdapterLinkTest, BackendFramesFillFreeSlotsWhole) {
  ScriptedBackend& backend = Install(1);
  ASSERT_TRUE(OpenAllAdapters());
  std::vector<uint8_t> delivered = Frame(60, 9);
  // Slot 1 is occupied beforehand, so the two backend frames have to go around it into slots 0 and
  // 2. Taking in slot order then yields the 1514-byte frame, the delivered one and the 0x11 one.
  ASSERT_TRUE(DeliverToSlot(0, 1, delivered.data(), delivered.size()));
  backend.Queue("eth0", Frame(1514, 0xEE));  // a full-size frame is kept whole
  backend.Queue("eth0", Frame(60, 0x11));
  ReceiveRecord* a = TakeReceivedFrame(0);
  ReceiveRecord* b = TakeReceivedFrame(0);
  ReceiveRecord* c = TakeReceivedFrame(0);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->slot, 0u);
  EXPECT_EQ(a->length, 1514u);
  EXPECT_EQ(a->frame[1513], 0xEE);
  EXPECT_EQ(b->slot, 1u);
  EXPECT_EQ(b->frame[0], 9);
  EXPECT_EQ(c->slot, 2u);
  EXPECT_EQ(c->frame[0], 0x11);
  EXPECT_EQ(TakeReceivedFrame(0), nullptr);
}

TEST_F(AdapterLinkTest, OpensTheFirstEightThatOpenInEnumerationOrder) {
  ScriptedBackend& backend = Install(11);
  // Adapter 1 does not open and must not use up one of the eight places, so the list runs on to
  // index 8. Indices 9 and 10 are left over.
  backend.adapters[1].opens = false;
  backend.adapters[3].name = std::string(120, 'n');
  ASSERT_TRUE(OpenAllAdapters());
  ASSERT_EQ(Engine().adapterCount, 8);
  const int expected[] = {0, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const ScriptedBackend::Adapter& source = backend.adapters[expected[i]];
    // The 120-character name of adapter 3 is kept to its first 100 characters; shorter names are
    // unchanged by substr.
    EXPECT_EQ(std::string(Engine().adapters[i].name), source.name.substr(0, 100));
    // Install numbers the last MAC byte from 1, so it shows which source adapter landed in this
    // place: place 1 holds adapter 2, with byte 3.
    EXPECT_EQ(Engine().adapters[i].mac[5], source.mac[5]);
  }
  EXPECT_EQ(backend.filtersInstalled, 8);
  EXPECT_EQ(backend.opened.size(), 8u);  // the ninth and later are never opened
}

TEST_F(AdapterLinkTest, CountersKeepGrowingAcrossReopening) {
  ScriptedBackend& backend = Install(2);
  std::vector<uint8_t> frame = Frame(100, 3);
  // Each round moves one 100-byte frame each way on eth1, so after round 3 the counters stand at 3
  // frames and 300 bytes in both directions.
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(OpenAllAdapters());
    EXPECT_EQ(Engine().adapterCount, 2);
    EXPECT_TRUE(SendFrame(1, frame.data(), frame.size()));
    backend.Queue("eth1", frame);
    ReceiveRecord* record = TakeReceivedFrame(1);
    ASSERT_NE(record, nullptr);
    RepostReceive(record);
    EXPECT_TRUE(CloseAllAdapters());
    EXPECT_EQ(Engine().adapterCount, 0);
    // A send on a closed adapter fails without being counted; otherwise the write count below
    // would run ahead of the round.
    EXPECT_FALSE(SendFrame(1, frame.data(), frame.size()));
    EXPECT_EQ(TakeReceivedFrame(1), nullptr);
    Traffic traffic = AdapterTraffic(1);
    EXPECT_EQ(traffic.writeCount, static_cast<uint32_t>(round));
    EXPECT_EQ(traffic.writeBytes, 100u * round);
    EXPECT_EQ(traffic.readCount, static_cast<uint32_t>(round));
    EXPECT_EQ(traffic.readBytes, 100u * round);
  }
  // eth0 was opened in the same rounds but carried nothing, so traffic is not credited to the
  // wrong adapter.
  EXPECT_EQ(AdapterTraffic(0).writeCount, 0u);
}

TEST_F(AdapterLinkTest, EnumerationFailureOpensNothing) {
  ScriptedBackend& backend = Install(2);
  // Opening works first, so the later failure comes from the enumeration alone and not from the
  // set-up.
  ASSERT_TRUE(OpenAllAdapters());
  CloseAllAdapters();
  backend.enumerationFails = true;
  EXPECT_FALSE(OpenAllAdapters());
  EXPECT_EQ(Engine().adapterCount, 0);
  std::vector<uint8_t> frame = Frame(20, 1);
  EXPECT_FALSE(SendFrame(0, frame.data(), frame.size()));
  SetAdapterBackend(nullptr);
  EXPECT_FALSE(OpenAllAdapters());  // no backend at all
}

TEST_F(AdapterLinkTest, ReceiveFailureIsKeptPerAdapterUntilTheNextOpen) {
  ScriptedBackend& backend = Install(2);
  ASSERT_TRUE(OpenAllAdapters());
  backend.Queue("eth0", Frame(60, 0x11));
  // The record is not reposted, which does not matter here: the next take returns null because the
  // queue is empty.
  EXPECT_NE(TakeReceivedFrame(0), nullptr);
  EXPECT_EQ(TakeReceivedFrame(0), nullptr);  // nothing waiting is no failure
  EXPECT_EQ(AdapterReceiveError(0), "");

  backend.receiveErrors["eth1"] = "eth1: The interface went down";
  // The take itself returns null just as for an empty queue; only AdapterReceiveError tells the
  // two apart.
  EXPECT_EQ(TakeReceivedFrame(1), nullptr);
  EXPECT_EQ(AdapterReceiveError(1), "eth1: The interface went down");
  EXPECT_EQ(AdapterReceiveError(0), "");
  // The failure stays reported after the interface answers again, until the adapters reopen.
  backend.receiveErrors.clear();
  EXPECT_EQ(TakeReceivedFrame(1), nullptr);
  EXPECT_EQ(AdapterReceiveError(1), "eth1: The interface went down");
  // Reopening without closing first is enough to clear the kept error.
  ASSERT_TRUE(OpenAllAdapters());
  EXPECT_EQ(AdapterReceiveError(1), "");
}

}  // namespace
}  // namespace qs
