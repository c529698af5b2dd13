/*
 * Checks the diagnostics report in its two output forms, text written to a stream and rows put
 * into a pair of lists, along with the time and masking helpers it depends on. The report tests
 * fill the shared engine state, device database and branding profile through small helpers, run
 * the writer, then compare its text or recorded rows with literals or golden files. Fixture setup
 * pins the time zone, profile and host facts first, since the expected text depends on them. Tests
 * that change the detail level or clock form must do so before producing output.
 */
#include "diagnostics/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/last_seen_text.h"
#include "engine/model/records.h"
#include "membership/network_name.h"
#include "platform/program_version.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using test::Mac;

// Unix seconds in the year 2007, and the times in the names hold only under TZ=UTC. The 00:10,
// 00:30 and 12:30 values exercise hours 0 and 12, where a twelve-hour clock is easiest to get
// wrong.
constexpr int64_t kOct10At1435 = 1192026900;
constexpr int64_t kOct10At0010 = 1191975000;
constexpr int64_t kOct09At1230 = 1191933000;
constexpr int64_t kOct10At0030 = 1191976200;
constexpr int64_t kOct01At0905 = 1191229500;
constexpr int64_t kOct10At1600 = 1192032000;

// The secrets of the fixture model: device passwords behind their prefixes and the private
// network name.
const char* const kSecrets[] = {"sunflower", "tangerine", "b1ueMoon#7", "QuietHouse9"};

// A list of the Diagnostics page as rows of cells.
class RecordingList : public ReportList {
 public:
  void DeleteAllRows() override { rows.clear(); }
  // Inserts behind row `after`, so -1 puts the row at the front. The clamp turns a position past
  // the end into an append: with 3 rows, after = 9 gives 10, clamped to 3. The caller needs the
  // returned index for SetCell.
  int InsertRow(int after, const std::string& text) override {
    int at = std::clamp(after + 1, 0, static_cast<int>(rows.size()));
    rows.insert(rows.begin() + at, std::vector<std::string>{text});
    return at;
  }
  // Column 0 is refused because InsertRow already sets it. ADD_FAILURE records the failure without
  // leaving the function, so the return is what prevents an out-of-range access.
  void SetCell(int row, int column, const std::string& text) override {
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 1) {
      ADD_FAILURE() << "cell " << column << " of missing row " << row;
      return;
    }
    std::vector<std::string>& cells = rows[row];
    // Grows the row but does not shrink it, filling skipped columns with empty strings. A row's
    // size is therefore its highest written column plus one, which the 7-cell check at level 1
    // relies on.
    if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
    cells[column] = text;
  }
  // Reading row[0] needs no check because InsertRow creates a row with its first cell.
  std::vector<std::string> FirstColumn() const {
    std::vector<std::string> texts;
    for (const auto& row : rows) texts.push_back(row[0]);
    return texts;
  }
  std::vector<std::vector<std::string>> rows;
};

// Splits at line feeds and keeps empty pieces, so n line feeds give n + 1 lines: "a\n" becomes "a"
// and "", and empty text becomes one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // The piece after the last line feed is kept even when empty, so a missing or extra final line
  // feed shows up in the golden comparison.
  lines.push_back(text.substr(start));
  return lines;
}

// tests/golden/ of the source tree: QS_SOURCE_DIR when set, else the tree this build came from.
std::string GoldenDir() {
  const char* source = std::getenv("QS_SOURCE_DIR");
  return std::string(source != nullptr ? source : QS_TEST_SOURCE_DIR) + "/tests/golden/";
}

// Stands in for the facts of the real machine so that the host section is the same everywhere. It
// returns one driver per interface name, in the given order, and only eth0 has a driver version.
HostFacts FixedHostFacts(const std::vector<std::string>& interfaceNames) {
  HostFacts facts;
  facts.computerName = "testhost";
  facts.userName = "tester";
  facts.processorType = 8664;
  facts.osName = "Linux";
  facts.osMajor = 6;
  facts.osMinor = 1;
  facts.osBuild = 0;
  facts.programVersion = "V0.1, Build 0.0";
  facts.libraryName = "libpcap";
  facts.libraryVersion = "libpcap version 1.10.3 (with TPACKET_V3)";
  for (const std::string& name : interfaceNames)
    facts.drivers.push_back({name, name == "eth0" ? "e1000e 3.2.6-k" : "Not Present"});
  return facts;
}

class ReportTest : public test::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The report prints local times; tzset makes the C library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // The profile is shared state, so it is reset before the needed fields are set; otherwise a
    // level or clock form chosen by an earlier test could carry over.
    Profile() = BrandingProfile{};
    std::strcpy(Profile().productName, "Quillstream Utility");
    std::strcpy(Profile().noticeText, "Powerline made simple.");
    Profile().diagnosticsLevel = 1;
    Profile().twelveHourClock = 1;
    // Installed before each test of this fixture, which also undoes the nullptr set by the test
    // that reads the real host.
    SetHostFactsSource(FixedHostFacts);
  }

  // Fills both the adapter record and the device table of index i, because the MACs and
  // local-device fields exist in both. Without a localMac the local-device fields are left as they
  // were.
  static void AddAdapter(int i, const char* name, const std::string& nicMac,
                         const std::string& localMac = "") {
    EngineState& engine = Engine();
    // Taking the maximum lets adapters be added in any order without lowering the count.
    engine.adapterCount = std::max(engine.adapterCount, i + 1);
    LocalAdapter& adapter = engine.adapters[i];
    std::strcpy(adapter.name, name);
    std::memcpy(adapter.mac, Mac(nicMac).data(), 6);
    DeviceTable& table = engine.tables[i];
    std::memcpy(table.nicMac, Mac(nicMac).data(), 6);
    if (!localMac.empty()) {
      table.localPresent = adapter.localPresent = 1;
      table.localKind = adapter.localKind = 1;
      std::memcpy(table.localMac, Mac(localMac).data(), 6);
      std::memcpy(adapter.localMac, Mac(localMac).data(), 6);
    }
  }

  // Writes into the table of the currently selected adapter and returns the slot so that a test
  // can set further fields.
  static RemoteDevice& AddSlot(int slot, const std::string& mac, double rate, int kind = 1) {
    RemoteDevice& device = Engine().tables[Engine().selectedAdapter].devices[slot];
    std::memcpy(device.mac, Mac(mac).data(), 6);
    // A rate of 0 therefore makes a device that is not present; such a device is still listed if
    // it has an entry, with "?" as its rate.
    device.present = rate > 0;
    device.kind = kind;
    device.stats.current = rate;
    return device;
  }

  // Appends to the database, so entries keep the order of the calls. The strings must fit their
  // fields, terminator included, because strcpy does not check.
  static void AddEntry(const std::string& mac, const char* name, const char* password,
                       const char* network, int64_t lastSeen) {
    DeviceEntry& entry = Database().entries[Database().count++];
    entry = DeviceEntry{};
    std::memcpy(entry.mac, Mac(mac).data(), 6);
    std::strcpy(entry.name, name);
    std::strcpy(entry.password, password);
    std::strcpy(entry.network, network);
    entry.lastSeen = lastSeen;
  }

  // Two adapters, the second without local device; listed and unlisted remote devices.
  static void BuildFixtureModel() {
    EngineState& engine = Engine();
    AddAdapter(0, "eth0", "00:16:3E:00:00:01", "00:B0:52:00:00:01");
    AddAdapter(1, "eth1", "00:16:3E:00:00:02");
    // The byte counts are shown in whole kilobytes: 5120 is exactly 5 KB, while 2100 gives 2 KB
    // with the remainder dropped.
    engine.adapters[0].readCount = 10;
    engine.adapters[0].readBytes = 5120;
    engine.adapters[0].writeCount = 7;
    engine.adapters[0].writeBytes = 2100;
    DeviceTable& table = engine.tables[0];
    table.localKind = 2;
    std::strcpy(engine.localVersionText, "Version 1.4");
    table.localStats.drops = 3;
    table.localStats.fails = 1;
    table.localStats.highest = 13.78;
    table.localStats.lowest = 6.5;

    RemoteDevice& living = AddSlot(0, "00:B0:52:00:00:11", 12.34);
    living.sent = 40;
    // This replaces the whole stats record, so the rate given to AddSlot has to be repeated as the
    // third value. The fourth and fifth values appear in the opposite order in the list, 13.50
    // before 9.25.
    living.stats = {1, 2, 12.34, 9.25, 13.5, 0, {}};
    AddSlot(1, "00:B0:52:00:00:12", 5.0);  // no entry: not listed
    AddSlot(2, "00:B0:52:00:00:01", 3.0);  // the local device's own MAC: not listed
    RemoteDevice& garage = AddSlot(3, "00:B0:52:00:00:13", 0.0, 2);  // dropped, High Speed
    std::strcpy(garage.versionText, "Version 1.4");
    garage.sent = 12;
    garage.misses = 6;
    garage.stats = {4, 0, 0.0, 14.0, 85.0, 0, {}};
    AddSlot(4, "00:B0:52:00:00:14", 4.5);
    AddSlot(5, "00:B0:52:00:00:15", 7.0);

    // Entries are stored in a different order from the slots, and the expected rows follow the
    // slots: Living Room from slot 0 comes before Garage from slot 3. The prefixes "Not " and
    // "CHECK " stay readable when the rest of a password is masked.
    AddEntry("00:B0:52:00:00:13", "Garage", "Not tangerine", "HomePlug", kOct10At0010);
    AddEntry("00:B0:52:00:00:11", "Living Room", "CHECK sunflower", "QuietHouse9", kOct10At1435);
    AddEntry("00:B0:52:00:00:01", "Local Self", "", "HomePlug", kOct10At1435);
    AddEntry("00:B0:52:00:00:14", "Attic", "", "", kOct09At1230);
    AddEntry("00:B0:52:00:00:15", "Office", "b1ueMoon#7", "QuietHouse9", kOct01At0905);
    AddEntry("00:B0:52:00:00:16", "Kitchen", "", "HomePlug", kOct10At1435);  // no slot
  }

  std::string ReadText(const char* name) {
    std::vector<uint8_t> bytes = ReadFile(name);
    return std::string(bytes.begin(), bytes.end());
  }

  // The stream is handed over and not closed here, unlike in BodyText, so reading the file back
  // relies on WriteReportFile having finished with it. EXPECT is used because ASSERT macros work
  // only in functions returning void.
  std::string ReportFileText() {
    std::FILE* stream = std::fopen("report.txt", "w");
    EXPECT_NE(stream, nullptr);
    WriteReportFile(stream, kOct10At1600);
    return ReadText("report.txt");
  }

  // Gets the body alone, without what WriteReportFile adds. WriteReportBody leaves the stream
  // open, and it must be closed before reading so that buffered text reaches the file.
  std::string BodyText() {
    std::FILE* stream = std::fopen("body.txt", "w");
    EXPECT_NE(stream, nullptr);
    WriteReportBody(nullptr, stream);
    std::fclose(stream);
    return ReadText("body.txt");
  }

  // A null stream with both lists selects the list form of the same writer.
  void FillLists() {
    ReportLists lists{&systemList, &deviceList};
    WriteReportBody(&lists, nullptr);
  }

  // Compares line by line up to the longer of the two texts, so a missing or surplus line is
  // reported as "<no line>" next to its counterpart.
  static void ExpectMatchesGolden(const std::string& text, const std::string& name) {
    const std::string path = GoldenDir() + name;
    // With QS_UPDATE_GOLDEN set to any value, the current output overwrites the golden file before
    // the comparison. Such a run checks nothing, so the changed files have to be read by hand.
    if (std::getenv("QS_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << path;
    // The stream-buffer iterator keeps whitespace and line feeds, and the empty braces stand for
    // the end iterator.
    const std::string golden((std::istreambuf_iterator<char>(in)), {});
    const std::vector<std::string> expected = SplitLines(golden);
    const std::vector<std::string> actual = SplitLines(text);
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
      EXPECT_EQ(i < actual.size() ? actual[i] : "<no line>",
                i < expected.size() ? expected[i] : "<no line>")
          << name << " line " << i + 1;
    }
  }

  // Googletest builds a new fixture object for each test, so both lists start out empty.
  RecordingList systemList;
  RecordingList deviceList;
};

// The two runs vary detail level and clock form together, so between them both values of each
// setting are covered by two files.
TEST_F(ReportTest, FixtureReportMatchesGoldenFiles) {
  BuildFixtureModel();
  ExpectMatchesGolden(ReportFileText(), "report_level1_12h.txt");
  Profile().diagnosticsLevel = 2;
  Profile().twelveHourClock = 0;
  ExpectMatchesGolden(ReportFileText(), "report_level2_24h.txt");
}

TEST_F(ReportTest, NoSecretAppearsInFileOrLists) {
  BuildFixtureModel();
  for (int level : {1, 2}) {
    Profile().diagnosticsLevel = static_cast<int16_t>(level);
    std::string everything = ReportFileText();
    FillLists();
    // The line feed between cells keeps the end of one cell and the start of the next from forming
    // a match that neither contains.
    for (const RecordingList* list : {&systemList, &deviceList})
      for (const auto& row : list->rows)
        for (const std::string& cell : row) everything += "\n" + cell;
    for (const char* secret : kSecrets)
      EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " at level " << level;
  }
}

TEST_F(ReportTest, ListModeFillsBothListsAsTheFileShowsThem) {
  BuildFixtureModel();
  Profile().diagnosticsLevel = 2;
  // Rows planted here must vanish, which shows that the writer clears the lists itself.
  systemList.rows = {{"stale row"}};
  deviceList.rows = {{"stale row"}};
  FillLists();
  FillLists();  // every refill starts from empty lists

  // The host section: one row per body line of the file.
  const std::string body = BodyText();
  // Cuts the body before the line feeds that lead to the remote device heading. Since the text
  // starts with a line feed, "\nA\nB" splits into "", "A" and "B", and the empty first piece has
  // to go.
  std::vector<std::string> hostLines = SplitLines(body.substr(0, body.find("\n\n\nRemote")));
  hostLines.erase(hostLines.begin());  // every line begins with its own line feed
  EXPECT_EQ(systemList.FirstColumn(), hostLines);

  // Slots 1 and 2 are absent, as is the Kitchen entry that has no slot. Masks keep the length of
  // the hidden text, and an empty password becomes "- not entered -". Garage, added with kind 2,
  // shows its version text where the others show "HP 1.0".
  const std::vector<std::vector<std::string>> devices = {
      {"Living Room", "00:B0:52:00:00:11", "CHECK *********", "12.34", "***********",
       "Oct 10 02:35 PM", "HP 1.0", "40", "0", "2", "1", "13.50", "9.25"},
      {"Garage", "00:B0:52:00:00:13", "Not *********", "?", "HomePlug", "Oct 10 00:10 AM",
       "MAC Version 1.4", "12", "6", "0", "4", "85.00", "14.00"},
      {"Attic", "00:B0:52:00:00:14", "- not entered -", "4.50", "", "Oct  9 12:30 PM", "HP 1.0",
       "0", "0", "0", "0", "0.00", "0.00"},
      {"Office", "00:B0:52:00:00:15", "**********", "7.00", "***********", "Oct  1 09:05 AM",
       "HP 1.0", "0", "0", "0", "0", "0.00", "0.00"},
  };
  EXPECT_EQ(deviceList.rows, devices);

  // Level 1 stops after the firmware column, leaving 7 of the 13 cells.
  Profile().diagnosticsLevel = 1;
  FillLists();
  ASSERT_EQ(deviceList.rows.size(), 4u);
  for (const auto& row : deviceList.rows) EXPECT_EQ(row.size(), 7u);
}

// A pair with only one list counts as no lists. The network name staying empty shows that the call
// returns before it changes the model, since a working run would set it to "HomePlug".
TEST_F(ReportTest, WithNeitherListsNorStreamNothingHappens) {
  AddAdapter(0, "eth0", "00:16:3E:00:00:01", "00:B0:52:00:00:01");
  WriteReportBody(nullptr, nullptr);
  ReportLists halfLists{&systemList, nullptr};
  WriteReportBody(&halfLists, nullptr);
  EXPECT_TRUE(systemList.rows.empty());
  EXPECT_STREQ(Engine().tables[0].networkName, "");
}

TEST_F(ReportTest, WithoutAdaptersTheHostSectionStartsWithTheComputerName) {
  const std::string body = BodyText();
  // rfind with position 0 can match only at the very start, which makes it a prefix test.
  EXPECT_EQ(body.rfind("\nComputer network name: testhost\nUser name: tester\n", 0), 0u) << body;
  EXPECT_EQ(body.find("Driver:"), std::string::npos);
}

TEST_F(ReportTest, AdapterWithoutLocalDeviceGivesThreeLines) {
  AddAdapter(0, "eth0", "00:16:3E:00:00:0A");
  Profile().diagnosticsLevel = 2;
  FillLists();
  const std::vector<std::string> rows = systemList.FirstColumn();
  // The row count is asserted first because the iterator range below would otherwise run past the
  // end.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
            (std::vector<std::string>{"On NIC #1 MAC = 00:16:3E:00:00:0A",
                                      "   No HomePlug Device Connected", "",
                                      "Computer network name: testhost"}));
  // The interface name is padded to 15 columns before the driver text.
  EXPECT_EQ(rows.back(), "Driver: eth0           e1000e 3.2.6-k");
}

// The NIC number counts up over the adapters while the device number restarts at 1 for each. At
// level 1 an adapter with a local device takes four rows, the last one empty.
TEST_F(ReportTest, EveryLocalDeviceIsNumberedOne) {
  AddAdapter(0, "eth0", "00:16:3E:00:00:01", "00:B0:52:00:00:01");
  AddAdapter(1, "eth1", "00:16:3E:00:00:02", "00:B0:52:00:00:02");
  FillLists();
  const std::vector<std::string> rows = systemList.FirstColumn();
  const std::vector<std::string> expected = {"On NIC #1 MAC = 00:16:3E:00:00:01",
                                             "   HomePlug Device #1 MAC = 00:B0:52:00:00:01",
                                             "   Firmware: HP 1.0",
                                             "",
                                             "On NIC #2 MAC = 00:16:3E:00:00:02",
                                             "   HomePlug Device #1 MAC = 00:B0:52:00:00:02",
                                             "   Firmware: HP 1.0",
                                             ""};
  ASSERT_GE(rows.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 8), expected);
}

TEST_F(ReportTest, TrafficIsShownInFramesAndWholeKilobytes) {
  AddAdapter(0, "eth0", "00:16:3E:00:00:01", "00:B0:52:00:00:01");
  LocalAdapter& adapter = Engine().adapters[0];
  adapter.readCount = 10;
  adapter.readBytes = 10 * 512;
  // Larger than a signed 32-bit integer can hold (2147483647), so a signed conversion would print
  // a negative count.
  adapter.writeCount = 4000000000u;
  // One byte short of a kilobyte, so it shows as 0 KB: the division truncates and does not round.
  adapter.writeBytes = 1023;
  Profile().diagnosticsLevel = 2;
  FillLists();
  // Rows 0 to 2 are the NIC, device and firmware lines; level 2 adds the traffic and statistics
  // lines behind them.
  EXPECT_EQ(systemList.rows.at(3)[0], "   Reads: 10 (5 KB), Writes: 4000000000 (0 KB)");
  EXPECT_EQ(systemList.rows.at(4)[0],
            "   Drops = 0, Fails = 0, Highest = 0.00 Mbps. Lowest = 0.00 Mbps");
}

// Producing a report writes to the model: an empty name is filled in only where a local device is
// present. Adapter 1 has none and stays empty, and adapter 2 keeps the name it already has.
TEST_F(ReportTest, EmptyNetworkNameOfAPresentLocalDeviceBecomesHomePlug) {
  AddAdapter(0, "eth0", "00:16:3E:00:00:01", "00:B0:52:00:00:01");
  AddAdapter(1, "eth1", "00:16:3E:00:00:02");
  AddAdapter(2, "eth2", "00:16:3E:00:00:03", "00:B0:52:00:00:03");
  std::strcpy(Engine().tables[2].networkName, "QuietHouse9");
  FillLists();
  EXPECT_STREQ(Engine().tables[0].networkName, "HomePlug");
  EXPECT_STREQ(Engine().tables[1].networkName, "");
  EXPECT_STREQ(Engine().tables[2].networkName, "QuietHouse9");
}

// A device in a slot without a database entry is not listed. The file then ends directly on the
// dashes, with no closing line feed.
TEST_F(ReportTest, WithoutListedDevicesTheFileEndsWithTheSecondRule) {
  AddAdapter(0, "eth0", "00:16:3E:00:00:01", "00:B0:52:00:00:01");
  AddSlot(0, "00:B0:52:00:00:11", 12.0);  // no entry
  const std::string text = ReportFileText();
  const std::string tail =
      "Name\t\tMAC\t\t\tPassword\t\tRate\tNetwork\t\tLast Seen\n" + std::string(100, '-');
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(ReportTest, TextFieldsWithoutTerminatorAreCutToTheirWidth) {
  AddAdapter(0, "eth0", "00:16:3E:00:00:01", "00:B0:52:00:00:01");
  AddSlot(0, "00:B0:52:00:00:11", 1.0);
  AddEntry("00:B0:52:00:00:11", "x", "", "", kOct10At1435);
  DeviceEntry& entry = Database().entries[0];
  // Filling the fields completely leaves no terminating zero, so reading them as plain C strings
  // would run on into the next field. The expected lengths are the literal widths 36, 38 and 56
  // and must follow any change to them.
  std::memset(entry.name, 'N', sizeof entry.name);
  std::memset(entry.password, 'p', sizeof entry.password);
  std::memset(entry.network, 'n', sizeof entry.network);
  FillLists();
  ASSERT_EQ(deviceList.rows.size(), 1u);
  EXPECT_EQ(deviceList.rows[0][0], std::string(36, 'N'));
  EXPECT_EQ(deviceList.rows[0][2], std::string(38, '*'));
  EXPECT_EQ(deviceList.rows[0][4], std::string(56, '*'));
}

TEST_F(ReportTest, HostSectionFromThisHostHasTheSameLineForms) {
  // Switches from the fixed facts to those of the machine running the test, so only labels and
  // host-independent text can be compared.
  SetHostFactsSource(nullptr);
  AddAdapter(0, "qsnosuchif0", "00:16:3E:00:00:01");
  FillLists();
  const std::vector<std::string> rows = systemList.FirstColumn();
  // Three rows for an adapter without a local device, then eight for the host.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[3].rfind("Computer network name: ", 0), 0u);
  EXPECT_EQ(rows[4].rfind("User name: ", 0), 0u);
  EXPECT_EQ(rows[5].rfind("Microprocessor: ", 0), 0u);
  EXPECT_EQ(rows[6].rfind("OS Platform: Linux   V", 0), 0u);
  EXPECT_EQ(rows[8], "Quillstream Utility    " + ProgramVersionText(QS_VERSION));
  EXPECT_EQ(rows[9].rfind("Library: libpcap        libpcap version ", 0), 0u);
  EXPECT_EQ(rows[10], "Driver: qsnosuchif0    Not Present");
}

// Runs without the report fixture, so it has to set the time zone itself.
TEST(LastSeenTextTest, BothClockForms) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    int64_t time;
    bool twelveHour;
    const char* text;
  };
  // Hour 0 stays "00" in the twelve-hour form, while 14 becomes "02". Zero means never seen, yet
  // -60 is an ordinary time one minute before the epoch. The two extreme values lie beyond any
  // year the C calendar structure can hold and give the unknown text.
  const Case cases[] = {
      {kOct09At1230, true, "Oct  9 12:30 PM"},
      {kOct10At0030, true, "Oct 10 00:30 AM"},
      {kOct10At1435, true, "Oct 10 02:35 PM"},
      {kOct01At0905, true, "Oct  1 09:05 AM"},
      {kOct10At1435, false, "Oct 10 14:35"},
      {kOct10At0030, false, "Oct 10 00:30"},
      {-60, false, "Dec 31 23:59"},
      {0, true, kNeverSeenText},
      {0, false, kNeverSeenText},
      {std::numeric_limits<int64_t>::max(), true, kUnknownTimeText},
      {std::numeric_limits<int64_t>::min(), false, kUnknownTimeText},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LastSeenText(c.time, c.twelveHour), c.text) << c.time << " " << c.twelveHour;
  // This form includes its own line feed, and a time that cannot be converted gives an empty
  // string.
  EXPECT_EQ(LocalTimeText(kOct10At1600), "Wed Oct 10 16:00:00 2007\n");
  EXPECT_EQ(LocalTimeText(std::numeric_limits<int64_t>::max()), "");
}

// The comparison is exact, so "homeplug" in lower case is masked like any private name. The mask
// has one asterisk per character, 10 for "TenLetters", and an empty name stays empty.
TEST(ReportMaskingTest, OnlyThePublicNetworkNameIsShown) {
  EXPECT_EQ(MaskedNetworkText("TenLetters"), "**********");
  EXPECT_EQ(MaskedNetworkText("HomePlug"), "HomePlug");
  EXPECT_EQ(MaskedNetworkText("homeplug"), "********");
  EXPECT_EQ(MaskedNetworkText(""), "");
}

}  // namespace
}  // namespace qs
