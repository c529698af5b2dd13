/*
 * Drives the key installation and rekey sequences against a scripted backend and compares the
 * frames they send byte by byte. The backend records what is sent, and a test's responder may
 * queue replies that arrive after a delay on the fixture's clock, so waits are checked as exact
 * times. The sequences share the Engine() state: the parameter block, the high-speed flag and the
 * scan pause. SetUp fills this state with known values before each test, and the tests then check
 * which parts a sequence changed, restored or left alone.
 */
#include "engine/key_sequences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/model/device_model.h"
#include "store/branding_profile.h"
#include "tests/support/fixture.h"
#include "tests/support/responder_backend.h"

namespace qs {
namespace {

using test::Bytes;
using test::Mac;
using test::MgmtFrame;

const Bytes kHost = Mac("02:00:00:00:00:01");
const Bytes kLocal = Mac("00:B0:52:00:00:11");
const Bytes kRemote = Mac("00:B0:52:00:00:AA");
const Bytes kBroadcast = Mac("FF:FF:FF:FF:FF:FF");
const uint8_t kNetworkKey[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const uint8_t kDeviceKey[8] = {0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8};

// The range from offset to offset + count must lie inside the frame.
Bytes Slice(const Bytes& frame, size_t offset, size_t count) {
  return Bytes(frame.begin() + offset, frame.begin() + offset + count);
}
Bytes BlockOf(const uint8_t* block) {
  return Bytes(block, block + kParamBlockSize);
}

// A file that can't be opened gives an empty list, so a missing log shows up as a wrong line count
// in the tests that expect one.
std::vector<std::string> Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class KeySequencesTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    Profile() = BrandingProfile{};
    // The product name decides the log's file name, which is why the tests look for "Quill
    // Test.log".
    std::snprintf(Profile().productName, sizeof Profile().productName, "Quill Test");
    backend = &test::InstallResponderBackend(1);
    std::memcpy(SelectedAdapter().localMac, kLocal.data(), 6);
    // Every byte starts as 0xA0 plus its offset, so a value written to or read from the wrong
    // place is noticed. Bytes 23 to 25 get values of their own because an override changes 23 and
    // 25 and must leave 24 as it is.
    for (int i = 0; i < kParamBlockSize; ++i)
      Engine().paramBlock[i] = static_cast<uint8_t>(0xA0 + i);
    Engine().paramBlock[23] = 0x01;
    Engine().paramBlock[24] = 0x02;
    Engine().paramBlock[25] = 0x00;
  }
  // The clock starts at 1000 ms, so this is the time a sequence spent waiting since the test
  // began.
  uint64_t Elapsed() { return clock.NowMs() - 1000; }

  // The local device answers every parameter read after 10 ms with the block `blockFor` gives.
  void AnswerParamReads(std::function<Bytes(int read)> blockFor) {
    // blockFor is captured by value because the responder runs after AnswerParamReads has
    // returned. Byte 15 of a frame is the type of its first entry, and requests other than 0x19
    // stay unanswered.
    backend->responder = [this, blockFor](const std::string& adapter, const Bytes& frame) {
      if (frame[15] != 0x19) return;
      Bytes data = {0x01};
      // The first request is read 0. The block is asked for when the request goes out, so a
      // callback that copies Engine().paramBlock sees the changes InstallKey made before it.
      const Bytes block = blockFor(reads++);
      data.insert(data.end(), block.begin(), block.end());
      backend->QueueAfter(adapter, 10, MgmtFrame(kHost, kLocal, 0x19, 0x33, data));
    };
  }

  test::ResponderBackend* backend = nullptr;
  int reads = 0;
};

TEST_F(KeySequencesTest, InstallKeyRefusesTheHighSpeedPath) {
  Engine().highSpeed = 1;
  EXPECT_FALSE(InstallKey(0, kHost.data(), kBroadcast.data(), 1, kNetworkKey, 0, true, false));
  EXPECT_TRUE(backend->sent.empty());
  EXPECT_EQ(Engine().scanPaused, 0);
}

TEST_F(KeySequencesTest, InstallKeyToUnicastNeverVerifiesYetRecordsTheOverride) {
  SelectedAdapter().paramsValid = 1;
  const Bytes before = BlockOf(Engine().paramBlock);
  // The result tells whether the key was verified, not whether it was sent: it is false here
  // although the frame went out.
  EXPECT_FALSE(InstallKey(0, kHost.data(), kRemote.data(), 1, kNetworkKey, 7, true, false));
  ASSERT_EQ(backend->sent.size(), 1u);  // no parameter read follows
  EXPECT_EQ(Elapsed(), 0u);
  // Byte 14 holds the number of entries, and each entry is a type, a length and its data. The key
  // entry fills bytes 15 to 25: type 0x04, length 9, key select, 8 key bytes. The override entry
  // follows at 26 with length 3. The rest stays zero up to the 60 bytes of the frame.
  Bytes expected(60, 0);
  std::copy(kRemote.begin(), kRemote.end(), expected.begin());
  std::copy(kHost.begin(), kHost.end(), expected.begin() + 6);
  const Bytes entries = {0x88, 0x7B, 2, 0x04, 9, 1};
  std::copy(entries.begin(), entries.end(), expected.begin() + 12);
  std::copy(kNetworkKey, kNetworkKey + 8, expected.begin() + 18);
  const Bytes overrideEntry = {0x1F, 3, 0x41, 0x02, 7};
  std::copy(overrideEntry.begin(), overrideEntry.end(), expected.begin() + 26);
  EXPECT_EQ(backend->sent[0].bytes, expected);

  Bytes after = before;
  after[23] = 0x41;
  after[25] = 7;
  EXPECT_EQ(BlockOf(Engine().paramBlock), after);  // byte 24 and the key fields stay
  EXPECT_EQ(Engine().scanPaused, 0);
}

TEST_F(KeySequencesTest, TemporaryOverrideSetsBitZeroAndRecordsNothing) {
  const Bytes before = BlockOf(Engine().paramBlock);
  // The last two arguments ask for the override entry and make it temporary. Temporary shows as
  // 0x03 in place of 0x02 in the entry, and bytes 23 and 25 of the block then keep their values.
  InstallKey(0, kHost.data(), kRemote.data(), 1, kNetworkKey, 7, true, true);
  EXPECT_EQ(Slice(backend->sent[0].bytes, 26, 5), Bytes({0x1F, 3, 0x41, 0x03, 7}));
  EXPECT_EQ(BlockOf(Engine().paramBlock), before);
  // Without the override only one entry is sent.
  InstallKey(0, kHost.data(), kRemote.data(), 1, kNetworkKey, 7, false, true);
  EXPECT_EQ(backend->sent[1].bytes[14], 1);
  EXPECT_EQ(Slice(backend->sent[1].bytes, 26, 5), Bytes(5, 0));
}

TEST_F(KeySequencesTest, SelectZeroToBroadcastLeavesTheKeyFieldsAlone) {
  SelectedAdapter().paramsValid = 1;
  const Bytes before = BlockOf(Engine().paramBlock);
  // Broadcasting a key with select 1 records it in bytes 14 to 22 of the block. Select 0 carries
  // the device key, which must not replace the network key recorded there, and no parameter read
  // follows.
  EXPECT_FALSE(InstallKey(0, kHost.data(), kBroadcast.data(), 0, kDeviceKey, 0, false, true));
  EXPECT_EQ(backend->sent.size(), 1u);
  EXPECT_EQ(backend->sent[0].bytes[17], 0);
  EXPECT_EQ(Slice(backend->sent[0].bytes, 18, 8), Bytes(kDeviceKey, kDeviceKey + 8));
  EXPECT_EQ(BlockOf(Engine().paramBlock), before);
}

TEST_F(KeySequencesTest, BroadcastInstallationIsVerifiedByReadingTheBlockBack) {
  SelectedAdapter().paramsValid = 1;
  // Starts at -1 so that a responder that was never called can't be taken for one that saw
  // scanning running.
  int pausedAtSend = -1;
  AnswerParamReads([&](int) {
    pausedAtSend = Engine().scanPaused;
    return BlockOf(Engine().paramBlock);
  });
  EXPECT_TRUE(InstallKey(0, kHost.data(), kBroadcast.data(), 1, kNetworkKey, 0, false, true));
  EXPECT_EQ(Engine().paramBlock[14], 1);
  EXPECT_EQ(Bytes(Engine().paramBlock + 15, Engine().paramBlock + 23),
            Bytes(kNetworkKey, kNetworkKey + 8));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(pausedAtSend, 1);
  EXPECT_EQ(Engine().scanPaused, 0);  // restored
  const Bytes read = backend->SentOfType(0x19).at(0);
  EXPECT_EQ(Slice(read, 0, 12), Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 1}));
  EXPECT_EQ(read[17], 0x00);
  EXPECT_GE(Elapsed(), 110u);  // 100 ms pause, then the reply after 10 ms
  EXPECT_FALSE(std::ifstream("Quill Test.log").good());
}

TEST_F(KeySequencesTest, DifferentBlockIsDumpedAndTheNextAttemptIsAwaited) {
  SelectedAdapter().paramsValid = 1;
  // InstallKey has to put back the pause state it found. Without this line the state would be 0
  // before and after, and the test couldn't tell restoring from simply switching scanning on.
  SetScanningEnabled(0);  // an outer operation already paused: it stays paused
  AnswerParamReads([&](int read) {
    Bytes block = BlockOf(Engine().paramBlock);
    // Byte 0 becomes 0xA0 ^ 0xFF = 0x5F, which is the "5f" expected at the start of the dump
    // below.
    if (read == 0) block[0] ^= 0xFF;
    return block;
  });
  EXPECT_TRUE(InstallKey(0, kHost.data(), kBroadcast.data(), 1, kNetworkKey, 0, false, true));
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(Engine().scanPaused, 1);
  const auto lines = Lines("Quill Test.log");
  // One mismatch writes three lines, and the block's bytes begin on the third.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(0, 13), "**SETNEK** 5f");
}

TEST_F(KeySequencesTest, VerificationGivesUpAfterThreeAttempts) {
  SelectedAdapter().paramsValid = 1;
  AnswerParamReads([&](int) {
    Bytes block = BlockOf(Engine().paramBlock);
    // Byte 49 held 0xA0 + 49 = 0xD1, so every read differs from the block.
    block[49] = 0;
    return block;
  });
  EXPECT_FALSE(InstallKey(0, kHost.data(), kBroadcast.data(), 2, kNetworkKey, 0, false, true));
  EXPECT_EQ(reads, 3);
  // A wrong block doesn't end an attempt early: although each reply comes after 10 ms, all three
  // attempts last their full 500 ms, which with the first pause makes 1600 ms.
  EXPECT_EQ(Elapsed(), 100u + 3 * 500u);
  const auto lines = Lines("Quill Test.log");
  ASSERT_EQ(lines.size(), 9u);
  for (size_t i = 2; i < 9; i += 3) EXPECT_EQ(lines[i].substr(0, 10), "**SETNEK**");
  // The key fields never reach the log.
  EXPECT_EQ(lines[2].find("11 22 33"), std::string::npos);
  // Here a5 is byte 5 (0xA0 + 5). Bytes 6 to 13 are masked, byte 14 shows the key select 2 in
  // clear, and the masked key starts at byte 15.
  EXPECT_NE(lines[2].find(" a5 xx xx xx xx xx xx xx xx 02 xx"), std::string::npos);
}

TEST_F(KeySequencesTest, NoVerificationWithoutAParameterBlockFromTheLocalDevice) {
  // paramsValid isn't set in this test, so there is no block to compare with and the read is left
  // out.
  EXPECT_FALSE(InstallKey(0, kHost.data(), kBroadcast.data(), 1, kNetworkKey, 0, false, true));
  EXPECT_EQ(backend->sent.size(), 1u);
  EXPECT_EQ(Engine().paramBlock[14], 1);  // the key is still recorded
}

TEST_F(KeySequencesTest, HighSpeedInstallationGoesToTheLocalDeviceAndAwaitsItsConfirmation) {
  Engine().highSpeed = 1;
  EXPECT_EQ(InstallKeyHighSpeed(kNetworkKey), kRekeyNothing);
  ASSERT_EQ(backend->sent.size(), 1u);
  Bytes expected(60, 0);
  std::copy(kLocal.begin(), kLocal.end(), expected.begin());
  std::copy(kHost.begin(), kHost.end(), expected.begin() + 6);
  const Bytes entry = {0x88, 0x7B, 1, 0x04, 9, 0x01};
  std::copy(entry.begin(), entry.end(), expected.begin() + 12);
  std::copy(kNetworkKey, kNetworkKey + 8, expected.begin() + 18);
  EXPECT_EQ(backend->sent[0].bytes, expected);
  // With no answer the call waits its whole time before it reports kRekeyNothing.
  EXPECT_EQ(Elapsed(), 3700u);

  backend->responder = [&](const std::string& adapter, const Bytes&) {
    backend->QueueAfter(adapter, 40, MgmtFrame(kHost, kLocal, 0x06, 0));
  };
  EXPECT_EQ(InstallKeyHighSpeed(kNetworkKey), kRekeyConfirmed);
  EXPECT_EQ(Bytes(SelectedLocalMac(), SelectedLocalMac() + 6), kLocal);
}

TEST_F(KeySequencesTest, HighSpeedRekeyFrameFieldByField) {
  Bytes mac = kRemote;
  RekeyRemoteHighSpeed(mac.data(), kNetworkKey, kDeviceKey);
  ASSERT_GE(backend->sent.size(), 1u);
  const Bytes& frame = backend->sent[0].bytes;
  ASSERT_EQ(frame.size(), 60u);
  // Two messages share this frame, each with its own 0x88 0x7B and entry count. The first has 7
  // bytes of header and fields plus the device key, so the second begins at 12 + 7 + 8 = 27 and
  // ends with the network key at 41. The frame is broadcast although a single device's address was
  // passed in.
  Bytes expected = kBroadcast;
  expected.insert(expected.end(), kHost.begin(), kHost.end());
  expected.insert(expected.end(), {0x88, 0x7B, 1, 0x14, 10, 0x01, 0x00});
  expected.insert(expected.end(), kDeviceKey, kDeviceKey + 8);
  expected.insert(expected.end(), {0x88, 0x7B, 1, 0x04, 9, 0x01});
  expected.insert(expected.end(), kNetworkKey, kNetworkKey + 8);
  ASSERT_EQ(expected.size(), 41u);
  EXPECT_EQ(Slice(frame, 0, 41), expected);
  EXPECT_EQ(frame[40], kNetworkKey[7]);
  EXPECT_EQ(Slice(frame, 41, 19), Bytes(19, 0));
}

TEST_F(KeySequencesTest, HighSpeedRekeyResults) {
  struct Case {
    const char* name;
    uint8_t replyType;  // 0: nothing answers
    int result;
  };
  const Case cases[] = {{"confirmed", 0x06, kRekeyConfirmed},
                        {"only the poll answered", 0x08, kRekeyPolled},
                        {"nothing answered", 0, kRekeyNothing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the count of polls below covers this case alone.
    backend->sent.clear();
    backend->responder = [&](const std::string& adapter, const Bytes& frame) {
      const bool asked =
          (c.replyType == 0x06 && frame[15] == 0x14) || (c.replyType == 0x08 && frame[15] == 0x07);
      if (asked) backend->QueueAfter(adapter, 15, MgmtFrame(kHost, kRemote, c.replyType, 0));
    };
    // The address is both input and output: it is overwritten with the sender of the reply, and
    // stays as it was when nothing answers.
    Bytes mac = kBroadcast;
    EXPECT_EQ(RekeyRemoteHighSpeed(mac.data(), kNetworkKey, kDeviceKey), c.result);
    EXPECT_EQ(mac, c.result == kRekeyNothing ? kBroadcast : kRemote);
    if (c.result != kRekeyConfirmed) {
      // The fallback poll goes to the address asked for.
      const auto polls = backend->SentOfType(0x07);
      ASSERT_EQ(polls.size(), 1u);
      EXPECT_EQ(Slice(polls[0], 0, 6), kBroadcast);
    }
  }
}

TEST_F(KeySequencesTest, RekeyRemoteDeviceSendsDeviceKeyNetworkKeyAndOverride) {
  SelectedAdapter().paramsValid = 1;
  const Bytes before = BlockOf(Engine().paramBlock);
  backend->responder = [&](const std::string& adapter, const Bytes& frame) {
    // Only the third frame has 0x1F as its first entry. The first frame carries an override too,
    // but at byte 26 behind the key entry, so it isn't answered and the confirmation can come only
    // after the last step.
    if (frame[15] == 0x1F) backend->QueueAfter(adapter, 25, MgmtFrame(kHost, kRemote, 0x06, 0));
  };
  Bytes mac = kRemote;
  EXPECT_EQ(RekeyRemoteDevice(kDeviceKey, kNetworkKey, mac.data(), false), kRekeyConfirmed);
  ASSERT_EQ(backend->sent.size(), 3u);
  const Bytes& deviceKey = backend->sent[0].bytes;
  EXPECT_EQ(Slice(deviceKey, 0, 6), kBroadcast);
  EXPECT_EQ(Slice(deviceKey, 14, 4), Bytes({2, 0x04, 9, 0x00}));
  EXPECT_EQ(Slice(deviceKey, 18, 8), Bytes(kDeviceKey, kDeviceKey + 8));
  // The override is sent with 0 as its last byte beside the device key, and with 1 in the closing
  // frame, after the network key has gone to the device itself.
  EXPECT_EQ(Slice(deviceKey, 26, 5), Bytes({0x1F, 3, 0x41, 0x03, 0}));
  const Bytes& networkKey = backend->sent[1].bytes;
  EXPECT_EQ(Slice(networkKey, 0, 6), kRemote);
  EXPECT_EQ(Slice(networkKey, 14, 4), Bytes({1, 0x04, 9, 0x01}));
  EXPECT_EQ(Slice(networkKey, 18, 8), Bytes(kNetworkKey, kNetworkKey + 8));
  const Bytes& override = backend->sent[2].bytes;
  EXPECT_EQ(Slice(override, 0, 6), kBroadcast);
  EXPECT_EQ(Slice(override, 14, 6), Bytes({1, 0x1F, 3, 0x41, 0x03, 1}));
  EXPECT_EQ(BlockOf(Engine().paramBlock), before);  // every step was temporary
}

TEST_F(KeySequencesTest, RekeyRemoteDeviceFallsBackToThePoll) {
  backend->responder = [&](const std::string& adapter, const Bytes& frame) {
    if (frame[15] == 0x07) backend->QueueAfter(adapter, 5, MgmtFrame(kHost, kRemote, 0x08, 0));
  };
  Bytes mac = kRemote;
  // The rekey frames get no reply here, so the result depends on the poll, which goes to the
  // device's own address and not to broadcast.
  EXPECT_EQ(RekeyRemoteDevice(kDeviceKey, kNetworkKey, mac.data(), false), kRekeyPolled);
  EXPECT_EQ(Slice(backend->SentOfType(0x07).at(0), 0, 6), kRemote);
  backend->responder = nullptr;
  EXPECT_EQ(RekeyRemoteDevice(kDeviceKey, kNetworkKey, mac.data(), false), kRekeyNothing);
}

TEST_F(KeySequencesTest, HighSpeedRekeyOfAnyDeviceReportsWhoAnswered) {
  Engine().highSpeed = 1;
  Bytes mac = Mac("00:00:00:00:00:01");
  EXPECT_EQ(RekeyRemoteDevice(kDeviceKey, kNetworkKey, mac.data(), true), kRekeyNothing);
  EXPECT_EQ(mac, Mac("00:00:00:00:00:01"));  // untouched when nothing answered
  EXPECT_EQ(Slice(backend->sent[0].bytes, 0, 6), kBroadcast);

  backend->responder = [&](const std::string& adapter, const Bytes& frame) {
    if (frame[15] == 0x14) backend->QueueAfter(adapter, 5, MgmtFrame(kHost, kRemote, 0x06, 0));
  };
  // With the last argument true, the address passed in doesn't choose the device. The frame is
  // broadcast, and the address of whoever confirms is written back.
  EXPECT_EQ(RekeyRemoteDevice(kDeviceKey, kNetworkKey, mac.data(), true), kRekeyConfirmed);
  EXPECT_EQ(mac, kRemote);
}

}  // namespace
}  // namespace qs
