/*
 * Checks the binary messages exchanged over the link: encoding, decoding, batching of frames and
 * the rules for a frame to send. Messages of each type make the round trip through encoder and
 * decoder, and are then cut or altered byte by byte to show that the decoder refuses what doesn't
 * fit exactly. A message is a 4-byte length, a type byte and a body, with counts and lengths in
 * big-endian order. The size limits are tested on both sides, because the encoder must not produce
 * what the decoder would refuse.
 */
#include "adapter/link_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// These helpers return a value, so they use EXPECT_TRUE: the ASSERT macros work only in functions
// that return void. A failure is recorded and the test goes on with what the call left behind.
std::vector<uint8_t> Encoded(const LinkMessage& message) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(EncodeLinkMessage(message, bytes));
  return bytes;
}

LinkMessage Decoded(const std::vector<uint8_t>& bytes) {
  LinkMessage message;
  EXPECT_TRUE(DecodeLinkMessage(bytes.data(), bytes.size(), message));
  return message;
}

// One message of every type with every field of it set.
std::vector<LinkMessage> EveryType() {
  std::vector<LinkMessage> all;
  // The reference points into the vector and may dangle once the next add makes it grow, so each
  // message is filled in completely before the next one is added.
  auto add = [&](LinkMessageType type) -> LinkMessage& {
    all.emplace_back();
    all.back().type = type;
    return all.back();
  };
  add(LinkMessageType::Hello).version = 7;
  LinkMessage& hello = add(LinkMessageType::HelloReply);
  hello.version = 1;
  hello.permissions = kLinkHasNetRaw;
  add(LinkMessageType::List);
  add(LinkMessageType::Open).text = "eth0";
  add(LinkMessageType::Close).handle = 3;
  add(LinkMessageType::ReleaseIdle);
  LinkMessage& filter = add(LinkMessageType::Filter);
  filter.handle = 1;
  filter.ethertype = 0x88E1;
  // An empty frame and a handle of -1 are included to show that zero lengths and negative handles
  // survive the round trip.
  add(LinkMessageType::Send).frames = {{2, {1, 2, 3, 0x88, 0x7B}}, {0, {}}, {-1, {9}}};
  add(LinkMessageType::Counters).handle = -1;
  LinkMessage& list = add(LinkMessageType::ListReply);
  list.interfaces = {{"eth0", 2, InterfaceUse::Used, true, {2, 0, 0, 0, 0, 1}},
                     {"wlan0", 3, InterfaceUse::Wireless, false, {}}};
  LinkMessage& opened = add(LinkMessageType::Opened);
  opened.handle = 0;
  opened.mac = {0x00, 0xB0, 0x52, 1, 2, 3};
  add(LinkMessageType::Done);
  LinkMessage& failed = add(LinkMessageType::Failed);
  failed.error = LinkError::PermissionDenied;
  failed.text = "no";
  LinkMessage& counters = add(LinkMessageType::CountersReply);
  counters.handle = 4;
  counters.counters = {1, 2, 3, 0x1122334455667788ULL, 5, 6};
  LinkMessage& frames = add(LinkMessageType::Frames);
  // A full batch of the longest Ethernet frames: 7 + 32 * (6 + 1514) = 48647 bytes, still within
  // the message limit.
  frames.frames.resize(kMaxBatchFrames);
  for (size_t i = 0; i < kMaxBatchFrames; ++i)
    frames.frames[i] = {static_cast<int32_t>(i % 3), std::vector<uint8_t>(1514, 0xAB)};
  LinkMessage& receiveFailed = add(LinkMessageType::ReceiveFailed);
  receiveFailed.handle = 6;
  receiveFailed.text = "eth0: gone";
  LinkMessage& sendFailed = add(LinkMessageType::SendFailed);
  sendFailed.handle = 7;
  sendFailed.error = LinkError::Busy;
  sendFailed.text = "eth0: a source address";
  return all;
}

void ExpectSame(const LinkMessage& a, const LinkMessage& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.permissions, b.permissions);
  EXPECT_EQ(a.handle, b.handle);
  EXPECT_EQ(a.ethertype, b.ethertype);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.mac, b.mac);
  // The sizes are asserted because the loop below indexes both vectors. A failure leaves this
  // function, not the calling test.
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (size_t i = 0; i < a.frames.size(); ++i) {
    EXPECT_EQ(a.frames[i].handle, b.frames[i].handle);
    EXPECT_EQ(a.frames[i].bytes, b.frames[i].bytes);
  }
  ASSERT_EQ(a.interfaces.size(), b.interfaces.size());
  for (size_t i = 0; i < a.interfaces.size(); ++i) {
    EXPECT_EQ(a.interfaces[i].name, b.interfaces[i].name);
    EXPECT_EQ(a.interfaces[i].index, b.interfaces[i].index);
    EXPECT_EQ(a.interfaces[i].use, b.interfaces[i].use);
    EXPECT_EQ(a.interfaces[i].hasMac, b.interfaces[i].hasMac);
    EXPECT_EQ(a.interfaces[i].mac, b.interfaces[i].mac);
  }
  EXPECT_EQ(a.counters.bytesOut, b.counters.bytesOut);
  EXPECT_EQ(a.counters.framesDropped, b.counters.framesDropped);
}

TEST(LinkProtocolTest, EveryTypeComesBackAsItWentAndEveryCutIsRefused) {
  for (const LinkMessage& message : EveryType()) {
    SCOPED_TRACE(static_cast<int>(message.type));
    const std::vector<uint8_t> bytes = Encoded(message);
    ExpectSame(message, Decoded(bytes));
    // Length first, big-endian, counting the whole message.
    EXPECT_EQ(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3],
              static_cast<int>(bytes.size()));
    LinkMessage out;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      // A shorter packet whose length field still claims the whole, and one that claims the cut.
      EXPECT_FALSE(DecodeLinkMessage(bytes.data(), cut, out)) << cut;
      // With the length field corrected to the cut, the length check alone can't refuse the
      // message, so the decoder has to notice that the body ends too soon. Rewriting the two low
      // bytes is enough, since the longest message here is shorter than 65536 bytes. Cuts below 4
      // don't hold a whole length field.
      std::vector<uint8_t> lying(bytes.begin(), bytes.begin() + static_cast<long>(cut));
      if (cut >= 4) {
        lying[3] = static_cast<uint8_t>(cut);
        lying[2] = static_cast<uint8_t>(cut >> 8);
        EXPECT_FALSE(DecodeLinkMessage(lying.data(), lying.size(), out)) << cut;
      }
    }
  }
}

TEST(LinkProtocolTest, MalformedMessagesAreRefused) {
  LinkMessage close;
  close.type = LinkMessageType::Close;
  close.handle = 1;
  const std::vector<uint8_t> good = Encoded(close);
  LinkMessage out;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> bytes = good;
  bytes.push_back(0);
  // The length is raised along with the extra byte, so what remains wrong is the byte that no
  // field accounts for.
  bytes[3] = static_cast<uint8_t>(bytes.size());
  cases.push_back({"a byte left over", bytes});
  bytes = good;
  bytes[3] = static_cast<uint8_t>(bytes.size() + 1);
  cases.push_back({"a length past the packet", bytes});
  bytes = good;
  bytes[4] = 200;
  cases.push_back({"an unknown type", bytes});
  LinkMessage failed;
  failed.type = LinkMessageType::Failed;
  bytes = Encoded(failed);
  // Byte 5 is the first one after the header, where a Failed message holds its error.
  bytes[5] = 9;
  cases.push_back({"an unknown error", bytes});
  LinkMessage list;
  list.type = LinkMessageType::ListReply;
  list.interfaces = {{"eth0", 1, InterfaceUse::Used, true, {}}};
  bytes = Encoded(list);
  bytes[kLinkHeaderSize + 2 + 2 + 4 + 4] = 99;  // count, name length and name, index: the use
  cases.push_back({"an unknown interface use", bytes});
  bytes = Encoded(list);
  // The count takes two bytes, high byte first, so the low byte is at kLinkHeaderSize + 1.
  bytes[kLinkHeaderSize + 1] = 2;  // two interfaces announced, one there
  cases.push_back({"fewer interfaces than announced", bytes});
  cases.push_back({"no bytes at all", {}});
  LinkMessage send;
  send.type = LinkMessageType::Send;
  send.frames = {{1, {0x88, 0x7B}}};
  bytes = Encoded(send);
  bytes[kLinkHeaderSize + 1] = 0;  // no frame
  cases.push_back({"a send of no frame", bytes});
  bytes[kLinkHeaderSize + 1] = kMaxBatchFrames + 1;
  cases.push_back({"more frames than a batch holds", bytes});
  bytes = Encoded(send);
  // Past the count and the 4-byte handle comes the frame's 2-byte length. The frame has 2 bytes,
  // so a length of 3 reaches one byte beyond the message.
  bytes[kLinkHeaderSize + 2 + 4 + 1] = 3;  // a frame length past the packet
  cases.push_back({"a frame longer than its message", bytes});
  for (const Case& c : cases)
    EXPECT_FALSE(DecodeLinkMessage(c.bytes.data(), c.bytes.size(), out)) << c.what;
  EXPECT_FALSE(DecodeLinkMessage(nullptr, 5, out));
}

TEST(LinkProtocolTest, NothingLongerThanTheLimitIsEncodedOrDecoded) {
  LinkMessage send;
  send.type = LinkMessageType::Send;
  // Header, frame count, then the frame's handle and length.
  send.frames = {{0, std::vector<uint8_t>(kMaxLinkMessage - kLinkHeaderSize - 2 - 6, 0)}};
  std::vector<uint8_t> bytes;
  // The frame takes what the limit leaves: 65536 - 5 - 2 - 6 = 65523 bytes. A message of exactly
  // kMaxLinkMessage bytes is still accepted, and one more byte is not.
  ASSERT_TRUE(EncodeLinkMessage(send, bytes));
  EXPECT_EQ(bytes.size(), kMaxLinkMessage);
  send.frames[0].bytes.push_back(0);
  std::vector<uint8_t> longer;
  EXPECT_FALSE(EncodeLinkMessage(send, longer));
  EXPECT_TRUE(longer.empty());
  bytes.push_back(0);
  // The length field is made to match the 65537 bytes, so that the size limit is the reason for
  // the refusal. That value is 0x010001, which is why byte 1 has to be written too.
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  bytes[1] = static_cast<uint8_t>(size >> 16);
  bytes[2] = static_cast<uint8_t>(size >> 8);
  bytes[3] = static_cast<uint8_t>(size);
  LinkMessage out;
  EXPECT_FALSE(DecodeLinkMessage(bytes.data(), bytes.size(), out));

  LinkMessage list;
  list.type = LinkMessageType::ListReply;
  list.interfaces.resize(kMaxListedInterfaces + 1);
  EXPECT_FALSE(EncodeLinkMessage(list, longer));
  LinkMessage open;
  open.type = LinkMessageType::Open;
  // The text alone is 65536 bytes, which leaves no room for the header.
  open.text.assign(0x10000, 'x');
  EXPECT_FALSE(EncodeLinkMessage(open, longer));
  LinkMessage empty;
  empty.type = LinkMessageType::Frames;
  EXPECT_FALSE(EncodeLinkMessage(empty, longer));
  empty.frames.resize(kMaxBatchFrames + 1);
  EXPECT_FALSE(EncodeLinkMessage(empty, longer));
  // None of the refused messages left a partial encoding in the output.
  EXPECT_TRUE(longer.empty());
}

// A batch takes frames while both bounds hold, and every full batch encodes.
TEST(LinkProtocolTest, ABatchStopsAtItsFrameCountAndAtTheMessageBound) {
  struct Case {
    const char* what;
    size_t frameLength;
    size_t fits;
  };
  // 32 frames of 1514 bytes fit; 2048-byte frames (a capture's longest) reach the byte bound
  // first: (65536 - 7) / (6 + 2048) = 31.
  const Case cases[] = {{"short frames", 60, kMaxBatchFrames},
                        {"longest Ethernet frames", 1514, kMaxBatchFrames},
                        {"captured jumbo frames", 2048, 31},
                        {"a frame no message holds", 70000, 0}};
  for (const Case& c : cases) {
    LinkBatch batch;
    const std::vector<uint8_t> frame(c.frameLength, 0x5A);
    // The loop below tries at most one frame beyond kMaxBatchFrames, so a batch that ignored its
    // limit would give a wrong count instead of running on forever.
    size_t taken = 0;
    while (taken <= kMaxBatchFrames && batch.Add(1, frame.data(), frame.size())) ++taken;
    EXPECT_EQ(taken, c.fits) << c.what;
    // A frame of 70000 bytes is refused at once, and the encoder doesn't accept a message without
    // frames, so there is nothing to encode.
    if (taken == 0) continue;
    LinkMessage message;
    message.type = LinkMessageType::Frames;
    message.frames = batch.Take();
    EXPECT_TRUE(batch.Empty());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeLinkMessage(message, bytes)) << c.what;
    // Take has to reset the byte total as well as the frames. If the total stayed, the batch of
    // 2048-byte frames would have no room: 63681 + 2054 = 65735 is over 65536.
    EXPECT_TRUE(batch.Add(1, frame.data(), frame.size())) << c.what << ": empty again";
  }
}

TEST(LinkProtocolTest, TheShapeOfAFrameToSend) {
  auto frame = [](uint16_t ethertype, size_t length, uint8_t sourceFirst) {
    std::vector<uint8_t> bytes(length, 0);
    // The 13-byte case ends before the type field is complete, so nothing is written into it.
    if (length >= 14) {
      bytes[6] = sourceFirst;
      bytes[12] = static_cast<uint8_t>(ethertype >> 8);
      bytes[13] = static_cast<uint8_t>(ethertype);
    }
    return bytes;
  };
  struct Case {
    std::vector<uint8_t> bytes;
    const char* refusal;
  };
  // A null refusal means the frame may be sent. The source address is judged by the lowest bit of
  // its first byte: 0x01 and 0xFF have it set and mark a group, 0x02 doesn't. The length limit
  // includes 1514 itself.
  const Case cases[] = {
      {frame(0x887B, 60, 0x02), nullptr},
      {frame(0x88E1, 1514, 0x00), nullptr},
      {frame(0x0800, 60, 0x02), "not a HomePlug frame"},
      {frame(0x8100, 60, 0x02), "not a HomePlug frame"},
      {frame(0x887B, 1515, 0x02), "longer than 1514 bytes"},
      {frame(0x887B, 60, 0x01), "a group source address"},
      {frame(0x887B, 60, 0xFF), "a group source address"},
      {frame(0x887B, 13, 0x02), "shorter than an Ethernet header"},
  };
  for (const Case& c : cases) {
    const char* refusal = FrameShapeRefusal(c.bytes.data(), c.bytes.size());
    // EXPECT_STREQ takes two null pointers as equal and a null against a text as different, so
    // accepted and refused frames go through the same check.
    EXPECT_STREQ(refusal, c.refusal) << c.bytes.size();
  }
}

TEST(LinkProtocolTest, OnlyTheProgramsMessagesAreRequests) {
  EXPECT_TRUE(IsLinkRequest(LinkMessageType::Hello));
  EXPECT_TRUE(IsLinkRequest(LinkMessageType::Counters));
  EXPECT_FALSE(IsLinkRequest(LinkMessageType::HelloReply));
  EXPECT_FALSE(IsLinkRequest(LinkMessageType::Frames));
  EXPECT_FALSE(IsLinkRequest(LinkMessageType::SendFailed));
}

}  // namespace
}  // namespace qs
