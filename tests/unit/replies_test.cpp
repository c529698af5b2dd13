// Reply handling: rate formulas and the RateStats rule, the network-statistics, version and
// parameter-block handlers, the dispatcher, and frames that promise more than arrived.
#include "engine/replies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_link.h"

namespace qs {
namespace {

using Bytes = std::vector<uint8_t>;

// The host and local MACs belong to this side; the three remote ones are the devices that fill the
// table slots.
const Bytes kHost = test::Mac("00:11:22:33:44:55");
const Bytes kLocal = test::Mac("00:B0:52:00:00:01");
const Bytes kRemoteA = test::Mac("00:B0:52:00:00:0A");
const Bytes kRemoteB = test::Mac("00:B0:52:00:00:0B");
const Bytes kRemoteC = test::Mac("00:B0:52:00:00:0C");

// A management frame with one entry: header, count 1, type, length byte, data; at least 60 bytes.
Bytes Frame(const Bytes& source, uint8_t type, uint8_t lengthByte, const Bytes& data,
            size_t minimum = 60) {
  // The offsets used throughout follow from this layout: destination 0, sender 6, Ethertype 12,
  // count 14, type 15, length byte 16 and data from 17. The length byte is given separately from
  // the data so that a test can make the two disagree.
  Bytes f(kBroadcastMac, kBroadcastMac + 6);
  f.insert(f.end(), source.begin(), source.end());
  f.insert(f.end(), {0x88, 0x7B, 0x01, type, lengthByte});
  f.insert(f.end(), data.begin(), data.end());
  // Padding only lengthens a frame. A smaller minimum, such as the 20 used for a vendor frame,
  // keeps it short enough to end before a field.
  if (f.size() < minimum) f.resize(minimum, 0);
  return f;
}

// Fields stand in the order in which an entry is sent: 6 bytes of MAC, then three 16-bit values
// with the low byte first.
struct StatsEntry {
  Bytes mac;
  uint16_t rate, fails, drops;
};

// HomePlug 1.0 network-statistics reply: kind byte, two unused bytes, local fails and drops,
// then 15 entries of 12 bytes.
Bytes StatsReply(const std::vector<StatsEntry>& entries, uint16_t fails = 0, uint16_t drops = 0) {
  // In the finished frame the kind is at byte 17, fails at 20 and 21, drops at 22 and 23, and the
  // entries start at 24.
  Bytes data = {
      0x01, 0, 0, uint8_t(fails), uint8_t(fails >> 8), uint8_t(drops), uint8_t(drops >> 8)};
  for (const StatsEntry& e : entries) {
    data.insert(data.end(), e.mac.begin(), e.mac.end());
    for (uint16_t v : {e.rate, e.fails, e.drops})
      data.insert(data.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  // Unused entries are filled with zeros, so the data is 7 + 15 * 12 = 187 bytes, matching the
  // length byte. Such an entry has the zero MAC and rate value 0, and must match no slot.
  data.resize(7 + 15 * 12, 0);
  return Frame(kLocal, 0x1A, 187, data);
}

// Vendor statistics reply: 00 04 87 98, then 14-byte entries (MAC, big-endian rate, 6 unused).
Bytes VendorStatsReply(const std::vector<std::pair<Bytes, uint16_t>>& entries,
                       int lengthByte = -1) {
  Bytes data = {0x00, 0x04, 0x87, 0x98};
  for (const auto& [mac, rate] : entries) {
    data.insert(data.end(), mac.begin(), mac.end());
    data.insert(data.end(), {uint8_t(rate >> 8), uint8_t(rate), 0, 0, 0, 0, 0, 0});
  }
  // A length byte of -1 means that it is computed: two entries give 3 + 14 * 2 = 31. Any other
  // value is sent as given, which lets a test promise more entries than the frame holds.
  uint8_t length = lengthByte >= 0 ? uint8_t(lengthByte) : uint8_t(3 + 14 * entries.size());
  return Frame(kLocal, 0x02, length, data);
}

// Vendor version reply: 00 04 87 90, flags, unused, form, major, minor, two counted strings.
Bytes VersionReply(const Bytes& source, bool remote, uint8_t form, uint8_t major, uint8_t minor,
                   const std::string& text1, const std::string& text2) {
  // In the finished frame the flags are at byte 21, form, major and minor at 23 to 25, and the
  // first string's length at 26. Bit 0 of the flags tells a remote device's reply from the local
  // one's.
  Bytes data = {0x00, 0x04, 0x87, 0x90, uint8_t(remote ? 1 : 0), 0, form, major, minor};
  data.push_back(uint8_t(text1.size()));
  data.insert(data.end(), text1.begin(), text1.end());
  data.push_back(uint8_t(text2.size()));
  data.insert(data.end(), text2.begin(), text2.end());
  return Frame(source, 0x02, uint8_t(data.size()), data);
}

// The source byte lands at 17 and the 50 block bytes at 18 to 67, so the whole frame is 68 bytes,
// longer than the minimum.
Bytes ParamBlockReply(uint8_t source, const Bytes& block) {
  Bytes data = {source};
  data.insert(data.end(), block.begin(), block.end());
  return Frame(kLocal, 0x19, 51, data);
}

// Applied after Frame has padded, so the result can be shorter than 60 bytes.
Bytes Cut(Bytes frame, size_t length) {
  frame.resize(length);
  return frame;
}

// The bytes run from 1 to 50, all different and none zero, so a shifted or partly copied block
// cannot equal the expected one or a cleared mirror.
Bytes CountingBlock() {
  Bytes block(50);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i + 1);
  return block;
}

RemoteDevice& Slot(int i) {
  return SelectedTable().devices[i];
}

// Fills only the MAC, the presence and the current rate, and leaves the slot's other fields as
// they were.
void Present(int i, const Bytes& mac, double current = 0.0) {
  std::memcpy(Slot(i).mac, mac.data(), 6);
  Slot(i).present = 1;
  Slot(i).stats.current = current;
}

// Starts with the local MAC already known, as it is after detection. A test of how it is learned
// must clear it first.
class RepliesTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    std::memcpy(SelectedAdapter().localMac, kLocal.data(), 6);
  }
};

// ---- Rates --------------------------------------------------------------------------------------

TEST(RateFromValue, BothFormulasAtTheWorkedValues) {
  struct Case {
    uint16_t value;
    RateFormula formula;
    double mbps;
  };
  // The HighSpeed formula starts from a = value / 42 and bends above the lower knee: 252 gives 6
  // and stays 6.0, while 336 gives 8 and becomes 8.5169. HomePlug10 is slightly negative at value
  // 0, which later tests rely on to tell "value 0" from an untouched rate of 0.0.
  const Case cases[] = {
      {420, RateFormula::HomePlug10, 11.3047}, {0, RateFormula::HomePlug10, -0.1298},
      {252, RateFormula::HighSpeed, 6.0},      {336, RateFormula::HighSpeed, 8.5169},
      {1000, RateFormula::HighSpeed, 28.8936}, {0, RateFormula::HighSpeed, 0.0},
      {519, RateFormula::HighSpeed, 14.0},  // a = 12.357142857142858: the upper knee
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RateFromValue(c.value, c.formula), c.mbps, 0.00005) << c.value;
  EXPECT_DOUBLE_EQ(RateFromValue(0, RateFormula::HomePlug10), -0.12978912978912938);
}

TEST(UpdateRateStats, FirstSampleSetsEverything) {
  RateStats stats{};
  UpdateRateStats(stats, 210, 7, 9, RateFormula::HighSpeed);  // a = 5
  EXPECT_EQ(stats.current, 5.0);
  EXPECT_EQ(stats.lowest, 5.0);
  EXPECT_EQ(stats.highest, 5.0);
  EXPECT_EQ(stats.changed, 1);
  EXPECT_EQ(stats.fails, 7u);
  EXPECT_EQ(stats.drops, 9u);
}

// A lowest rate under 1 Mbps counts as not yet settled, so the next sample replaces it even when
// it is higher: 0.5 becomes about 30. After that 1200 leaves it alone and 210, which is 5 Mbps,
// lowers it.
TEST(UpdateRateStats, LowestBelowOneMbpsIsReplacedByTheNextSample) {
  RateStats stats{};
  UpdateRateStats(stats, 21, 0, 0, RateFormula::HighSpeed);  // 0.5 Mbps
  EXPECT_EQ(stats.lowest, 0.5);
  double thirty = RateFromValue(1036, RateFormula::HighSpeed);
  EXPECT_NEAR(thirty, 30.0, 0.05);
  UpdateRateStats(stats, 1036, 0, 0, RateFormula::HighSpeed);
  EXPECT_EQ(stats.lowest, thirty);
  EXPECT_EQ(stats.highest, thirty);
  // From there on the lowest only goes down.
  UpdateRateStats(stats, 1200, 0, 0, RateFormula::HighSpeed);
  EXPECT_EQ(stats.lowest, thirty);
  UpdateRateStats(stats, 210, 0, 0, RateFormula::HighSpeed);
  EXPECT_EQ(stats.lowest, 5.0);
  EXPECT_EQ(stats.highest, RateFromValue(1200, RateFormula::HighSpeed));
}

// The limit itself does not count as a change: going from 0.02 to 0 clears the flag, and going
// from 0.0201 to 0 sets it.
TEST(UpdateRateStats, ChangeNeedsMoreThanTwoHundredthsOfAMbps) {
  RateStats stats{};
  stats.current = 0.02;  // exactly 0.02 away from the 0 Mbps of value 0
  stats.changed = 1;
  UpdateRateStats(stats, 0, 0, 0, RateFormula::HighSpeed);
  EXPECT_EQ(stats.changed, 0);
  // The update above stored 0 as the current rate, so the starting value has to be set again.
  stats.current = 0.0201;
  UpdateRateStats(stats, 0, 0, 0, RateFormula::HighSpeed);
  EXPECT_EQ(stats.changed, 1);
}

// ---- Network statistics -------------------------------------------------------------------------

TEST_F(RepliesTest, StatisticsEntriesUpdatePresentSlotsByMacWithBitZeroCleared) {
  Present(0, kRemoteA);
  Present(1, kRemoteB);
  std::memcpy(Slot(2).mac, kRemoteC.data(), 6);  // known but absent
  Bytes flagged = kRemoteB;
  flagged[0] |= 0x01;
  Bytes f = StatsReply(
      {{flagged, 420, 3, 4}, {kRemoteC, 840, 0, 0}, {kRemoteA, 210, 1, 2}, {kRemoteA, 999, 0, 0}},
      11, 12);
  HandleNetworkStats(f.data(), f.size());
  EXPECT_NEAR(Slot(1).stats.current, 11.3047, 0.00005);
  EXPECT_EQ(Slot(1).stats.fails, 3u);
  EXPECT_EQ(Slot(1).stats.drops, 4u);
  EXPECT_EQ(Slot(0).stats.current, RateFromValue(210, RateFormula::HomePlug10));  // first match
  EXPECT_EQ(Slot(2).stats.current, 0.0);
  EXPECT_EQ(SelectedTable().localStats.fails, 11u);
  EXPECT_EQ(SelectedTable().localStats.drops, 12u);
}

// The mean stops at the first slot without a rate, so 50.0 in slot 3 is left out: (10 + 20) / 2 =
// 15. The mean is turned back into a raw value, 15 * 42 = 630, and goes through the rate formula
// again, so the stored rate is not 15 itself.
TEST_F(RepliesTest, LocalRateIsTheMeanOfTheLeadingRatedSlots) {
  Present(0, kRemoteA, 10.0);
  Present(1, kRemoteB, 20.0);
  Present(2, kRemoteC, 0.0);
  Present(3, test::Mac("00:B0:52:00:00:0D"), 50.0);  // behind the break: not counted
  Bytes f = StatsReply({});
  HandleNetworkStats(f.data(), f.size());
  EXPECT_EQ(SelectedTable().localStats.current, RateFromValue(630, RateFormula::HomePlug10));
}

TEST_F(RepliesTest, LocalRateWithoutARatedSlotIsValueZero) {
  Present(0, kRemoteA, 0.0);
  Bytes f = StatsReply({});
  HandleNetworkStats(f.data(), f.size());
  EXPECT_EQ(SelectedTable().localStats.current, -0.12978912978912938);
  // A rate that is not a number (from a damaged database file) gives value 0 too.
  Present(0, kRemoteA, std::nan(""));
  HandleNetworkStats(f.data(), f.size());
  EXPECT_EQ(SelectedTable().localStats.current, -0.12978912978912938);
}

// Vendor entries update a slot found by MAC even if it is not present, and an unknown MAC gets no
// new slot. The local mean still needs a present slot, so it falls back to value 0 and the
// HomePlug 1.0 formula, although slot 0 now has a rate.
TEST_F(RepliesTest, HighSpeedStatisticsUseTheVendorLayoutForKnownMacsOnly) {
  Engine().highSpeed = 1;
  std::memcpy(Slot(0).mac, kRemoteA.data(), 6);  // known, even while not present
  Bytes f = VendorStatsReply({{kRemoteB, 252}, {kRemoteA, 336}});
  f[15] = 0x1A;  // a type-26 reply takes the same path while highSpeed is set
  HandleNetworkStats(f.data(), f.size());
  EXPECT_NEAR(Slot(0).stats.current, 8.5169, 0.00005);
  EXPECT_EQ(FindRemoteDevice(kRemoteB.data()), nullptr);
  EXPECT_EQ(SelectedTable().localStats.current, -0.12978912978912938);
}

// ---- Version replies ----------------------------------------------------------------------------

TEST_F(RepliesTest, VersionTexts) {
  struct Case {
    uint8_t form, major, minor;
    const char* text;
  };
  const Case cases[] = {{1, 9, 21, "Version 1.2"},
                        {1, 9, 22, "Version 1.4"},
                        {0, 3, 5, "Version 3.5"},
                        {2, 200, 255, "Version 200.255"}};
  for (const Case& c : cases) {
    Bytes f = VersionReply(kLocal, false, c.form, c.major, c.minor, "a", "b");
    HandleVersionReply(f.data(), f.size());
    EXPECT_STREQ(Engine().localVersionText, c.text);
  }
}

// Bit 0 of the flags is clear, so the sender itself becomes the local device. An empty string is
// stored as a single space and not as an empty text.
TEST_F(RepliesTest, LocalVersionReplyRecordsTheLocalDevice) {
  std::memset(SelectedAdapter().localMac, 0, 6);
  Bytes f = VersionReply(kLocal, false, 0, 1, 7, "Bridge 85", "");
  HandleVersionReply(f.data(), f.size());
  EXPECT_EQ(Bytes(SelectedLocalMac(), SelectedLocalMac() + 6), kLocal);
  EXPECT_EQ(Engine().localVersionSeen, 1);
  EXPECT_STREQ(Engine().localVersionText, "Version 1.7");
  EXPECT_STREQ(Engine().localInfoText1, "Bridge 85");
  EXPECT_STREQ(Engine().localInfoText2, " ");
}

// The reply refreshes the slot: it becomes present and gets missesLeft from missesTillDrop, here
// 5. The kind goes from 1 to 2, which sets kindChanged, while the sent count must survive.
TEST_F(RepliesTest, RemoteVersionReplyMarksAKnownDeviceHighSpeed) {
  std::memcpy(Slot(4).mac, kRemoteA.data(), 6);
  Slot(4).kind = 1;
  Slot(4).sent = 6;
  Engine().missesTillDrop = 5;
  Bytes f = VersionReply(kRemoteA, true, 1, 0, 21, "first", "second");
  HandleVersionReply(f.data(), f.size());
  EXPECT_EQ(Slot(4).present, 1);
  EXPECT_EQ(Slot(4).missesLeft, 5);
  EXPECT_EQ(Slot(4).kind, 2);
  EXPECT_EQ(Slot(4).kindChanged, 1);
  EXPECT_EQ(Slot(4).sent, 6);
  EXPECT_STREQ(Slot(4).versionText, "Version 1.2");
  EXPECT_STREQ(Slot(4).infoText1, "first");
  EXPECT_STREQ(Slot(4).infoText2, "second");
  EXPECT_EQ(Engine().localVersionSeen, 0);

  // Cleared by hand, so that a second, identical reply can show that the flag is raised only by a
  // real change of kind.
  Slot(4).kindChanged = 0;
  HandleVersionReply(f.data(), f.size());
  EXPECT_EQ(Slot(4).kindChanged, 0);  // already of the High Speed kind
}

// The whole table is compared byte for byte with a copy taken beforehand, so neither a new slot
// nor a change to an existing one goes unnoticed. The local MAC and version state must stay as
// they were too.
TEST_F(RepliesTest, RemoteVersionReplyFromAnUnknownMacChangesNothing) {
  Present(0, kRemoteA, 4.0);
  DeviceTable before = SelectedTable();
  EngineState& engine = Engine();
  Bytes f = VersionReply(kRemoteB, true, 0, 3, 5, "x", "y");
  HandleVersionReply(f.data(), f.size());
  EXPECT_EQ(std::memcmp(&before, &SelectedTable(), sizeof before), 0);
  EXPECT_EQ(engine.localVersionSeen, 0);
  EXPECT_EQ(Bytes(SelectedLocalMac(), SelectedLocalMac() + 6), kLocal);
}

// The first byte is the count, and the size passed in limits it. A missing count and a count of
// zero both give one space. A count of 120 is cut to 79 characters plus the terminator for the
// 80-byte text, and a count of 10 with three bytes present gives those three.
TEST(CopyCountedString, EmptyLongAndCutStrings) {
  char text[80];
  const uint8_t empty[] = {0};
  CopyCountedString(text, empty, 1);
  EXPECT_STREQ(text, " ");
  CopyCountedString(text, empty, 0);  // the length byte itself did not arrive
  EXPECT_STREQ(text, " ");

  Bytes longString(1 + 120, 'L');
  longString[0] = 120;
  CopyCountedString(text, longString.data(), longString.size());
  EXPECT_EQ(std::string(text), std::string(79, 'L'));

  const uint8_t cut[] = {10, 'a', 'b', 'c'};
  CopyCountedString(text, cut, sizeof cut);
  EXPECT_STREQ(text, "abc");
}

// ---- Parameter blocks ---------------------------------------------------------------------------

TEST_F(RepliesTest, ParameterBlockMirrorRule) {
  struct Case {
    int paramsValid;
    uint8_t source;
    bool mirrored;
  };
  const Case cases[] = {{1, 1, true}, {1, 2, false}, {0, 2, true}, {0, 1, false}, {1, 3, false}};
  for (const Case& c : cases) {
    // Cleared for each case, or a block mirrored earlier would make a refusal look like a copy.
    std::memset(Engine().paramBlock, 0, kParamBlockSize);
    SelectedAdapter().paramsValid = c.paramsValid;
    Bytes f = ParamBlockReply(c.source, CountingBlock());
    HandleParamBlock(f.data(), f.size());
    EXPECT_EQ(Bytes(Engine().paramBlock, Engine().paramBlock + 50) == CountingBlock(), c.mirrored)
        << "paramsValid " << c.paramsValid << " source " << int(c.source);
  }
}

TEST_F(RepliesTest, BlankParameterBlockGoesToTheDumpLogNotTheMirror) {
  SelectedAdapter().paramsValid = 1;
  Bytes blank(50, 0x5A);
  // Block byte 20 is frame byte 38, outside the bytes that decide, so the block still counts as
  // blank although it is not uniform.
  blank[20] = 0x01;  // only bytes 18 to 24 of the frame decide
  // Source 1 is logged as EEPROM and source 2 as RAM, so sending them in this order also fixes the
  // order of the two lines in the log.
  for (uint8_t source : {uint8_t(1), uint8_t(2)}) {
    Bytes f = ParamBlockReply(source, blank);
    HandleParamBlock(f.data(), f.size());
  }
  EXPECT_EQ(Bytes(Engine().paramBlock, Engine().paramBlock + 50), Bytes(50, 0));
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(scratch))
    if (entry.path().filename().string().ends_with(".log")) {
      // Each matching file replaces the text of the one before, so the check expects a single dump
      // log in the scratch directory.
      std::ifstream in(entry.path());
      log.assign(std::istreambuf_iterator<char>(in), {});
    }
  size_t eeprom = log.find("**EEPROM** 5a 5a");
  size_t ram = log.find("** RAM  ** 5a 5a");
  ASSERT_NE(eeprom, std::string::npos) << log;
  ASSERT_NE(ram, std::string::npos) << log;
  EXPECT_LT(eeprom, ram);
}

// ---- Frames that promise more than arrived ------------------------------------------------------

// Each case gives a whole frame and the number of its bytes that "arrived": the handler sees the
// whole buffer but only that length, so any read past it would show as a changed record.
TEST_F(RepliesTest, FieldsBeyondTheReceivedLengthAreAbsent) {
  struct Case {
    const char* name;
    std::function<Bytes()> frame;
    size_t received;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"statistics entries past the end are skipped",
       [] {
         return StatsReply({{kRemoteA, 420, 0, 0}, {kRemoteB, 420, 0, 0}}, 5, 6);
       },
       24 + 12 + 11,
       [] {
         EXPECT_NEAR(Slot(0).stats.current, 11.3047, 0.00005);
         EXPECT_EQ(Slot(1).stats.current, 0.0);
       }},
      {"local fails and drops that did not arrive count as zero",
       [] { return StatsReply({}, 5, 6); }, 21,
       [] {
         EXPECT_EQ(SelectedTable().localStats.fails, 0u);
         EXPECT_EQ(SelectedTable().localStats.drops, 0u);
         EXPECT_EQ(Slot(0).stats.current, 0.0);
       }},
      {"vendor entry count beyond the frame",
       [] {
         return VendorStatsReply({{kRemoteA, 252}, {kRemoteB, 336}}, 3 + 14 * 5);
       },
       21 + 14 + 7,
       [] {
         EXPECT_EQ(Slot(0).stats.current, 6.0);
         EXPECT_EQ(Slot(1).stats.current, 0.0);
       }},
      {"counted string running past the end",
       [] { return VersionReply(kRemoteA, true, 0, 2, 1, "abcdefghij", "second"); }, 26 + 1 + 4,
       [] {
         EXPECT_STREQ(Slot(0).infoText1, "abcd");
         EXPECT_STREQ(Slot(0).infoText2, " ");
         EXPECT_STREQ(Slot(0).versionText, "Version 2.1");
       }},
      {"second counted string cut",
       [] { return VersionReply(kRemoteA, true, 0, 2, 1, "ab", "second"); }, 26 + 3 + 1 + 3,
       [] {
         EXPECT_STREQ(Slot(0).infoText1, "ab");
         EXPECT_STREQ(Slot(0).infoText2, "sec");
       }},
      {"version reply without its version bytes is ignored",
       [] { return VersionReply(kRemoteA, true, 0, 2, 1, "ab", "cd"); }, 25,
       [] {
         EXPECT_EQ(Slot(0).kind, 0);
         EXPECT_STREQ(Slot(0).versionText, "");
       }},
      {"parameter block cut short is not mirrored",
       [] { return ParamBlockReply(1, CountingBlock()); }, 67,
       [] { EXPECT_EQ(Bytes(Engine().paramBlock, Engine().paramBlock + 50), Bytes(50, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetEngineState();
    std::memcpy(SelectedAdapter().localMac, kLocal.data(), 6);
    SelectedAdapter().paramsValid = 1;
    Present(0, kRemoteA);
    Present(1, kRemoteB);
    Bytes f = c.frame();
    // The buffer must really hold bytes beyond the received length, or an overrun could not show
    // up in the records.
    ASSERT_GT(f.size(), c.received);
    // All three handlers are offered the shortened length. The subtype is compared without its top
    // bit, so 0x90 counts as 0x10 for version replies and 0x98 as 0x18 for vendor statistics.
    HandleStandardReply(f.data(), c.received);  // types 25 and 26
    if (f[15] == 0x02 && (f[20] & 0x7F) == 0x10) HandleVersionReply(f.data(), c.received);
    if (f[15] == 0x02 && (f[20] & 0x7F) == 0x18) HandleVendorStats(f.data(), c.received);
    c.check();
  }
}

// ---- The dispatcher, through the adapter layer
// ---------------------------------------------------

class ProcessRepliesTest : public RepliesTest {
 protected:
  void SetUp() override {
    RepliesTest::SetUp();
    auto backend = std::make_unique<ScriptedBackend>();
    backend->adapters = {{"eth0", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, true}};
    // The plain pointer has to be taken before the move, because the adapter layer owns the
    // backend from then on. It serves only to queue frames and must not be deleted here.
    scripted = backend.get();
    SetAdapterBackend(std::move(backend));
    ASSERT_TRUE(OpenAllAdapters());
  }
  void Queue(const Bytes& frame) { scripted->Queue("eth0", frame); }

  ScriptedBackend* scripted = nullptr;
};

// Two frames are handled in one pass, the first chosen to give the opposite result. If results
// were combined, or the first one kept, one group of cases would fail. The cut frames end just
// before the field needed to classify them: at 15 bytes the type is absent, at 20 the vendor
// subtype.
TEST_F(ProcessRepliesTest, ResultIsThatOfTheLastFrame) {
  struct Case {
    const char* name;
    Bytes frame;
    bool result;
  };
  const Case cases[] = {
      {"poll reply", Frame(kRemoteA, 0x08, 0, {}), true},
      {"key confirmation", Frame(kRemoteA, 0x06, 0, {}), true},
      {"parameter block of another length", Frame(kLocal, 0x19, 50, {1}), true},
      {"identification request", Frame(kRemoteA, 0x12, 1, {0x20}), true},
      {"identification reply", Frame(kRemoteA, 0x13, 1, {0}), false},
      {"vendor request", Frame(kRemoteA, 0x02, 5, {0x00, 0x04, 0x87, 0x10, 0}), false},
      {"extended statistics reply", Frame(kRemoteA, 0x02, 5, {0x00, 0x04, 0x87, 0xA3, 0}), false},
      {"vendor frame cut before its subtype", Frame(kRemoteA, 0x02, 5, {0, 4, 0x87}, 20), false},
      {"unknown type", Frame(kRemoteA, 0x30, 0, {}), false},
      {"frame cut before its type", Cut(Frame(kRemoteA, 0x08, 0, {}), 15), false},
  };
  for (const Case& c : cases) {
    // An earlier frame with the other result does not count.
    Queue(c.result ? Frame(kRemoteB, 0x13, 1, {0}) : Frame(kRemoteB, 0x08, 0, {}));
    Queue(c.frame);
    EXPECT_EQ(ProcessReplies(), c.result) << c.name;
  }
  // An empty queue gives false, whatever the last pass returned.
  EXPECT_FALSE(ProcessReplies());  // nothing waiting
  EXPECT_EQ(FindRemoteDevice(kRemoteA.data())->sent, 1);
}

// Bit 7 of the first data byte marks the request, which may not trigger a refresh even though the
// pass still returns true. The callback receives the scan phase held by the engine, here 4, and
// may be null.
TEST_F(ProcessRepliesTest, StatisticsReplyRefreshesWithTheCurrentPhaseButItsRequestDoesNot) {
  std::vector<int> phases;
  Engine().refreshCallback = [&phases](int phase) { phases.push_back(phase); };
  Engine().scanPhase = 4;
  Bytes request = Frame(kHost, 0x1A, 187, {0x80});
  Queue(request);
  EXPECT_TRUE(ProcessReplies());
  EXPECT_TRUE(phases.empty());
  Queue(StatsReply({}));
  EXPECT_TRUE(ProcessReplies());
  EXPECT_EQ(phases, std::vector<int>({4}));

  Engine().refreshCallback = nullptr;  // no refresh routine: nothing to call
  Queue(StatsReply({}));
  EXPECT_TRUE(ProcessReplies());
}

// The foreign frame is consumed and ends the pass with false, even though a good frame came before
// it. The frame behind it stays queued, so kRemoteB appears only after a second call.
TEST_F(ProcessRepliesTest, FrameOfAnotherEthertypeEndsThePass) {
  Bytes other = Frame(kRemoteA, 0x08, 0, {});
  other[12] = 0x08;
  other[13] = 0x00;
  Queue(Frame(kRemoteA, 0x08, 0, {}));
  Queue(other);
  Queue(Frame(kRemoteB, 0x08, 0, {}));
  EXPECT_FALSE(ProcessReplies());
  EXPECT_NE(FindRemoteDevice(kRemoteA.data()), nullptr);
  EXPECT_EQ(FindRemoteDevice(kRemoteB.data()), nullptr);
  EXPECT_TRUE(ProcessReplies());  // the next pass takes what was left waiting
  EXPECT_NE(FindRemoteDevice(kRemoteB.data()), nullptr);
}

// The two group addresses have the lowest bit of their first byte set, as in 01 and 33, and the
// others are zero and broadcast. The version replies carry a clear remote flag, so accepting one
// would replace the local MAC. All nine frames go through in one pass, and kRemoteA still gets
// slot 0.
TEST_F(ProcessRepliesTest, ForgedSendersBecomeNoDeviceAndLeaveTheLocalDeviceAlone) {
  const Bytes forged[] = {test::Mac("00:00:00:00:00:00"), test::Mac("FF:FF:FF:FF:FF:FF"),
                          test::Mac("01:00:5E:00:00:01"), test::Mac("33:33:00:00:00:01")};
  for (const Bytes& mac : forged) {
    Queue(Frame(mac, 0x08, 0, {}));
    Queue(VersionReply(mac, false, 0, 3, 9, "forged", "forged"));
  }
  Queue(Frame(kRemoteA, 0x08, 0, {}));
  ProcessReplies();
  EXPECT_EQ(Bytes(Slot(0).mac, Slot(0).mac + 6), kRemoteA);
  for (int i = 1; i < kRemoteSlots; ++i) {
    EXPECT_FALSE(MacIsSet(Slot(i).mac)) << i;
    EXPECT_EQ(Slot(i).present, 0) << i;
  }
  EXPECT_EQ(Bytes(SelectedAdapter().localMac, SelectedAdapter().localMac + 6), kLocal);
  EXPECT_EQ(Engine().localVersionSeen, 0);

  // No zero-filled slot drags the local average down (to 6.24 Mbps with a forged one).
  Queue(StatsReply({{kRemoteA, 420, 0, 0}}));
  ProcessReplies();
  EXPECT_NEAR(Slot(0).stats.current, 11.3047, 0.00005);
  // Slot 0 is the only rated slot, so the mean is 11.3047; times 42 that is about 474 as a raw
  // value, which the HomePlug 1.0 formula turns into 12.7749.
  EXPECT_NEAR(SelectedTable().localStats.current, 12.7749, 0.00005);
}

// The simulated clock moves only when something sleeps, so five frames take exactly 5 ms and the
// final look at the empty queue adds nothing.
TEST_F(ProcessRepliesTest, PassSleepsOneMillisecondPerFrame) {
  for (int i = 0; i < 5; ++i) Queue(Frame(kRemoteA, 0x08, 0, {}));
  uint64_t start = clock.NowMs();
  ProcessReplies();
  EXPECT_EQ(clock.NowMs() - start, 5u);
}

}  // namespace
}  // namespace qs
