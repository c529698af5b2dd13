/*
 * Runs the frame senders against a responder backend that records each frame in its sent list,
 * then compares adapter, addresses and bytes with what the wire should carry. The fixture selects
 * adapter 1 and gives it a known local device address, so senders without an adapter argument must
 * come out on eth1. The tests steer the senders through the shared Engine() state, such as the
 * high-speed flag and the device table, and set it before sending. Refusals are checked twice: by
 * the return value and by the list staying empty.
 */
#include "engine/frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"
#include "tests/support/fixture.h"
#include "tests/support/responder_backend.h"

namespace qs {
namespace {

using test::Bytes;
using test::Mac;

const Bytes kHost0 = Mac("02:00:00:00:00:01");
// Expected as the source on eth1 even where the sender is given no source address, as in PollAll.
const Bytes kHost1 = Mac("02:00:00:00:00:02");
const Bytes kLocal1 = Mac("00:B0:52:00:00:11");
const Bytes kRemote = Mac("00:B0:52:00:00:22");
const Bytes kBroadcast = Mac("FF:FF:FF:FF:FF:FF");

class FramesTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    // Installed by reference, so the pointer only borrows the backend and the fixture never
    // deletes it.
    backend = &test::InstallResponderBackend(2);
    // Adapter 1 is selected, so a sender that wrongly used adapter 0 shows up.
    Engine().selectedAdapter = 1;
    std::memcpy(Engine().adapters[1].localMac, kLocal1.data(), 6);
  }
  test::ResponderBackend* backend = nullptr;
};

// The digit at index 3 of the adapter name doubles as the adapter index, so "eth1" gives 1; names
// need that form with a single digit.
struct SenderCase {
  const char* name;
  std::function<bool()> send;
  const char* adapter;
  size_t wireLength;
  Bytes destination;
  Bytes source;
  // Offsets count from the start of the frame, so the first one after the 14-byte Ethernet header
  // is 14.
  std::map<size_t, uint8_t> bytes;  // every other byte behind the header is zero
};

TEST_F(FramesTest, EverySenderPutsItsExactBytesOnTheWire) {
  const uint8_t override3[3] = {0x41, 0x03, 0x01};
  const uint8_t payload[3] = {0xA1, 0xA2, 0xA3};
  // Offset 16 holds a length that need not match the frame size: short frames are padded to 60
  // bytes. For vendor requests it counts the four bytes at 17 to 20 plus the payload, so 3 payload
  // bytes give 7 and none gives 3 less than that plus 1, namely 5 for the version request.
  const std::vector<SenderCase> cases = {
      {"SendPoll on a given adapter",
       [&] { return SendPoll(0, kHost1.data(), kRemote.data()); },
       "eth0",
       60,
       kRemote,
       kHost1,
       {{14, 1}, {15, 0x07}, {16, 0}}},
      {"PollAll",
       [] { return PollAll(); },
       "eth1",
       60,
       kBroadcast,
       kHost1,
       {{14, 1}, {15, 0x07}, {16, 0}}},
      {"network statistics request: length byte 187, one data byte",
       [] { return SendNetworkStatsRequest(1, kHost1.data(), kBroadcast.data()); },
       "eth1",
       60,
       kBroadcast,
       kHost1,
       {{14, 1}, {15, 0x1A}, {16, 187}, {17, 0x80}}},
      {"parameter read",
       [] { return SendParamRead(1, kLocal1.data(), kBroadcast.data(), 0x10); },
       "eth1",
       60,
       kBroadcast,
       kLocal1,
       {{14, 1}, {15, 0x19}, {16, 15}, {17, 0x10}}},
      {"local override",
       [&] { return SendLocalOverride(0, kHost0.data(), kBroadcast.data(), override3); },
       "eth0",
       60,
       kBroadcast,
       kHost0,
       {{14, 1}, {15, 0x1F}, {16, 3}, {17, 0x41}, {18, 0x03}, {19, 0x01}}},
      {"vendor request with a 3-byte payload",
       [&] { return SendVendorRequest(kRemote.data(), 0x23, payload, 3); },
       "eth1",
       60,
       kRemote,
       kHost1,
       {{14, 1},
        {15, 0x02},
        {16, 7},
        {17, 0x00},
        {18, 0x04},
        {19, 0x87},
        {20, 0x23},
        {21, 0xA1},
        {22, 0xA2},
        {23, 0xA3}}},
      {"version request",
       [] { return SendVersionRequest(); },
       "eth1",
       60,
       kBroadcast,
       kHost1,
       {{14, 1}, {15, 0x02}, {16, 5}, {17, 0x00}, {18, 0x04}, {19, 0x87}, {20, 0x10}}},
      {"vendor statistics request",
       [] { return SendVendorStatsRequest(kRemote.data()); },
       "eth1",
       60,
       kRemote,
       kHost1,
       {{14, 1}, {15, 0x02}, {16, 5}, {17, 0x00}, {18, 0x04}, {19, 0x87}, {20, 0x18}}},
      {"identification request: 272 bytes to the local device",
       [] { return SendIdentifyRequest(); },
       "eth1",
       272,
       kLocal1,
       kHost1,
       {{14, 1}, {15, 0x12}, {16, 1}, {17, 0x20}}},
  };
  for (const SenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    backend->sent.clear();
    // The traffic counters are read before and after, because only the difference belongs to this
    // case.
    const Traffic before = AdapterTraffic(c.adapter[3] - '0');
    EXPECT_TRUE(c.send());
    ASSERT_EQ(backend->sent.size(), 1u);
    EXPECT_EQ(backend->sent[0].adapter, c.adapter);
    // Starting from zeros makes the comparison cover the padding too: a stray byte anywhere in the
    // frame fails the case.
    Bytes expected(c.wireLength, 0);
    std::copy(c.destination.begin(), c.destination.end(), expected.begin());
    std::copy(c.source.begin(), c.source.end(), expected.begin() + 6);
    // EtherType 0x887B, high byte first.
    expected[12] = 0x88;
    expected[13] = 0x7B;
    for (const auto& [offset, value] : c.bytes) expected[offset] = value;
    EXPECT_EQ(backend->sent[0].bytes, expected);
    const Traffic after = AdapterTraffic(c.adapter[3] - '0');
    EXPECT_EQ(after.writeBytes - before.writeBytes, c.wireLength);
  }
}

TEST_F(FramesTest, PollEachPollsPresentSlotsInSlotOrder) {
  DeviceTable& table = SelectedTable();
  // The index here is not the slot: the third address goes into slot 3. Slot 2 stays empty, which
  // shows that the scan goes on past a gap.
  const Bytes macs[3] = {Mac("00:B0:52:00:00:A0"), Mac("00:B0:52:00:00:A1"),
                         Mac("00:B0:52:00:00:A3")};
  std::memcpy(table.devices[0].mac, macs[0].data(), 6);
  table.devices[0].present = 1;
  std::memcpy(table.devices[1].mac, macs[1].data(), 6);  // known but absent: not polled
  std::memcpy(table.devices[3].mac, macs[2].data(), 6);
  table.devices[3].present = 1;
  EXPECT_TRUE(PollEach(1));
  ASSERT_EQ(backend->sent.size(), 2u);
  EXPECT_EQ(Bytes(backend->sent[0].bytes.begin(), backend->sent[0].bytes.begin() + 6), macs[0]);
  EXPECT_EQ(Bytes(backend->sent[1].bytes.begin(), backend->sent[1].bytes.begin() + 6), macs[2]);
  EXPECT_EQ(backend->sent[1].bytes[15], 0x07);
}

TEST_F(FramesTest, HighSpeedPathsReplaceOrSkipTheirFrames) {
  Engine().highSpeed = 1;
  // Statistics go to the local device as the vendor request, reported as success.
  EXPECT_TRUE(SendNetworkStatsRequest(1, kHost1.data(), kBroadcast.data()));
  ASSERT_EQ(backend->sent.size(), 1u);
  const Bytes& frame = backend->sent[0].bytes;
  // The caller asked for broadcast, yet the frame goes to the selected adapter's local device.
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), kLocal1);
  EXPECT_EQ(frame[15], 0x02);
  EXPECT_EQ(frame[20], 0x18);
  // The local override sends nothing and reports success.
  const uint8_t bytes[3] = {1, 2, 3};
  EXPECT_TRUE(SendLocalOverride(1, kHost1.data(), kBroadcast.data(), bytes));
  // Still the one statistics frame from above, since the list was not cleared in between.
  EXPECT_EQ(backend->sent.size(), 1u);
}

TEST_F(FramesTest, ReadParamsIfLocalNeedsAPlainLocalDevice) {
  struct Case {
    int highSpeed, present, kind;
    bool sends;
  };
  // Only the first row sends: not high speed, device present, kind 1. Each other row breaks at
  // least one of these conditions.
  const Case cases[] = {{0, 1, 1, true}, {1, 1, 2, false}, {0, 0, 1, false}, {0, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.highSpeed << c.present << c.kind);
    backend->sent.clear();
    Engine().highSpeed = c.highSpeed;
    SelectedAdapter().localPresent = c.present;
    SelectedAdapter().localKind = c.kind;
    // Unlike the skipped local override, which reports success, a skipped read returns false.
    EXPECT_EQ(ReadParamsIfLocal(0x10), c.sends);
    ASSERT_EQ(backend->sent.size(), c.sends ? 1u : 0u);
    if (!c.sends) continue;
    const Bytes& frame = backend->sent[0].bytes;
    EXPECT_EQ(backend->sent[0].adapter, "eth1");
    // Twelve bytes cover both addresses: the broadcast destination, then kHost1 as the source.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 12),
              Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0, 0x02}));
    EXPECT_EQ(frame[15], 0x19);
    EXPECT_EQ(frame[17], 0x10);
  }
}

// The limit is 15 payload bytes: 16 sends nothing, while 15 goes out with length byte 15 + 4 = 19.
TEST_F(FramesTest, OversizedVendorPayloadIsRefused) {
  const uint8_t payload[16] = {};
  EXPECT_FALSE(SendVendorRequest(kRemote.data(), 0x10, payload, 16));
  EXPECT_TRUE(backend->sent.empty());
  EXPECT_TRUE(SendVendorRequest(kRemote.data(), 0x10, payload, 15));
  EXPECT_EQ(backend->sent[0].bytes[16], 19);
}

TEST_F(FramesTest, SendsOnAClosedAdapterFail) {
  // Index 5 lies beyond the adapters set up by the fixture, so the send must return false and
  // record no frame.
  EXPECT_FALSE(SendPoll(5, kHost0.data(), kBroadcast.data()));
  EXPECT_TRUE(backend->sent.empty());
}

}  // namespace
}  // namespace qs
