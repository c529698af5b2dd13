// The protocol leaf's frame reader and writer: fields that did not arrive are absent, fields that
// do not fit are left out, and both byte orders read what was written.
#include "protocol/frame_io.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/mac_text.h"

namespace qs {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(FrameReader, FieldsPastTheReceivedLengthAreAbsent) {
  Bytes frame(40, 0);
  frame[kOffsetType] = kEntryNetworkStats;
  frame[20] = 0x34;
  frame[21] = 0x12;
  const FrameReader whole(frame.data(), frame.size());
  EXPECT_EQ(whole.Le16(kStatsLocalFailsField), 0x1234);
  EXPECT_EQ(whole.Be16(Be16Field{20}), 0x3412);
  EXPECT_TRUE(whole.ByteIs(kEntryTypeField, kEntryNetworkStats));

  // Cut inside the 16-bit field: the whole field is absent, the byte before it is not.
  const FrameReader cut(frame.data(), 21);
  EXPECT_EQ(cut.Le16(kStatsLocalFailsField), 0);
  EXPECT_EQ(cut.Byte(ByteField{20}), 0x34);
  EXPECT_EQ(cut.Byte(ByteField{21}), -1);
  EXPECT_EQ(cut.Byte(ByteField{21}, 0), 0);
  EXPECT_EQ(cut.Bytes(kParamBlockField), nullptr);
  EXPECT_EQ(cut.AvailableFrom(kVersionStrings), 0u);
  EXPECT_EQ(cut.AvailableFrom(18), 3u);

  const FrameReader headerOnly(frame.data(), 13);
  EXPECT_EQ(headerOnly.Mac(kSourceField), frame.data() + 6);
  EXPECT_FALSE(headerOnly.IsManagement());  // the ethertype did not arrive whole
}

TEST(FrameWriter, WritesTheHeaderAndLeavesOutWhatDoesNotFit) {
  const MacAddress to{1, 2, 3, 4, 5, 6}, from{7, 8, 9, 10, 11, 12};
  Bytes frame(20, 0xEE);
  FrameWriter writer(frame.data(), frame.size());
  writer.SingleEntry(to.data(), from.data(), kEntryLocalOverride, 3);
  writer.Le16(Le16Field{19}, 0xBEEF);  // one byte short of room: left out
  EXPECT_EQ(frame, Bytes({1,  2,  3,    4,    5, 6,    7, 8,    9,    10,
                          11, 12, 0x88, 0x7B, 1, 0x1F, 3, 0xEE, 0xEE, 0xEE}));
  EXPECT_TRUE(FrameReader(frame.data(), frame.size()).IsManagement());

  // Fill covers the part of a cut-off field that lies inside the frame.
  writer.Fill(BytesField{18, 8}, 0xAA);
  EXPECT_EQ(frame[17], 0xEE);
  EXPECT_EQ(frame[18], 0xAA);
  EXPECT_EQ(frame[19], 0xAA);
}

TEST(FrameLayout, EntryFieldsArePlacedBehindTheirEntry) {
  const size_t second = kStatsFirstEntry + kStatsEntrySize;
  EXPECT_EQ(Within(second, kStatsEntryRate).offset, 42u);
  EXPECT_EQ(FieldEnd(Within(second, kStatsEntryDrops)), 48u);
  EXPECT_EQ(kVendorStatsEntryUsed, 8u);
}

TEST(MacAddress, ValueConversionsAndText) {
  const uint8_t field[6] = {0x00, 0x50, 0xC2, 0x4A, 0x10, 0x02};
  MacAddress mac = MacAt(field);
  EXPECT_TRUE(MacEqual(mac.data(), field));
  EXPECT_EQ(MacText(mac.data()), "00:50:C2:4A:10:02");
  uint8_t copy[6] = {};
  EXPECT_FALSE(MacIsSet(copy));
  CopyMac(copy, mac);
  EXPECT_TRUE(MacIsSet(copy));
  EXPECT_TRUE(IsBroadcastMac(kBroadcastMac));
  EXPECT_FALSE(IsBroadcastMac(copy));
  uint8_t parsed[6] = {};
  EXPECT_TRUE(ParseMacText("00:50:c2:4a:10:02", parsed));
  EXPECT_TRUE(MacEqual(parsed, field));
}

}  // namespace
}  // namespace qs
