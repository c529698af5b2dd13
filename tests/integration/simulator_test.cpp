// The simulated devices at the byte level: each request kind built by hand, sent through the
// adapter layer, and the replies read back in virtual time. Also the key rule, loss, latency,
// unplugging, the frame filter, and the engine's own sequences against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "adapter/adapter_link.h"
#include "engine/detection.h"
#include "engine/key_sequences.h"
#include "engine/model/device_model.h"
#include "engine/replies.h"
#include "frontend/startup.h"
#include "sim/sim_config.h"
#include "sim/sim_link.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using Frame = std::vector<uint8_t>;

// The parsed bytes are copied into a fixed six-byte array, so the text must not give more than
// six.
MacAddress M(const std::string& text) {
  std::vector<uint8_t> bytes = test::Mac(text);
  MacAddress mac{};
  std::copy(bytes.begin(), bytes.end(), mac.begin());
  return mac;
}

const MacAddress kHost = M("02:51:4D:00:00:01");
const MacAddress kLocal = M("00:50:C2:4A:10:01");
const MacAddress kBroadcast = M("FF:FF:FF:FF:FF:FF");
// The order matches the remotes of the default configuration. Tests compare reply i or station
// entry i with kRemote[i], so both lists must change together.
const MacAddress kRemote[5] = {M("00:50:C2:4A:10:02"), M("00:50:C2:4A:10:03"),
                               M("00:50:C2:4A:10:04"), M("00:50:C2:4A:10:05"),
                               M("00:50:C2:4A:10:06")};
// The default local device and its remotes start on this network key, which is why they hear each
// other before a test installs another one.
const NetworkKey kFactoryKey = {0x46, 0xD6, 0x13, 0xE0, 0xF8, 0x4A, 0x76, 0x4C};

// A management frame: header, one entry (type, length byte, data), zero bytes up to `total`.
Frame Request(const MacAddress& destination, const MacAddress& source, uint8_t type,
              uint8_t lengthByte, const Frame& data, size_t total) {
  // The header takes 17 bytes: 14 of Ethernet, the entry count, the type and the length byte. Data
  // that goes past `total` enlarges the frame. The length byte is the caller's and isn't checked
  // against the data: the statistics request announces 187 but carries one byte plus padding.
  Frame frame(std::max(total, 17 + data.size()), 0);
  std::copy(destination.begin(), destination.end(), frame.begin());
  std::copy(source.begin(), source.end(), frame.begin() + 6);
  frame[12] = 0x88;
  frame[13] = 0x7B;
  frame[14] = 1;
  frame[15] = type;
  frame[16] = lengthByte;
  std::copy(data.begin(), data.end(), frame.begin() + 17);
  return frame;
}

// Type 7 is the poll; a device that hears it answers with type 8.
Frame Poll(const MacAddress& to) {
  return Request(to, kHost, 7, 0, {}, 18);
}
// Bit 0x80 in the first data byte marks a request; without it the same type is a reply. The source
// is a parameter because the answer goes back to that MAC.
Frame StatsRequest(const MacAddress& from) {
  return Request(kBroadcast, from, 26, 187, {0x80}, 38);
}
Frame ParamRead(uint8_t selector) {
  return Request(kBroadcast, kHost, 25, 15, {selector}, 32);
}
// The select byte and the 8-byte key make up the announced length of 9, so the entry ends at byte
// 26, inside the 32-byte frame.
Frame KeyEntry(const MacAddress& to, uint8_t select, const NetworkKey& key) {
  Frame data = {select};
  data.insert(data.end(), key.begin(), key.end());
  return Request(to, kHost, 4, 9, data, 32);
}
// A key entry followed by a local override entry (31, 3 bytes).
Frame KeyWithOverride(const MacAddress& to, uint8_t select, const NetworkKey& key, uint8_t a,
                      uint8_t b, uint8_t c) {
  // The second entry starts right behind the first, at 17 + 9 = 26, and the count in byte 14 must
  // rise to 2 with it. Its last byte, 30, still fits into the 32 bytes.
  Frame frame = KeyEntry(to, select, key);
  frame[14] = 2;
  frame[26] = 31;
  frame[27] = 3;
  frame[28] = a;
  frame[29] = b;
  frame[30] = c;
  return frame;
}
// The reply carries the same three leading bytes and the subtype with its top bit set: 0x10 is
// answered by 0x90 and 0x18 by 0x98.
Frame VendorRequest(const MacAddress& to, uint8_t subtype) {
  return Request(to, kHost, 2, 5, {0x00, 0x04, 0x87, subtype, 0x00}, 36);
}

MacAddress Source(const Frame& frame) {
  MacAddress mac{};
  std::copy(frame.begin() + 6, frame.begin() + 12, mac.begin());
  return mac;
}
MacAddress Destination(const Frame& frame) {
  MacAddress mac{};
  std::copy(frame.begin(), frame.begin() + 6, mac.begin());
  return mac;
}
// The HomePlug 1.0 statistics store the low byte first, the High Speed statistics the high byte
// first. Reading one with the other's helper swaps the bytes: 34 12 is 0x1234 here and 0x3412 in
// Be16.
uint16_t Le16(const Frame& frame, size_t at) {
  return frame[at] | frame[at + 1] << 8;
}
uint16_t Be16(const Frame& frame, size_t at) {
  return frame[at] << 8 | frame[at + 1];
}
NetworkKey KeyAt(const Frame& frame, size_t at) {
  NetworkKey key{};
  std::copy(frame.begin() + at, frame.begin() + at + 8, key.begin());
  return key;
}

// Remotes 2 to 4 keep their default kind, so a version request gets three replies: from the local
// device and from remotes 0 and 1.
SimConfig HighSpeedConfig() {
  SimConfig config = DefaultSimConfig();
  config.adapters[0].local->kind = SimKind::HighSpeed;
  config.adapters[0].local->firmware = {0, 3, 5, "Local HS", "fw-local"};
  config.remotes[0].kind = SimKind::HighSpeed;
  config.remotes[0].firmware = {1, 1, 21, "Remote HS", ""};
  config.remotes[1].kind = SimKind::HighSpeed;
  return config;
}

// A test starts a network, sends hand-built frames through the adapter layer, moves the virtual
// clock and takes the replies that are due. Device gives direct access to a simulated device, to
// check its keys or to change its state between two exchanges.
class SimulatorTest : public test::Fixture {
 protected:
  // A further call within one test puts a new network in place of the old one, so references
  // obtained from Device before it must not be used afterwards.
  void Start(const SimConfig& config) {
    net = UseSimulatedNetwork(config);
    ASSERT_TRUE(OpenAllAdapters());
  }
  void Send(const Frame& frame, int adapter = 0) {
    ASSERT_TRUE(SendFrame(adapter, frame.data(), frame.size()));
  }
  // Every reply readable now on `adapter`.
  std::vector<Frame> Take(int adapter = 0) {
    // The bytes are copied before RepostReceive hands the record back, as the record may then be
    // filled again. The loop ends when no reply is due at the current virtual time.
    std::vector<Frame> frames;
    while (ReceiveRecord* record = TakeReceivedFrame(adapter)) {
      frames.emplace_back(record->frame, record->frame + record->length);
      RepostReceive(record);
    }
    return frames;
  }
  // Sends and returns the replies once the default latency has passed.
  std::vector<Frame> Exchange(const Frame& frame, int adapter = 0) {
    // One millisecond is enough for the default latency alone. A test with a longer latency has to
    // send, advance the clock and take the replies itself.
    Send(frame, adapter);
    clock.Advance(1);
    return Take(adapter);
  }
  // The lookup result is dereferenced unchecked, so the MAC must belong to a device of the current
  // network. The reference is to the live device: assigning its networkKey takes effect at the
  // next exchange.
  SimDevice& Device(const MacAddress& mac) { return *net->FindDevice(mac.data()); }

  std::shared_ptr<SimNetwork> net;
};

TEST_F(SimulatorTest, DefaultNetworkHasOneAdapterOneLocalDeviceAndFiveRemotes) {
  SimConfig config = DefaultSimConfig();
  ASSERT_EQ(config.adapters.size(), 1u);
  ASSERT_TRUE(config.adapters[0].local.has_value());
  EXPECT_EQ(config.adapters[0].local->kind, SimKind::HomePlug10);
  ASSERT_EQ(config.remotes.size(), 5u);
  std::vector<double> rates;
  for (const SimDeviceConfig& remote : config.remotes) rates.push_back(remote.rateMbps);
  std::sort(rates.begin(), rates.end());
  // On a sorted list std::unique returns the end only if no two neighbours are equal, so this
  // proves that the rates differ. Tests can then tell the stations apart by rate.
  EXPECT_EQ(std::unique(rates.begin(), rates.end()), rates.end());
  EXPECT_EQ(config.remotes[0].password, "ABCD-EFGH-IJKL-MNOP");

  Start(config);
  // A device key is derived from the device's password, whereas the network key starts at the
  // factory value whatever the password.
  EXPECT_EQ(Device(kRemote[0]).deviceKey, KeyOf("ABCD-EFGH-IJKL-MNOP"));
  EXPECT_EQ(Device(kRemote[0]).networkKey, kFactoryKey);
}

TEST_F(SimulatorTest, PollIsAnsweredByEveryDeviceOnTheLocalNetworkKey) {
  Start(DefaultSimConfig());
  // The replies come in the order of the configured remotes, so the loop can compare them by
  // index.
  std::vector<Frame> replies = Exchange(Poll(kBroadcast));
  ASSERT_EQ(replies.size(), 5u);
  for (size_t i = 0; i < replies.size(); ++i) {
    const Frame& reply = replies[i];
    EXPECT_EQ(reply.size(), 60u);
    EXPECT_EQ(Destination(reply), kHost);
    EXPECT_EQ(Source(reply), kRemote[i]);
    EXPECT_EQ(reply[12], 0x88);
    EXPECT_EQ(reply[13], 0x7B);
    EXPECT_EQ(reply[14], 1);
    EXPECT_EQ(reply[15], 8);
    EXPECT_EQ(reply[16], 22);
  }
  // A device on another network key is silent; a unicast poll reaches only its target.
  Device(kRemote[1]).networkKey = KeyOf("Elsewhere");
  EXPECT_EQ(Exchange(Poll(kBroadcast)).size(), 4u);
  EXPECT_TRUE(Exchange(Poll(kRemote[1])).empty());
  replies = Exchange(Poll(kRemote[3]));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(Source(replies[0]), kRemote[3]);
  // The local device itself does not answer polls.
  EXPECT_TRUE(Exchange(Poll(kLocal)).empty());
}

TEST_F(SimulatorTest, NetworkStatisticsReplyCarriesKindCountersAndStationEntries) {
  SimConfig config = DefaultSimConfig();
  config.adapters[0].local->statsKind = 3;
  // The two bytes of each counter differ, so a swapped byte order would show.
  config.adapters[0].local->fails = 0x1234;
  config.adapters[0].local->drops = 0x0506;
  Start(config);
  std::vector<Frame> replies = Exchange(StatsRequest(kHost));
  ASSERT_EQ(replies.size(), 1u);
  const Frame& reply = replies[0];
  // 24 bytes come before the station table, and 15 slots of 12 bytes follow: 24 + 180 = 204. The
  // length byte counts from byte 17, hence 204 - 17 = 187.
  EXPECT_EQ(reply.size(), 204u);
  EXPECT_EQ(Destination(reply), kHost);
  EXPECT_EQ(Source(reply), kLocal);
  EXPECT_EQ(reply[15], 26);
  EXPECT_EQ(reply[16], 187);
  EXPECT_EQ(reply[17], 3);
  EXPECT_EQ(Le16(reply, 20), 0x1234);
  EXPECT_EQ(Le16(reply, 22), 0x0506);
  for (size_t i = 0; i < 15; ++i) {
    // Slot 2, for example, starts at 24 + 24 = 48, with its MAC at 48, its rate at 54, its fails
    // at 56 and its drops at 58. Slots past the five stations must be zero.
    size_t at = 24 + 12 * i;
    if (i >= 5) {
      EXPECT_TRUE(std::all_of(reply.begin() + at, reply.begin() + at + 12,
                              [](uint8_t b) { return b == 0; }));
      continue;
    }
    EXPECT_TRUE(std::equal(kRemote[i].begin(), kRemote[i].end(), reply.begin() + at));
    const SimDeviceConfig& remote = config.remotes[i];
    // The frame holds the rate as a 16-bit value, so converting it back gives a nearby number, not
    // the exact configured one.
    EXPECT_NEAR(RateFromValue(Le16(reply, at + 6), RateFormula::HomePlug10), remote.rateMbps, 0.02);
    EXPECT_EQ(Le16(reply, at + 8), remote.fails);
    EXPECT_EQ(Le16(reply, at + 10), remote.drops);
  }
}

TEST_F(SimulatorTest, NetworkStatisticsFromTheLocalMacComesBackToThatMac) {
  SimConfig config = DefaultSimConfig();
  config.adapters[0].local->statsKind = 5;  // out of range, still reported as it is
  Start(config);
  // The request names the local device's own MAC as source, so source and destination of the reply
  // are the same address.
  std::vector<Frame> replies = Exchange(StatsRequest(kLocal));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(Destination(replies[0]), kLocal);
  EXPECT_EQ(Source(replies[0]), kLocal);
  EXPECT_EQ(replies[0][17], 5);
  // A type-26 frame without the request bit is a reply, not a request.
  EXPECT_TRUE(Exchange(Request(kBroadcast, kHost, 26, 187, {0x01}, 38)).empty());
}

TEST_F(SimulatorTest, NetworkStatisticsListAtMost15Stations) {
  SimConfig config = DefaultSimConfig();
  config.remotes.clear();
  for (int i = 0; i < 40; ++i) {
    SimDeviceConfig device;
    device.mac = {0x00, 0x50, 0xC2, 0x4B, 0x00, static_cast<uint8_t>(i)};
    // Distinct passwords give the devices distinct device keys.
    device.password = "PASS-" + std::to_string(i);
    config.remotes.push_back(device);
  }
  Start(config);
  EXPECT_FALSE(net->AddRemote(SimDeviceConfig{}));  // the 41st
  // The limit of 15 is one of the statistics frame, not of the network: the poll still reaches all
  // 40 remotes.
  EXPECT_EQ(Exchange(Poll(kBroadcast)).size(), 40u);
  std::vector<Frame> replies = Exchange(StatsRequest(kHost));
  ASSERT_EQ(replies.size(), 1u);
  // Slot 14 starts at 24 + 168 = 192, and offset 5 is the last MAC byte, which the loop above set
  // to the device's index.
  EXPECT_EQ(replies[0][24 + 12 * 14 + 5], 14);  // the 15th entry is the 15th device
}

TEST_F(SimulatorTest, ParameterBlockHoldsOwnKeySelectNetworkKeyAndOverrides) {
  Start(DefaultSimConfig());
  // The selector changes one byte of the reply, the data byte before the block: 0x00 gives 1 and
  // 0x10 gives 2. The block checks below hold for both.
  for (auto [selector, dataByte] : {std::pair<uint8_t, uint8_t>{0x00, 1}, {0x10, 2}}) {
    std::vector<Frame> replies = Exchange(ParamRead(selector));
    ASSERT_EQ(replies.size(), 1u);
    const Frame& reply = replies[0];
    // The 50-byte block starts at byte 18, so the reply has 68 bytes and its length byte is 1 + 50
    // = 51.
    EXPECT_EQ(reply.size(), 68u);
    EXPECT_EQ(Destination(reply), kHost);
    EXPECT_EQ(Source(reply), kLocal);
    EXPECT_EQ(reply[15], 25);
    EXPECT_EQ(reply[16], 51);
    EXPECT_EQ(reply[17], dataByte);
    // Offsets are within the block: the device's own key fills 6 to 13, the select is at 14, the
    // network key fills 15 to 22, and the override bytes start at 23.
    EXPECT_EQ(KeyAt(reply, 18 + 6), KeyOf("WXYZ-2345-6789-ABCD"));
    EXPECT_EQ(reply[18 + 14], 1);
    EXPECT_EQ(KeyAt(reply, 18 + 15), kFactoryKey);
    EXPECT_EQ(reply[18 + 23], 0);
    // Bytes 18 to 24 are not all equal: the block is not blank.
    EXPECT_FALSE(std::equal(reply.begin() + 18, reply.begin() + 24, reply.begin() + 19));
  }
}

TEST_F(SimulatorTest, BlankParameterBlockIsFiftyEqualBytes) {
  SimConfig config = DefaultSimConfig();
  config.adapters[0].local->blankParamBlock = true;
  config.adapters[0].local->blankFill = 0xA5;
  Start(config);
  std::vector<Frame> replies = Exchange(ParamRead(0));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(std::all_of(replies[0].begin() + 18, replies[0].begin() + 68,
                          [](uint8_t b) { return b == 0xA5; }));
}

TEST_F(SimulatorTest, KeyInstallationsChangeTheBlockAsTheEngineMirrorsThem) {
  Start(DefaultSimConfig());
  const NetworkKey key = KeyOf("Private Net");
  // Select 1 to broadcast with a kept override: key, select and override bytes are stored.
  EXPECT_TRUE(Exchange(KeyWithOverride(kBroadcast, 1, key, 0x40, 0x00, 1)).empty());
  // The reference follows the live device, so the checks further down see what later frames do to
  // it.
  SimDevice& local = Device(kLocal);
  EXPECT_EQ(local.networkKey, key);
  // at(0) throws when no reply came, which fails the test here instead of reading past an empty
  // vector.
  Frame block = Exchange(ParamRead(0)).at(0);
  EXPECT_EQ(block[18 + 14], 1);
  EXPECT_EQ(KeyAt(block, 18 + 15), key);
  EXPECT_EQ(block[18 + 23], 0x40);
  EXPECT_EQ(block[18 + 24], 0x00);
  EXPECT_EQ(block[18 + 25], 1);

  // Select 0 and a temporary override (bit 0 of the second byte): the block stays.
  const NetworkKey deviceKey = KeyOf("ABCD-EFGH-IJKL-MNOP");
  Exchange(KeyWithOverride(kBroadcast, 0, deviceKey, 0x40, 0x01, 0));
  // The select-0 key is held apart from the block. The next check compares the whole reply with
  // the earlier one, so a changed network key, select or override byte would show.
  EXPECT_EQ(local.select0Key, deviceKey);
  EXPECT_EQ(Exchange(ParamRead(0)).at(0), block);
  // A separate override frame is recorded too, and kept when it is not temporary.
  Exchange(Request(kBroadcast, kHost, 31, 3, {0x40, 0x01, 0x01}, 20));
  EXPECT_EQ(Exchange(ParamRead(0)).at(0), block);
  Exchange(Request(kBroadcast, kHost, 31, 3, {0x41, 0x00, 0x07}, 20));
  // Four overrides were sent, two inside key frames and two in frames of their own, and all are
  // logged in order. Index 1 is the temporary one from the select-0 frame. Of the last two, just
  // the final one, with bit 0 of its second byte clear, reaches the block.
  ASSERT_EQ(local.overrides.size(), 4u);
  EXPECT_EQ(local.overrides[1], (std::array<uint8_t, 3>{0x40, 0x01, 0}));
  EXPECT_EQ(Exchange(ParamRead(0)).at(0)[18 + 25], 0x07);

  // The remote devices now hear a local device on another key: no poll replies.
  EXPECT_TRUE(Exchange(Poll(kBroadcast)).empty());
}

TEST_F(SimulatorTest, RemoteTakesTheNetworkKeyOnlyUnderItsOwnDeviceKey) {
  Start(DefaultSimConfig());
  const NetworkKey key = KeyOf("Private Net");
  // Wrong device key in select 0: the target keeps its key and stays silent.
  Exchange(KeyEntry(kBroadcast, 0, KeyOf("QRST-UVWX-YZAB-CDEF")));
  // The password tried belongs to remote 1, but the frame is addressed to remote 0. Neither may
  // take the key: remote 0 has another device key, and remote 1 isn't the destination.
  EXPECT_TRUE(Exchange(KeyEntry(kRemote[0], 1, key)).empty());
  EXPECT_EQ(Device(kRemote[0]).networkKey, kFactoryKey);
  EXPECT_EQ(Device(kRemote[1]).networkKey, kFactoryKey);  // not the addressed device

  // Its own device key: it takes the key and confirms from its MAC.
  Exchange(KeyEntry(kBroadcast, 0, KeyOf("ABCD-EFGH-IJKL-MNOP")));
  std::vector<Frame> replies = Exchange(KeyEntry(kRemote[0], 1, key));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][15], 6);
  EXPECT_EQ(Source(replies[0]), kRemote[0]);
  EXPECT_EQ(Destination(replies[0]), kHost);
  EXPECT_EQ(Device(kRemote[0]).networkKey, key);
  // The count of 1 also shows that the refused attempt before was not confirmed.
  EXPECT_EQ(Device(kRemote[0]).keyConfirmations, 1u);
  // The local device's own network key did not change.
  EXPECT_EQ(Device(kLocal).networkKey, kFactoryKey);

  // A broadcast installation reaches the mains under the select-0 key too.
  Exchange(KeyEntry(kBroadcast, 0, KeyOf("GHJK-LMNP-QRST-UVWX")));
  // The broadcast is taken by the local device, silently, and by remote 2, whose password is in
  // select 0. The single reply is therefore the remote's confirmation.
  replies = Exchange(KeyEntry(kBroadcast, 1, key));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(Source(replies[0]), kRemote[2]);
  // Local device, remote 0 and remote 2 now share the key.
  replies = Exchange(Poll(kBroadcast));
  // Remote 0 answers again because the local device has now moved to the key that remote 0 took
  // earlier.
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(Source(replies[0]), kRemote[0]);
  EXPECT_EQ(Source(replies[1]), kRemote[2]);
}

TEST_F(SimulatorTest, HighSpeedVersionRepliesFromLocalAndRemoteDevices) {
  Start(HighSpeedConfig());
  std::vector<Frame> replies = Exchange(VendorRequest(kBroadcast, 0x10));
  ASSERT_EQ(replies.size(), 3u);
  const Frame& local = replies[0];
  EXPECT_EQ(Source(local), kLocal);
  EXPECT_EQ(Destination(local), kHost);
  EXPECT_EQ(local[15], 2);
  // The sum follows the layout from byte 17: 4 leading bytes with the subtype, 5 bytes up to the
  // last version number, then two texts of 8 characters, each after its own length byte. That is
  // 27, so the data ends before byte 44.
  EXPECT_EQ(local[16], 4 + 5 + 1 + 8 + 1 + 8);
  EXPECT_EQ(local[17], 0x00);
  EXPECT_EQ(local[18], 0x04);
  EXPECT_EQ(local[19], 0x87);
  EXPECT_EQ(local[20], 0x90);
  // Bit 0 of this byte tells the senders apart: clear in the local device's reply, set in a
  // remote's.
  EXPECT_EQ(local[21] & 1, 0);
  EXPECT_EQ(local[23], 0);
  EXPECT_EQ(local[24], 3);
  EXPECT_EQ(local[25], 5);
  EXPECT_EQ(local[26], 8);
  EXPECT_EQ(std::string(local.begin() + 27, local.begin() + 35), "Local HS");
  EXPECT_EQ(local[35], 8);
  EXPECT_EQ(std::string(local.begin() + 36, local.begin() + 44), "fw-local");

  const Frame& remote = replies[1];
  EXPECT_EQ(Source(remote), kRemote[0]);
  EXPECT_EQ(remote[21] & 1, 1);
  EXPECT_EQ(remote[23], 1);
  EXPECT_EQ(remote[25], 21);
  EXPECT_EQ(remote[26], 9);
  // The second length byte has no fixed place, since it follows the first text: 27 + 9 = 36 for
  // "Remote HS", but 35 for the 8 characters of "Local HS".
  EXPECT_EQ(remote[36], 0);  // empty second string
  EXPECT_EQ(Source(replies[2]), kRemote[1]);

  // High Speed local devices do not answer the HomePlug 1.0 statistics and parameter reads.
  EXPECT_TRUE(Exchange(StatsRequest(kHost)).empty());
  EXPECT_TRUE(Exchange(ParamRead(0)).empty());
}

TEST_F(SimulatorTest, HomePlug10LocalDevicePassesTheVersionRequestToHighSpeedRemotes) {
  SimConfig config = DefaultSimConfig();
  config.remotes[2].kind = SimKind::HighSpeed;
  Start(config);
  std::vector<Frame> replies = Exchange(VendorRequest(kBroadcast, 0x10));
  // The HomePlug 1.0 local device passes the request on without answering it, so the one High
  // Speed remote is the sole sender.
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(Source(replies[0]), kRemote[2]);
  EXPECT_EQ(replies[0][21] & 1, 1);
  // Vendor statistics and identification need a High Speed local device.
  EXPECT_TRUE(Exchange(VendorRequest(kLocal, 0x18)).empty());
  EXPECT_TRUE(Exchange(Request(kLocal, kHost, 18, 1, {0x20}, 272)).empty());
}

TEST_F(SimulatorTest, HighSpeedStatisticsAndIdentification) {
  SimConfig config = HighSpeedConfig();
  config.remotes[0].rateMbps = 45.0;
  config.remotes[1].rateMbps = 9.0;
  config.remotes[2].rateMbps = 4.0;
  Start(config);
  std::vector<Frame> replies = Exchange(VendorRequest(kLocal, 0x18));
  ASSERT_EQ(replies.size(), 1u);
  const Frame& stats = replies[0];
  EXPECT_EQ(Source(stats), kLocal);
  EXPECT_EQ(stats[15], 2);
  EXPECT_EQ(stats[20], 0x98);
  // Entries take 14 bytes and start at byte 21, behind four leading bytes. With five of them the
  // data is 4 + 70 = 74 bytes, and the integer division (74 - 3) / 14 = 71 / 14 gives 5.
  ASSERT_EQ((stats[16] - 3) / 14, 5);
  for (int i = 0; i < 5; ++i) {
    size_t at = 21 + 14 * i;
    EXPECT_TRUE(std::equal(kRemote[i].begin(), kRemote[i].end(), stats.begin() + at));
    // The rate is at offset 6 of the entry as in the HomePlug 1.0 table, but with the high byte
    // first and with a formula of its own.
    EXPECT_NEAR(RateFromValue(Be16(stats, at + 6), RateFormula::HighSpeed),
                config.remotes[i].rateMbps, 0.05);
  }

  replies = Exchange(Request(kLocal, kHost, 18, 1, {0x20}, 272));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][15], 19);
  EXPECT_EQ(Source(replies[0]), kLocal);
  EXPECT_EQ(Destination(replies[0]), kHost);
}

TEST_F(SimulatorTest, HighSpeedKeyInstallationAndCombinedRekey) {
  Start(HighSpeedConfig());
  const NetworkKey key = KeyOf("Private Net");
  // A High Speed local device confirms its own key installation with type 6, where the HomePlug
  // 1.0 local device stays silent.
  std::vector<Frame> replies = Exchange(KeyEntry(kLocal, 1, key));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][15], 6);
  EXPECT_EQ(Source(replies[0]), kLocal);
  EXPECT_EQ(Device(kLocal).networkKey, key);

  // The 41-byte re-key frame: entry 20 with the device key, then the embedded key entry.
  auto rekey = [&](const NetworkKey& deviceKey) {
    // The length of 10 covers the two data bytes and the 8-byte device key at 19 to 26. The
    // embedded part follows from 27 with its own EtherType, count, type, length and select, and
    // the new key fills 33 to 40, the end of the 41 bytes.
    Frame frame = Request(kBroadcast, kHost, 20, 10, {0x01, 0x00}, 41);
    std::copy(deviceKey.begin(), deviceKey.end(), frame.begin() + 19);
    frame[27] = 0x88;
    frame[28] = 0x7B;
    frame[29] = 1;
    frame[30] = 4;
    frame[31] = 9;
    frame[32] = 1;
    std::copy(key.begin(), key.end(), frame.begin() + 33);
    return frame;
  };
  // No device has this password, so the broadcast goes unanswered and no device is re-keyed.
  EXPECT_TRUE(Exchange(rekey(KeyOf("not a device password"))).empty());
  // The frame goes to broadcast, and the device key inside it picks the target: remote 1 has this
  // password, so remote 0, also High Speed, must keep its key.
  replies = Exchange(rekey(KeyOf("QRST-UVWX-YZAB-CDEF")));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0][15], 6);
  EXPECT_EQ(Source(replies[0]), kRemote[1]);
  EXPECT_EQ(Device(kRemote[1]).networkKey, key);
  EXPECT_EQ(Device(kRemote[0]).networkKey, kFactoryKey);
}

TEST_F(SimulatorTest, RepliesBecomeReadableWhenTheirLatencyHasPassed) {
  SimConfig config = DefaultSimConfig();
  config.latencyMs = 5;
  // A device's own latency replaces the network's and isn't added to it: this remote answers 20 ms
  // after the poll, not 25.
  config.remotes[4].latencyMs = 20;
  Start(config);
  Send(Poll(kBroadcast));
  EXPECT_TRUE(Take().empty());
  // The steps of 4, 1, 14 and 1 ms stop just before and exactly at the two due times, 5 and 20 ms,
  // so a reply that is one millisecond early or late is noticed.
  clock.Advance(4);
  EXPECT_TRUE(Take().empty());
  clock.Advance(1);
  EXPECT_EQ(Take().size(), 4u);
  clock.Advance(14);
  EXPECT_TRUE(Take().empty());
  clock.Advance(1);
  std::vector<Frame> late = Take();
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(Source(late[0]), kRemote[4]);
}

TEST_F(SimulatorTest, UnpluggedDevicesAreSilentUntilReplugged) {
  Start(DefaultSimConfig());
  ASSERT_TRUE(net->SetPlugged(kRemote[2].data(), false));
  EXPECT_EQ(Exchange(Poll(kBroadcast)).size(), 4u);
  Frame stats = Exchange(StatsRequest(kHost)).at(0);
  // The table has no gap for an unplugged device: the stations behind it move up, so slot 2 now
  // holds remote 3.
  EXPECT_TRUE(std::equal(kRemote[3].begin(), kRemote[3].end(), stats.begin() + 24 + 2 * 12));
  net->SetPlugged(kRemote[2].data(), true);
  EXPECT_EQ(Exchange(Poll(kBroadcast)).size(), 5u);
  // Without the local device nothing reaches the powerline, so the remotes fall silent too
  // although they are still plugged in.
  net->SetPlugged(kLocal.data(), false);
  EXPECT_TRUE(Exchange(Poll(kBroadcast)).empty());
  EXPECT_TRUE(Exchange(StatsRequest(kHost)).empty());
  // The host MAC belongs to the adapter, not to a simulated device, so there is nothing to unplug.
  EXPECT_FALSE(net->SetPlugged(kHost.data(), false));
}

TEST_F(SimulatorTest, LossIsDeterministicForASeed) {
  // Each call builds a new network from the seed and records how many of the five remotes answer
  // in each of eight polls. Equal seeds must repeat the whole sequence, not just its sum.
  auto answered = [&](uint32_t seed) {
    SimConfig config = DefaultSimConfig();
    config.seed = seed;
    config.loss = 0.5;
    Start(config);
    std::vector<size_t> counts;
    for (int i = 0; i < 8; ++i) counts.push_back(Exchange(Poll(kBroadcast)).size());
    return counts;
  };
  std::vector<size_t> first = answered(7);
  EXPECT_EQ(answered(7), first);
  size_t total = 0;
  for (size_t count : first) total += count;
  // Eight polls of five remotes give at most 40 replies. The two bounds rule out a loss setting
  // that does nothing or that drops everything.
  EXPECT_GT(total, 0u);
  EXPECT_LT(total, 40u);

  SimConfig config = DefaultSimConfig();
  config.remotes[0].loss = 1.0;
  Start(config);
  // A loss of 1.0 on one device silences that device alone, so this count doesn't depend on the
  // seed.
  EXPECT_EQ(Exchange(Poll(kBroadcast)).size(), 4u);
}

TEST_F(SimulatorTest, FrameFilterDropsOtherEthertypesUnlessInjectedUnfiltered) {
  Start(DefaultSimConfig());
  Frame foreign = Request(kHost, kLocal, 8, 0, {}, 60);
  // 0x0800 is the EtherType of IPv4, so the filter must drop this frame even though its addresses
  // and its entry type look like a poll reply.
  foreign[12] = 0x08;
  foreign[13] = 0x00;
  net->InjectFrame(0, foreign);
  EXPECT_TRUE(Take().empty());
  // With the last argument true the frame goes past the filter, which lets a test hand the receive
  // path something it would not get otherwise.
  net->InjectFrame(0, foreign, 0, true);
  std::vector<Frame> frames = Take();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][12], 0x08);
  // Requests of another ethertype reach the devices' log but are not answered.
  Frame poll = Poll(kBroadcast);
  poll[13] = 0x7C;
  EXPECT_TRUE(Exchange(poll).empty());
}

TEST_F(SimulatorTest, ClosingAnAdapterDropsTheRepliesThatArrivedMeanwhile) {
  Start(DefaultSimConfig());
  Send(Poll(kBroadcast));
  // The replies are now due but unread, the state in which closing the adapter has to discard
  // them; reopening must not bring them back.
  clock.Advance(1);
  CloseAllAdapters();
  ASSERT_TRUE(OpenAllAdapters());
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(net->PendingReplyCount(), 0u);
}

TEST_F(SimulatorTest, LogsEveryFrameReceivedAndSent) {
  SimConfig config = DefaultSimConfig();
  // This adapter has no local device, so its frames are logged but get no answer.
  SimAdapterConfig bare;
  bare.name = "sim1";
  bare.mac = M("02:51:4D:00:00:02");
  config.adapters.push_back(bare);
  Start(config);
  ASSERT_EQ(Engine().adapterCount, 2);
  clock.Advance(10);
  Send(Poll(kBroadcast), 1);  // no device behind the second adapter
  EXPECT_TRUE(Take(1).empty());
  Send(Poll(kBroadcast), 0);
  ASSERT_EQ(net->ReceivedFrames().size(), 2u);
  const SimFrameRecord& first = net->ReceivedFrames()[0];
  EXPECT_EQ(first.adapter, "sim1");
  EXPECT_EQ(first.timeMs, clock.NowMs());
  // The poll was built with 18 bytes; 60 is the Ethernet minimum without the checksum.
  EXPECT_EQ(first.bytes.size(), 60u);  // padded by the adapter layer
  EXPECT_EQ(first.bytes[15], 7);
  EXPECT_EQ(net->SentReplies().size(), 5u);
  EXPECT_EQ(net->SentReplies()[0].adapter, "sim0");
  // A reply is logged as soon as it is queued, with the time at which it becomes readable. That is
  // why the entry exists here before the clock has moved.
  EXPECT_EQ(net->SentReplies()[0].timeMs, clock.NowMs() + 1);

  // A full log drops its oldest half.
  net->SetLogLimit(4);
  // Two frames are logged already. The first two passes bring the log to its limit of 4; on the
  // third the older two go, which leaves 3 with the newest at the back.
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1);
    Send(Request(kBroadcast, kHost, 7, 0, {static_cast<uint8_t>(i)}, 18));
  }
  ASSERT_EQ(net->ReceivedFrames().size(), 3u);
  EXPECT_EQ(net->ReceivedFrames().back().bytes[17], 2);
  EXPECT_EQ(net->ReceivedFrames().back().timeMs, clock.NowMs());
  // The reply log held 5 entries before the limit was lowered to 4, so it has to shrink as well.
  EXPECT_LE(net->SentReplies().size(), 4u);
}

// A long run keeps no more of the logs than a short one; the programs keep none, and their
// devices answer all the same.
TEST_F(SimulatorTest, LogsStayBoundedAndTheProgramsKeepNone) {
  Start(DefaultSimConfig());
  // Ten passes more than the limit force the log to drop entries. The counter goes into byte 17,
  // cut to 8 bits, so the newest frame can be recognised.
  for (size_t i = 0; i < SimNetwork::kDefaultLogLimit + 10; ++i)
    ASSERT_EQ(Exchange(Request(kBroadcast, kHost, 7, 0, {static_cast<uint8_t>(i)}, 18)).size(), 5u);
  EXPECT_LE(net->ReceivedFrames().size(), SimNetwork::kDefaultLogLimit);
  ASSERT_FALSE(net->ReceivedFrames().empty());
  // The last pass has i = limit + 9. Cut to 8 bits this is 9 only if kDefaultLogLimit is a
  // multiple of 256, so another kind of limit needs another value here.
  EXPECT_EQ(net->ReceivedFrames().back().bytes[17], static_cast<uint8_t>(0x09));
  EXPECT_LE(net->SentReplies().size(), SimNetwork::kDefaultLogLimit);

  StartupOptions options;
  options.simulate = true;
  // An empty result means success. This call replaces the fixture's backend while `net` still
  // refers to the earlier network, so the log checks below go through the new backend.
  ASSERT_EQ(InstallBackend(options), "");
  auto* backend = dynamic_cast<SimBackend*>(CurrentAdapterBackend());
  ASSERT_NE(backend, nullptr);
  // The adapters have to be opened again on the new backend before Exchange can send through it.
  ASSERT_TRUE(OpenAllAdapters());
  EXPECT_EQ(Exchange(Poll(kBroadcast)).size(), 5u);
  EXPECT_TRUE(backend->Network().ReceivedFrames().empty());
  EXPECT_TRUE(backend->Network().SentReplies().empty());
}

TEST_F(SimulatorTest, SeparateWiringKeepsLocalDevicesApart) {
  SimConfig config = DefaultSimConfig();
  SimAdapterConfig second;
  second.name = "sim1";
  second.mac = M("02:51:4D:00:00:02");
  // The copy keeps the network key, so the two local devices can hear each other. The MAC has to
  // be changed, as devices are looked up by it.
  second.local = config.adapters[0].local;
  second.local->mac = M("00:50:C2:4A:20:01");
  config.adapters.push_back(second);
  Start(config);
  // On one wiring each local device hears the other as a powerline device.
  EXPECT_EQ(Exchange(Poll(kBroadcast), 1).size(), 6u);
  Device(M("00:50:C2:4A:20:01")).config.wiring = 1;
  // Nothing else is on wiring 1, so the second adapter hears no one, and the first is back to its
  // five remotes.
  EXPECT_TRUE(Exchange(Poll(kBroadcast), 1).empty());
  EXPECT_EQ(Exchange(Poll(kBroadcast), 0).size(), 5u);
}

// The engine's own detection and key sequences run against the simulator.
TEST_F(SimulatorTest, EngineDetectsTheLocalDeviceAndVerifiesAnInstallation) {
  Start(DefaultSimConfig());
  ASSERT_TRUE(RestartEngine());
  EXPECT_TRUE(MacEqual(SelectedLocalMac(), kLocal.data()));
  EXPECT_EQ(SelectedAdapter().localKind, 1);
  EXPECT_NE(SelectedAdapter().paramsValid, 0);
  // Fill the mirror as the scan cycle does, then install with verification.
  const uint8_t* host = SelectedHostMac();
  Send(ParamRead(0));
  clock.Advance(1);
  // The reply waits in the adapter layer until this call takes it and fills the engine's copy of
  // the block; the comparison below would otherwise see old content.
  ProcessReplies();
  EXPECT_EQ(0, std::memcmp(Engine().paramBlock, Device(kLocal).paramBlock.data(), 50));
  const NetworkKey key = KeyOf("Private Net");
  // The result covers the verification too, so true means more than that the frame was sent. The
  // device's own state is checked separately.
  EXPECT_TRUE(InstallKey(0, host, kBroadcastMac, 1, key.data(), 1, true, false));
  EXPECT_EQ(Device(kLocal).networkKey, key);

  // The re-key sequence: the right device password gives a confirmation.
  uint8_t mac[6];
  std::copy(kRemote[0].begin(), kRemote[0].end(), mac);
  const NetworkKey deviceKey = KeyOf("ABCD-EFGH-IJKL-MNOP");
  EXPECT_EQ(RekeyRemoteDevice(deviceKey.data(), key.data(), mac, false), kRekeyConfirmed);
  EXPECT_EQ(Device(kRemote[0]).networkKey, key);
  std::copy(kRemote[1].begin(), kRemote[1].end(), mac);
  // Remote 0's password is tried on remote 1. No confirmation comes, and this is reported as
  // kRekeyNothing, with the device's key unchanged.
  EXPECT_EQ(RekeyRemoteDevice(deviceKey.data(), key.data(), mac, false), kRekeyNothing);
  EXPECT_EQ(Device(kRemote[1]).networkKey, kFactoryKey);
}

TEST_F(SimulatorTest, EngineFindsAHighSpeedLocalDeviceAndRekeysThroughIt) {
  Start(HighSpeedConfig());
  ASSERT_TRUE(RestartEngine());
  EXPECT_NE(Engine().highSpeed, 0);
  EXPECT_EQ(SelectedAdapter().localKind, 2);
  EXPECT_TRUE(MacEqual(SelectedLocalMac(), kLocal.data()));

  const NetworkKey key = KeyOf("Private Net");
  // A confirmed result is possible because the High Speed local device answers the installation
  // itself.
  EXPECT_EQ(InstallKeyHighSpeed(key.data()), kRekeyConfirmed);
  EXPECT_EQ(Device(kLocal).networkKey, key);
  // Any device: the one whose password matches answers, and its MAC comes back.
  uint8_t mac[6];
  // The array is both input and output: it goes in as broadcast, and the call overwrites it with
  // the MAC of the device that confirmed.
  std::copy(kBroadcast.begin(), kBroadcast.end(), mac);
  const NetworkKey deviceKey = KeyOf("GHJK-LMNP-QRST-UVWX");
  EXPECT_EQ(RekeyRemoteHighSpeed(mac, key.data(), deviceKey.data()), kRekeyConfirmed);
  // Remote 2 keeps its default kind in this configuration, so the combined re-key isn't limited to
  // High Speed remotes.
  EXPECT_TRUE(MacEqual(mac, kRemote[2].data()));
  EXPECT_EQ(Device(kRemote[2]).networkKey, key);
}

TEST(SimConfig, ParsesFormatsAndRejects) {
  SimConfig config;
  std::string error;
  ASSERT_TRUE(ParseSimConfig(FormatSimConfig(DefaultSimConfig()), config, error)) << error;
  // The round trip is compared as text, so any field that the formatter writes and the parser
  // loses or changes would show.
  EXPECT_EQ(FormatSimConfig(config), FormatSimConfig(DefaultSimConfig()));

  // `config` still holds the default network from the round trip. The adapters and remotes given
  // here replace those lists instead of adding to them, so one remote is left.
  ASSERT_TRUE(ParseSimConfig(R"({"seed": 9, "latencyMs": 3,
      "adapters": [{"name": "eth1", "mac": "02:00:00:00:00:09",
                    "local": {"mac": "00:11:22:33:44:55", "kind": "hs", "statsKind": 5}},
                   {"name": "eth2", "present": false}],
      "remotes": [{"mac": "00:11:22:33:44:66", "rate": 7.5, "password": "ABCD-EFGH",
                   "networkKey": "46D613E0F84A764D", "firmware": {"major": 2, "text1": "x"}}]})",
                             config, error))
      << error;
  EXPECT_EQ(config.seed, 9u);
  EXPECT_EQ(config.latencyMs, 3u);
  ASSERT_EQ(config.adapters.size(), 2u);
  EXPECT_EQ(config.adapters[0].local->kind, SimKind::HighSpeed);
  EXPECT_EQ(config.adapters[0].local->statsKind, 5);
  EXPECT_FALSE(config.adapters[1].present);
  // Without a "local" object the adapter has no local device at all, not one with default values.
  EXPECT_FALSE(config.adapters[1].local.has_value());
  ASSERT_EQ(config.remotes.size(), 1u);
  EXPECT_EQ(config.remotes[0].rateMbps, 7.5);
  EXPECT_EQ(config.remotes[0].networkKey,
            (NetworkKey{0x46, 0xD6, 0x13, 0xE0, 0xF8, 0x4A, 0x76, 0x4D}));
  EXPECT_EQ(config.remotes[0].firmware.major, 2);

  // The message is a part that the error must contain. Most begin with the path of the offending
  // field, so a user can find the place in the file.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"[1,", "not valid JSON"},
      {R"({"remotes": [{"mac": "00:11:22:33:44"}]})", "remotes[0].mac: expected a MAC address"},
      {R"({"remotes": [{"mac": "00:11:22:33:44:55", "rate": -1}]})", "remotes[0].rate"},
      {R"({"remotes": [{"mac": "00:11:22:33:44:55", "colour": 1}]})",
       "remotes[0].colour: unknown field"},
      {R"({"remotes": [{"mac": "00:11:22:33:44:55"}, {"mac": "00:11:22:33:44:55"}]})",
       "remotes[1].mac: MAC address 00:11:22:33:44:55 is used twice"},
      {R"({"remotes": [{"mac": "00:11:22:33:44:55", "kind": "2.0"}]})", "remotes[0].kind"},
      {R"({"adapters": [{"mac": "00:11:22:33:44:55"}]})", "adapters[0].name"},
      {R"({"loss": 2})", "network.loss"},
  };
  for (const Bad& b : bad) {
    // The target starts as the default network and must be the same after the failure: a rejected
    // text may not leave a half-applied configuration.
    SimConfig untouched = DefaultSimConfig();
    EXPECT_FALSE(ParseSimConfig(b.text, untouched, error)) << b.text;
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
    EXPECT_EQ(FormatSimConfig(untouched), FormatSimConfig(DefaultSimConfig()));
  }
  // The last octets run from 10 to 50, two digits each and without repeats, so the count of 41 is
  // the one thing wrong with this text.
  std::string many = R"({"remotes": [)";
  for (int i = 0; i < 41; ++i)
    many +=
        std::string(i ? "," : "") + R"({"mac": "00:11:22:33:44:)" + std::to_string(10 + i) + "\"}";
  EXPECT_FALSE(ParseSimConfig(many + "]}", config, error));
  EXPECT_NE(error.find("at most 40"), std::string::npos);
}

TEST(SimConfig, LoadsTheDefaultAFileOrInlineText) {
  SimConfig config;
  std::string error;
  ASSERT_TRUE(LoadSimConfig("", config, error));
  EXPECT_EQ(config.remotes.size(), 5u);
  ASSERT_TRUE(LoadSimConfig(R"({"latencyMs": 7})", config, error)) << error;
  EXPECT_EQ(config.latencyMs, 7u);
  // Leaving out "remotes" keeps five remotes, whereas the empty list in the file further down
  // removes them.
  EXPECT_EQ(config.remotes.size(), 5u);

  const char* source = std::getenv("QS_SOURCE_DIR");
  // When the variable isn't set, the checks of the example file are skipped and the test can still
  // pass.
  if (source != nullptr) {
    ASSERT_TRUE(LoadSimConfig(std::string(source) + "/sim/example_network.json", config, error))
        << error;
    EXPECT_EQ(config.adapters.size(), 2u);
    EXPECT_EQ(config.remotes.size(), 6u);
    EXPECT_EQ(config.remotes[3].kind, SimKind::HighSpeed);
    EXPECT_FALSE(config.remotes[4].plugged);
  }

  std::string path = ::testing::TempDir() + "/sim_network.json";
  // The unnamed stream is destroyed at the end of this statement, which writes and closes the file
  // before it is loaded. A named stream could still hold the text in its buffer.
  std::ofstream(path) << R"({"remotes": []})";
  ASSERT_TRUE(LoadSimConfig(path, config, error)) << error;
  EXPECT_TRUE(config.remotes.empty());
  // The missing file must be reported as unreadable and must not fall back to the default network.
  EXPECT_FALSE(LoadSimConfig(path + ".missing", config, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace qs
