/*
 * Checks two diagnostic logs written to the working directory: scan.log, with snapshots of the
 * adapter and device tables, and a memory dump log named after the product. The tests fill the
 * global engine state and branding profile, call the trace functions and read the files back as
 * text. The scan log stays open between snapshots until CloseScanTrace, while the dump log is
 * rebuilt around its most recent lines. Both have to end up as new private files, whatever stood
 * under their names.
 */
#include "diagnostics/trace_logs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adapter/adapter_link.h"
#include "engine/model/device_model.h"
#include "store/branding_profile.h"
#include "tests/support/fixture.h"
#include "tests/support/scripted_link.h"

namespace qs {
namespace {

using test::Mac;

// Line ends are dropped and a blank line counts as an empty entry. A missing file gives an empty
// list, so .at() then throws and fails the test, while plain indexing needs a size check first.
std::vector<std::string> Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps the line ends, unlike Lines, for tests that compare the exact layout.
std::string Text(const std::string& name) {
  std::ifstream in(name);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The field must have room for 6 bytes; no terminator is written.
void SetMac(uint8_t* field, const char* text) {
  const auto mac = Mac(text);
  std::memcpy(field, mac.data(), 6);
}

class TraceLogsTest : public test::Fixture {
 protected:
  // The profile is global, so it is reset to keep a level or name set by one test out of the next.
  // The product name decides the dump log's name, here "Quill Test.log".
  void SetUp() override {
    test::Fixture::SetUp();
    Profile() = BrandingProfile{};
    std::snprintf(Profile().productName, sizeof Profile().productName, "Quill Test");
  }

  // The 50 bytes 0, 1, ..., 49, so every position shows its own value.
  std::vector<uint8_t> Block() {
    std::vector<uint8_t> block(50);
    for (int i = 0; i < 50; ++i) block[i] = static_cast<uint8_t>(i);
    return block;
  }
};

TEST_F(TraceLogsTest, ScanLogOnlyFromLevelTwenty) {
  Engine().adapterCount = 1;
  // One below the threshold: 19 must not even create the file, 20 must.
  Profile().diagnosticsLevel = 19;
  TraceScanState();
  EXPECT_FALSE(std::filesystem::exists("scan.log"));
  Profile().diagnosticsLevel = 20;
  TraceScanState();
  EXPECT_TRUE(std::filesystem::exists("scan.log"));
  EXPECT_EQ(Lines("scan.log").at(1), "\tdevice\t\t\tpresent\tmissesTillDrop");
}

TEST_F(TraceLogsTest, SnapshotListsAdaptersAndTheirKnownSlots) {
  EngineState& engine = Engine();
  engine.adapterCount = 2;
  SetMac(engine.tables[0].nicMac, "02:00:00:00:00:0A");  // no local device
  engine.tables[0].devices[0].present = 1;               // not listed without a local device
  SetMac(engine.tables[0].devices[0].mac, "00:B0:52:00:00:01");
  // The second adapter has a local device, so its slots are listed. Slot 0 is an ordinary device,
  // slot 1 is present without a MAC, and slot 4 has a MAC but is no longer present. A slot is
  // therefore chosen by its MAC, not by its present flag.
  DeviceTable& table = engine.tables[1];
  SetMac(table.nicMac, "02:00:00:00:00:0b");
  table.localPresent = 1;
  SetMac(table.devices[0].mac, "00:b0:52:00:00:aa");
  table.devices[0].present = 1;
  table.devices[0].missesLeft = 3;
  table.devices[1].present = 1;  // no MAC: not written
  table.devices[1].missesLeft = 2;
  SetMac(table.devices[4].mac, "00:B0:52:00:00:BB");  // dropped: still written
  table.devices[4].missesLeft = -1;
  ScanTrace(true);
  ScanTrace(true);  // a second snapshot appends without a new heading
  CloseScanTrace();

  // MACs come out in upper case even where they were set in lower case. The numbers after a device
  // are its present flag and missesLeft, so the dropped one shows 0 and -1. A blank line closes
  // each snapshot taken with true.
  const std::string snapshot =
      "NIC #0:\t02:00:00:00:00:0A\tPresent=0\n"
      "NIC #1:\t02:00:00:00:00:0B\tPresent=1\n"
      "\t00:B0:52:00:00:AA\t1\t3\n"
      "\t00:B0:52:00:00:BB\t0\t-1\n"
      "\n";
  const std::string text = Text("scan.log");
  const size_t firstLine = text.find('\n');
  ASSERT_NE(firstLine, std::string::npos);
  EXPECT_EQ(firstLine, 24u);  // "Www Mmm dd hh:mm:ss yyyy"
  EXPECT_EQ(text.substr(firstLine + 1),
            "\tdevice\t\t\tpresent\tmissesTillDrop\n\n" + snapshot + snapshot);

  // A closed stream starts a new file at the next snapshot.
  engine.adapterCount = 1;
  ScanTrace(false);
  // Time, heading, blank line and one adapter line make 4. The earlier snapshots are gone, and a
  // snapshot taken with false has no closing blank line.
  EXPECT_EQ(Lines("scan.log").size(), 4u);
}

TEST_F(TraceLogsTest, SnapshotNamesAReceiveFailureUnderItsAdapter) {
  auto scripted = std::make_unique<ScriptedBackend>();
  scripted->adapters = {{"eth0", {0x02, 0, 0, 0, 0, 0x0A}}, {"eth1", {0x02, 0, 0, 0, 0, 0x0B}}};
  // Only eth1 fails, so the error has to appear under NIC #1 and nowhere under NIC #0.
  scripted->receiveErrors["eth1"] = "eth1: permission denied";
  SetAdapterBackend(std::move(scripted));
  ASSERT_TRUE(OpenAllAdapters());
  // The scripted error is met by trying to receive, so both adapters are polled before the
  // snapshot that reports it.
  TakeReceivedFrame(0);
  TakeReceivedFrame(1);
  SetMac(Engine().tables[0].nicMac, "02:00:00:00:00:0A");
  SetMac(Engine().tables[1].nicMac, "02:00:00:00:00:0B");
  ScanTrace(false);

  const std::vector<std::string> lines = Lines("scan.log");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "NIC #0:\t02:00:00:00:00:0A\tPresent=0");
  EXPECT_EQ(lines[4], "NIC #1:\t02:00:00:00:00:0B\tPresent=0");
  EXPECT_EQ(lines[5], "\tReceive error: eth1: permission denied");
}

TEST_F(TraceLogsTest, DumpRecordsAreThreeLinesWithKeyBytesMasked) {
  const auto block = Block();
  AppendMemoryDump(kDumpEeprom, block.data(), 50);
  auto lines = Lines("Quill Test.log");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 5), "Time ");
  EXPECT_EQ(lines[0].size(), 5u + 24u);
  EXPECT_EQ(lines[1], "");
  // The expected line is built apart from the code under test. Bytes 6 to 13 and 15 to 22, two
  // runs of eight, are masked; byte 14 between them stays readable as 0e.
  std::string expected = "**EEPROM**";
  for (int i = 0; i < 50; ++i) {
    // Room for a space, two hex digits and the terminator; the largest value, 49, prints as 31.
    char group[4];
    std::snprintf(group, sizeof group, " %.2x", i);
    const bool key = (i >= 6 && i <= 13) || (i >= 15 && i <= 22);
    expected += key ? " xx" : group;
  }
  EXPECT_EQ(lines[2], expected);
  EXPECT_NE(lines[2].find(" 05 xx xx xx xx xx xx xx xx 0e xx"), std::string::npos);

  AppendMemoryDump(kDumpRam, block.data(), 50);
  lines = Lines("Quill Test.log");
  // The second record is added after the first, whose bytes at index 2 must be unchanged. The RAM
  // record has its own 10-character label.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], expected);
  EXPECT_EQ(lines[5].substr(0, 10), "** RAM  **");
}

TEST_F(TraceLogsTest, HandWrittenLogGetsTheRecordAfterItsLines) {
  std::string old;
  for (int i = 1; i <= 10; ++i) old += "line " + std::to_string(i) + "\n";
  WriteFile("Quill Test.log", std::vector<uint8_t>(old.begin(), old.end()));
  const auto block = Block();
  AppendMemoryDump(kDumpSetnek, block.data(), 50);
  const auto lines = Lines("Quill Test.log");
  // Ten old lines and the three of the record, which takes indexes 10 to 12.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[9], "line 10");
  EXPECT_EQ(lines[10].substr(0, 5), "Time ");
  EXPECT_EQ(lines[12].substr(0, 10), "**SETNEK**");
}

TEST_F(TraceLogsTest, LogRollsAtAboutTwentyLinesWithTheNewestRecordLast) {
  const auto block = Block();
  std::vector<std::string> previous;
  for (int record = 1; record <= 12; ++record) {
    // The kinds alternate, so the last line shows whether the newest record or the one before it
    // stands at the end.
    AppendMemoryDump(record % 2 == 0 ? kDumpRam : kDumpEeprom, block.data(), 50);
    const auto lines = Lines("Quill Test.log");
    // 3, 6, ..., 18, 21, then 21 for ever: the last 18 old lines and the new record.
    EXPECT_EQ(lines.size(), record <= 7 ? 3u * record : 21u) << record;
    EXPECT_EQ(lines.back().substr(0, 10), record % 2 == 0 ? "** RAM  **" : "**EEPROM**");
    // True from record 8 on, when the previous log had 21 lines: its first 3 are dropped, 18 stay
    // and 3 are added, giving 21 again. At record 7 the previous log had just 18 lines, and all of
    // them were kept.
    if (previous.size() >= 20) {
      EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 18),
                std::vector<std::string>(previous.end() - 18, previous.end()));
    }
    previous = lines;
  }
}

TEST_F(TraceLogsTest, LongOldLinesArriveInPiecesAndReadingStopsAtFortyEight) {
  std::string old(450, 'a');  // 199 + 199 + 52 characters: three table lines
  old += "\n";
  for (int i = 0; i < 60; ++i) old += "x" + std::to_string(i) + "\n";
  WriteFile("Quill Test.log", std::vector<uint8_t>(old.begin(), old.end()));
  const auto block = Block();
  AppendMemoryDump(kDumpEeprom, block.data(), 50);
  const auto lines = Lines("Quill Test.log");
  // 48 lines read (3 pieces, x0 to x44), the last 18 of them kept, then the record.
  ASSERT_EQ(lines.size(), 21u);
  // The 3 pieces and x0 to x44 make 48 lines read; the last 18 of those are x27 to x44. The lines
  // x45 to x59 lie past the reading limit and are lost, so the kept lines are not the true end of
  // a long file.
  EXPECT_EQ(lines[0], "x27");
  EXPECT_EQ(lines[17], "x44");
}

// Both logs lie in a folder others may write: whatever stands under a log's name (a link to
// another file, a file someone else prepared) is replaced by a new private file, never written
// through or reused, and a linked file is never read into the dump log.
TEST_F(TraceLogsTest, LogsAreNewPrivateFilesWhateverStoodUnderTheirNames) {
  const std::string secret = "secret line\n";
  struct Case {
    const char* name;
    // Puts something under the given log name before the log is written; it is called once for
    // each of the two logs.
    std::function<void(const std::string& log)> plant;
  };
  const Case cases[] = {
      {"a link to another file",
       [](const std::string& log) { std::filesystem::create_symlink("target", log); }},
      {"a world-readable file",
       [this](const std::string& log) {
         WriteFile(log, {'o', 'l', 'd', '\n'});
         ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
       }},
  };
  Engine().adapterCount = 1;
  // The lowest level at which TraceScanState writes; below it the scan log would never replace
  // what was planted.
  Profile().diagnosticsLevel = 20;
  const auto block = Block();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
      std::filesystem::remove(entry.path());
    // Without this the stream left open by the previous case would take the next snapshot, and the
    // planted scan.log would never be replaced.
    CloseScanTrace();
    WriteFile("target", std::vector<uint8_t>(secret.begin(), secret.end()));
    c.plant("scan.log");
    c.plant("Quill Test.log");
    TraceScanState();
    AppendMemoryDump(kDumpEeprom, block.data(), 50);

    EXPECT_EQ(Text("target"), secret);
    for (const char* log : {"scan.log", "Quill Test.log"}) {
      SCOPED_TRACE(log);
      // symlink_status looks at the name itself, so a link left in place fails here; only then
      // does stat below surely describe the log and not a link's target.
      ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(log)));
      struct stat info {};
      ASSERT_EQ(::stat(log, &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u);
      // Unchanged target text shows that nothing was written through the link; this shows that
      // nothing was read through it into a log.
      EXPECT_EQ(Text(log).find("secret"), std::string::npos);
    }
    EXPECT_EQ(Lines("scan.log").at(1), "\tdevice\t\t\tpresent\tmissesTillDrop");
    EXPECT_EQ(Lines("Quill Test.log").back().substr(0, 10), "**EEPROM**");
  }
}

TEST_F(TraceLogsTest, ProductNameCannotLeadTheLogOutOfTheWorkingDirectory) {
  std::snprintf(Profile().productName, sizeof Profile().productName, "../Quill");
  const auto block = Block();
  AppendMemoryDump(kDumpEeprom, block.data(), 50);
  // The slash becomes an underscore and the dots stay, so "../Quill" is one harmless file name and
  // not a path to the parent folder.
  EXPECT_TRUE(std::filesystem::exists(".._Quill.log"));
  EXPECT_FALSE(std::filesystem::exists(scratch.parent_path() / "Quill.log"));
}

}  // namespace
}  // namespace qs
