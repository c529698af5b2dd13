/*
 * Checks how the device database is saved and loaded, against file images that the tests lay out
 * byte by byte, so the expected format does not depend on the code under test. A test either
 * writes such an image, loads it and inspects what Database() and Engine() then hold, or fills
 * these two, saves and inspects the file. Both are global state, so a round trip proves something
 * only if they are reset between the save and the load. Messages collect in the fixture's notice
 * object, FakeView records what reaches the device list, and a replaced writer function counts
 * writes, cuts them short or makes them fail.
 */
#include "store/device_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/model/device_model.h"
#include "page_models/device_list_view.h"
#include "store/branding_profile.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using Bytes = std::vector<uint8_t>;

// A relative name, so it reaches the scratch folder through the working directory. It has to agree
// with the product name that SetUp puts into the profile, because the database file name is built
// from that.
constexpr const char* kFile = "Test Utility.data";
constexpr const char* kReadingTrouble =
    "Unexpected condition reading database. Attempting to recover.";
constexpr const char* kDatabaseError = "Unexpected error in database.";
constexpr uid_t kOtherUser = 65534;  // nobody

// Offsets of the file format.
constexpr size_t kTablesAt = 8;
// Follows from the table block: 8 bytes of header plus 8 tables of 11640 bytes, so 8 + 93120 =
// 93128.
constexpr size_t kCountAt = 93128;
// The entry count before it takes four bytes. Entries of 168 bytes start here, and the layout
// fields follow directly after the last one, so their offset depends on the number of entries.
constexpr size_t kEntriesAt = 93132;

// Numbers are stored one byte at a time, lowest byte first, which gives the same image whatever
// the byte order of the host.
void Le16(Bytes& b, size_t at, uint16_t v) {
  for (int i = 0; i < 2; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Le32(Bytes& b, size_t at, int32_t v) {
  // The cast to unsigned makes the shift of a negative value well defined: -5 becomes FB FF FF FF,
  // and 0x00010050 becomes 50 00 01 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void Le64(Bytes& b, size_t at, int64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}
// Copies the characters without a terminator and checks no bounds. The text ends properly only
// because the buffer starts out as zeros and the string is shorter than its field.
void Text(Bytes& b, size_t at, const std::string& s) {
  std::memcpy(&b[at], s.data(), s.size());
}
void Raw(Bytes& b, size_t at, const Bytes& s) {
  std::memcpy(&b[at], s.data(), s.size());
}

// One stored entry in readable form. The bytes 82 to 103 of an entry have no member here and
// therefore stay zero in the image.
struct EntrySpec {
  std::string name;
  std::string mac;
  std::string password;
  uint16_t verified;
  std::string network;
  int64_t lastSeen;
};

// A complete file image laid out field by field from the format table.
Bytes BuildFile(int32_t version, int32_t selected, int32_t count,
                const std::vector<EntrySpec>& entries, const int32_t order[5],
                const int32_t widths[5], int32_t sortAscending, int32_t sortColumn) {
  // 93180 is the 93132 bytes before the entries plus a tail of 48 bytes: five orders, five widths
  // and two sort fields of four bytes each. With two entries the image has 93180 + 336 = 93516
  // bytes.
  Bytes b(93180 + 168 * entries.size(), 0);
  Le32(b, 0, version);
  Le32(b, 4, selected);
  // The name field sits 6 bytes into each table, so the name of table 7 starts at 8 + 81480 + 6 =
  // 81494. The remainder of every table stays zero.
  for (int t = 0; t < 8; ++t) Text(b, kTablesAt + 11640 * t + 6, "Net" + std::to_string(t));
  // The count is written as passed in and not taken from entries.size(), because the stored number
  // and the entries that really follow are separate facts to the loader.
  Le32(b, kCountAt, count);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = kEntriesAt + 168 * i;
    Text(b, at + 0, entries[i].name);
    Raw(b, at + 36, test::Mac(entries[i].mac));
    Text(b, at + 42, entries[i].password);
    Le16(b, at + 80, entries[i].verified);
    Text(b, at + 104, entries[i].network);
    Le64(b, at + 160, entries[i].lastSeen);
  }
  // The tail moves with the entries: for two of them it starts at 93132 + 336 = 93468.
  const size_t tail = kEntriesAt + 168 * entries.size();
  for (int i = 0; i < 5; ++i) {
    Le32(b, tail + 4 * i, order[i]);
    Le32(b, tail + 20 + 4 * i, widths[i]);
  }
  Le32(b, tail + 40, sortAscending);
  Le32(b, tail + 44, sortColumn);
  return b;
}

const int32_t kOrder[5] = {4, 0, 3, 1, 2};
// The values are picked for their edges: two are negative, and 0x00010050 does not fit into 16
// bits, which tells the stored width apart from the width handed to the view.
const int32_t kWidths[5] = {120, -2, 0x00010050, 64, -1};

// Version 306 loads without a message, while the tests below show 305 being refused and 307
// accepted. The first entry's lastSeen has eight different bytes, so a swapped byte order would
// show; the second entry covers empty texts and a negative time.
Bytes TwoEntryFile(int32_t version = 306) {
  return BuildFile(version, 2, 2,
                   {{"Kitchen", "00:B0:52:00:00:01", "secret-one", 1, "Attic", 0x0102030405060708},
                    {"Garage", "00:B0:52:00:00:02", "", 0, "", -5}},
                   kOrder, kWidths, 0, 3);
}

// Stands in for the device list on screen. It hands out a fixed layout when asked and keeps a
// record of each call that changes rows or layout, so that tests can check both directions.
class FakeView : public DeviceListView {
 public:
  void DeleteAllRows() override { ++allRowsDeleted; }
  // Copies the six address bytes at once. A stored pointer would later show whatever the entry
  // array holds after its entries have moved up.
  void DeleteRowByMac(const uint8_t* mac) override { deletedRows.emplace_back(mac, mac + 6); }
  void ReadLayout(int32_t order[5], int32_t widths[5]) override {
    // The size is taken from the member array, 20 bytes. The parameters are plain pointers inside
    // the function, so sizeof on them would give the size of a pointer.
    std::memcpy(order, layoutOrder, sizeof layoutOrder);
    std::memcpy(widths, layoutWidths, sizeof layoutWidths);
  }
  void ApplyLayout(const int32_t order[5], const int32_t widths[5]) override {
    // Each call adds one list of ten numbers, the order first and the widths behind it. One
    // comparison then covers both, and the length of the outer list tells how often a layout was
    // applied.
    applied.emplace_back(order, order + 5);
    applied.back().insert(applied.back().end(), widths, widths + 5);
  }

  int allRowsDeleted = 0;
  std::vector<Bytes> deletedRows;
  // Differs from kOrder, so a saved file shows whether its layout was taken from the view or left
  // over from the last load.
  int32_t layoutOrder[5] = {1, 2, 3, 4, 0};
  int32_t layoutWidths[5] = {10, 20, 30, 40, 50};
  std::vector<std::vector<int32_t>> applied;
};

class DeviceDatabaseTest : public test::Fixture {
 protected:
  void SetUp() override {
    test::Fixture::SetUp();
    // The profile is global and some tests change it, the product name for instance, so each test
    // starts from default values.
    Profile() = BrandingProfile{};
    std::snprintf(Profile().productName, sizeof Profile().productName, "Test Utility");
  }

  // The message about a database file that exists but cannot be read.
  std::string Unreadable(const std::string& reason) const {
    // Starts with the caption, in the form that Texts() gives a message, so the two can be
    // compared directly. The path is the full one in the scratch folder although the tests open
    // the file by its relative name.
    return "Problem Occurred: The database file \"" + (scratch / kFile).string() +
           "\" cannot be read: " + reason + ".\nNothing is saved over it in this run.";
  }

  // The names in the scratch folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
      names.push_back(entry.path().filename().string());
    // Directory iteration returns names in no defined order, so they are sorted to make the
    // comparison with a fixed list reliable.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : notice.messages) texts.push_back(m.caption + ": " + m.text);
    return texts;
  }

  // Writes straight into the global array and sets the count last. Entries behind the new count
  // are not cleared, and MAC bytes 2 to 4 are not touched, so on a cleared array entry 1 gets
  // 00:B0:00:00:00:01 and entry 2 ends in 02.
  void FillEntries(int count) {
    for (int i = 0; i < count; ++i) {
      DeviceEntry& e = Database().entries[i];
      std::snprintf(e.name, sizeof e.name, "Device %d", i + 1);
      e.mac[0] = 0x00;
      e.mac[1] = 0xB0;
      e.mac[5] = static_cast<uint8_t>(i + 1);
      std::snprintf(e.password, sizeof e.password, "pw-%d", i);
      e.verified = static_cast<uint16_t>(i % 2);
      // The highest index used in the reserved bytes. Setting it lets the round trip show that
      // bytes without a meaning here survive saving and loading too.
      e.reserved[21] = static_cast<uint8_t>(i);
      std::snprintf(e.network, sizeof e.network, "net-%d", i);
      e.lastSeen = 1700000000LL + i;
    }
    Database().count = count;
  }
};

TEST_F(DeviceDatabaseTest, FileNameComesFromProductNameAndStaysInTheWorkingDirectory) {
  EXPECT_EQ(DatabaseFileName(), "Test Utility.data");
  std::snprintf(Profile().productName, sizeof Profile().productName, "../etc/x");
  // The slashes become underscores and the dots stay. Without a separator the name can no longer
  // lead out of the working directory.
  EXPECT_EQ(DatabaseFileName(), ".._etc_x.data");
  Profile().productName[0] = 0;
  EXPECT_EQ(DatabaseFileName(), ".data");
}

// Each parameter pair holds an entry count and the exact file size expected for it.
class DeviceDatabaseRoundTrip : public DeviceDatabaseTest,
                                public ::testing::WithParamInterface<std::pair<int, size_t>> {};

TEST_P(DeviceDatabaseRoundTrip, SavedStateLoadsBackUnchanged) {
  const auto [count, size] = GetParam();
  FillEntries(count);
  Engine().selectedAdapter = 5;
  for (int t = 0; t < 8; ++t) {
    std::snprintf(Engine().tables[t].networkName, 26, "Table%d", t);
    // Slot 31 is the last of a table's 32 slots, so a save that stopped short of the full table
    // would lose this byte.
    Engine().tables[t].devices[31].mac[5] = static_cast<uint8_t>(t);
    Engine().tables[t].devices[3].stats.highest = 13.5 + t;
  }
  Database().sortAscending = 1;
  Database().sortColumn = 4;
  Database().columnWidths[2] = 77;
  // Both copies are taken before the save, as the reset below wipes the originals.
  const DeviceDatabase saved = Database();
  const EngineState engineSaved = Engine();

  SaveDatabase();
  EXPECT_EQ(ReadFile(kFile).size(), size);
  struct stat info {};
  ASSERT_EQ(stat(kFile, &info), 0);
  // The mask leaves only the permission bits. The file holds device passwords, so nobody but its
  // owner may read or write it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Without the two resets the checks below would pass on values still in memory, even if the load
  // did nothing.
  ResetDatabaseState();
  ResetEngineState();
  LoadDatabase();
  EXPECT_TRUE(notice.messages.empty());
  EXPECT_EQ(Database().count, count);
  // Compares only the entries that the count covers, since the file holds no others.
  EXPECT_EQ(std::memcmp(Database().entries, saved.entries, sizeof(DeviceEntry) * count), 0);
  EXPECT_EQ(std::memcmp(Database().columnOrder, saved.columnOrder, 20), 0);
  EXPECT_EQ(std::memcmp(Database().columnWidths, saved.columnWidths, 20), 0);
  EXPECT_EQ(Database().sortAscending, 1);
  EXPECT_EQ(Database().sortColumn, 4);
  EXPECT_EQ(Engine().selectedAdapter, 5);
  EXPECT_EQ(std::memcmp(Engine().tables, engineSaved.tables, sizeof Engine().tables), 0);
}

// The sizes follow from 93180 + 168 for each entry: 93348 for one entry and 93180 + 5376 = 98556
// for 32, the smallest and largest counts that a file with entries may have.
INSTANTIATE_TEST_SUITE_P(Sizes, DeviceDatabaseRoundTrip,
                         ::testing::Values(std::pair<int, size_t>{1, 93348},
                                           std::pair<int, size_t>{32, 98556}));

TEST_F(DeviceDatabaseTest, GoldenFileReadsBackFieldByFieldAndSavesIdentically) {
  const Bytes golden = TwoEntryFile();
  WriteFile(kFile, golden);
  LoadDatabase();

  EXPECT_TRUE(notice.messages.empty());
  EXPECT_EQ(Engine().selectedAdapter, 2);
  for (int t = 0; t < 8; ++t)
    EXPECT_STREQ(Engine().tables[t].networkName, ("Net" + std::to_string(t)).c_str());
  ASSERT_EQ(Database().count, 2);
  const DeviceEntry& a = Database().entries[0];
  EXPECT_STREQ(a.name, "Kitchen");
  EXPECT_EQ(Bytes(a.mac, a.mac + 6), test::Mac("00:B0:52:00:00:01"));
  EXPECT_STREQ(a.password, "secret-one");
  EXPECT_EQ(a.verified, 1);
  EXPECT_STREQ(a.network, "Attic");
  EXPECT_EQ(a.lastSeen, 0x0102030405060708);
  const DeviceEntry& b = Database().entries[1];
  EXPECT_STREQ(b.name, "Garage");
  EXPECT_EQ(b.password[0], 0);
  EXPECT_EQ(b.lastSeen, -5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Database().columnOrder[i], kOrder[i]);
    EXPECT_EQ(Database().columnWidths[i], kWidths[i]);
  }
  EXPECT_EQ(Database().sortAscending, 0);
  EXPECT_EQ(Database().sortColumn, 3);

  // The old file goes first, so the final comparison sees bytes that this save wrote and not the
  // image written above.
  std::filesystem::remove(kFile);
  SaveDatabase();
  EXPECT_EQ(ReadFile(kFile), golden);
}

TEST_F(DeviceDatabaseTest, LayoutGoesToTheViewAsSixteenBitWidthsAndComesBackOnSave) {
  FakeView view;
  SetDeviceListView(&view);
  WriteFile(kFile, TwoEntryFile());
  LoadDatabase();
  ASSERT_EQ(view.applied.size(), 1u);
  // The view receives the low 16 bits of each width with their sign: 0x00010050 arrives as 0x50,
  // while -2 and -1 stay as they are. The order is passed on unchanged.
  EXPECT_EQ(view.applied[0], (std::vector<int32_t>{4, 0, 3, 1, 2, 120, -2, 0x50, 64, -1}));
  EXPECT_EQ(Database().columnWidths[2], 0x00010050);  // kept as stored

  // Saving asks the view for its current layout, so the file ends up with the view's numbers and
  // not with those loaded above.
  SaveDatabase();
  const Bytes saved = ReadFile(kFile);
  const size_t tail = kEntriesAt + 168 * 2;
  Bytes expected(40);
  for (int i = 0; i < 5; ++i) {
    Le32(expected, 4 * i, view.layoutOrder[i]);
    Le32(expected, 20 + 4 * i, view.layoutWidths[i]);
  }
  EXPECT_EQ(Bytes(saved.begin() + tail, saved.begin() + tail + 40), expected);
}

TEST_F(DeviceDatabaseTest, MissingFileGivesDefaultsSilentlyAndAppliesTheLayout) {
  FakeView view;
  SetDeviceListView(&view);
  // The state is made dirty on purpose, so that the checks can tell defaults set by the load from
  // values that were zero anyway.
  Engine().selectedAdapter = 4;
  Engine().tables[3].devices[0].mac[0] = 1;
  FillEntries(3);
  LoadDatabase();
  EXPECT_TRUE(notice.messages.empty());
  EXPECT_EQ(Database().count, 0);
  EXPECT_EQ(Engine().selectedAdapter, 0);
  EXPECT_EQ(Engine().tables[3].devices[0].mac[0], 0);
  for (const DeviceTable& t : Engine().tables) EXPECT_STREQ(t.networkName, "HomePlug");
  EXPECT_STREQ(Database().entries[0].name, "Device 1");  // the array itself is left alone
  // A first run still applies the initial layout. The refused older version further down is the
  // contrast: there the view gets nothing.
  EXPECT_EQ(view.applied.size(), 1u);
}

TEST_F(DeviceDatabaseTest, SaveWithNoEntriesLeavesTheFileUnchanged) {
  const Bytes golden = TwoEntryFile();
  WriteFile(kFile, golden);
  // With no entries in memory and no network name changed the save is skipped, otherwise it would
  // wipe the two entries in the file.
  Database().count = 0;
  SaveDatabase();
  EXPECT_EQ(ReadFile(kFile), golden);
  EXPECT_TRUE(notice.messages.empty());
}

// A private network set before any device was named is kept in a file without entries, which
// loads back silently; with every name as loaded, no such file is written.
TEST_F(DeviceDatabaseTest, NetworkNameWithoutEntriesIsKeptInAFileOfNoEntries) {
  LoadDatabase();  // first run: no file
  SaveDatabase();
  EXPECT_FALSE(std::filesystem::exists(kFile));

  // A changed network name alone makes a file without entries worth writing.
  std::snprintf(Engine().tables[0].networkName, 26, "Our home net");
  SaveDatabase();
  // Such a file consists of the 93132 bytes before the entries and the 48 bytes of tail, 93180 in
  // all.
  ASSERT_EQ(ReadFile(kFile).size(), DatabaseFileSize(0));

  ResetDatabaseState();
  ResetEngineState();
  LoadDatabase();
  EXPECT_TRUE(notice.messages.empty());
  EXPECT_EQ(Database().count, 0);
  EXPECT_STREQ(Engine().tables[0].networkName, "Our home net");
  EXPECT_STREQ(Engine().tables[1].networkName, "HomePlug");

  // Back to the public name: carried into the file as well.
  std::snprintf(Engine().tables[0].networkName, 26, "HomePlug");
  // The name is the default one again, but the file still holds the other. Skipping this save as
  // "nothing to keep" would bring the old name back at the next load.
  SaveDatabase();
  ResetEngineState();
  LoadDatabase();
  EXPECT_STREQ(Engine().tables[0].networkName, "HomePlug");
  EXPECT_TRUE(notice.messages.empty());
}

// Saved once a cycle when something a later run relies on changed; the measurements alone are
// never worth a write.
TEST_F(DeviceDatabaseTest, SaveIfChangedWritesOnlyWhatALaterRunReliesOn) {
  FakeView view;
  SetDeviceListView(&view);
  WriteFile(kFile, TwoEntryFile());
  LoadDatabase();
  int writes = 0;
  // Counts the calls and passes them on to the real write, so the file does change. One save may
  // need several calls, which is why the loop below asks for more than zero and not for exactly
  // one.
  SetDatabaseWriter([&](int fd, const void* data, size_t size) -> ssize_t {
    ++writes;
    return ::write(fd, data, size);
  });
  // The view's layout differs from the one just loaded. If it were not saved here, the first case,
  // "nothing", would already count as a change.
  SaveDatabase();  // the view's layout is taken over once
  const struct {
    const char* what;
    std::function<void()> change;
    bool saved;
  } cases[] = {
      {"nothing", [] {}, false},
      {"rates and counters",
       [] {
         // Presence, rates and counters move with every scan and are measured anew in the next
         // run, so none of them may trigger a write as long as the slot's MAC stays the same.
         DeviceTable& t = Engine().tables[2];
         t.devices[0].present = 1;
         t.devices[0].stats.current = 12.5;
         t.devices[0].sent += 3;
         t.presentCount = 1;
         t.localPresent = 1;
       },
       false},
      {"a remote slot's device", [] { Engine().tables[2].devices[4].mac[5] = 9; }, true},
      {"an entry's name", [] { Database().entries[1].name[0] = 'B'; }, true},
      {"a new entry", [] { AppendEntry(test::Mac("00:B0:52:00:00:03").data()); }, true},
      {"a network name", [] { Engine().tables[7].networkName[0] = 'X'; }, true},
      {"the list layout", [&] { view.layoutWidths[1] += 5; }, true},
      {"the selected adapter", [] { Engine().selectedAdapter = 6; }, true},
  };
  // The changes add up from case to case. That works because each save makes the new state the one
  // to compare with, which the second call in the loop proves by writing nothing.
  for (const auto& c : cases) {
    writes = 0;
    c.change();
    SaveDatabaseIfChanged();
    EXPECT_EQ(writes > 0, c.saved) << c.what;
    writes = 0;
    SaveDatabaseIfChanged();
    EXPECT_EQ(writes, 0) << c.what << ", again";
  }
  EXPECT_TRUE(notice.messages.empty());

  // A failing save is told once and tried again only after the next change.
  SetDatabaseWriter([&](int, const void*, size_t) -> ssize_t {
    // Fails the way a full disk does: -1 with errno set.
    ++writes;
    errno = ENOSPC;
    return -1;
  });
  Database().entries[0].name[0] = 'C';
  SaveDatabaseIfChanged();
  // Nothing has changed since the failed attempt, so this call neither tries again nor repeats the
  // message.
  SaveDatabaseIfChanged();
  EXPECT_EQ(Texts(), std::vector<std::string>{std::string("Problem Occurred: ") + kDatabaseError});
  // Passing nullptr brings the normal writer back. The next change is then enough to make the save
  // succeed.
  SetDatabaseWriter(nullptr);
  Database().entries[0].name[0] = 'D';
  SaveDatabaseIfChanged();
  ResetDatabaseState();
  LoadDatabase();
  EXPECT_EQ(Database().entries[0].name[0], 'D');
}

TEST_F(DeviceDatabaseTest, SelectedAdapterIsBroughtIntoRange) {
  // There are eight tables, so the valid range is 0 to 7 and values outside are moved to the
  // nearer end: 9 and 8 become 7, -1 and INT32_MIN become 0. A raw value would index past the
  // tables.
  const std::pair<int32_t, int32_t> cases[] = {{9, 7}, {8, 7},  {7, 7},
                                               {0, 0}, {-1, 0}, {INT32_MIN, 0}};
  for (const auto& [stored, loaded] : cases) {
    Bytes file = TwoEntryFile();
    // The selected adapter is the second number in the file, at offset 4 behind the version.
    Le32(file, 4, stored);
    WriteFile(kFile, file);
    LoadDatabase();
    EXPECT_EQ(Engine().selectedAdapter, loaded) << "stored " << stored;
  }
  EXPECT_TRUE(notice.messages.empty());
}

TEST_F(DeviceDatabaseTest, OlderVersionGivesDefaultsAndAttentionWithoutLayout) {
  FakeView view;
  SetDeviceListView(&view);
  WriteFile(kFile, TwoEntryFile(305));
  Engine().selectedAdapter = 3;
  LoadDatabase();
  EXPECT_EQ(Texts(), std::vector<std::string>{std::string("Attention!: ") + kReadingTrouble});
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Warning);
  EXPECT_EQ(notice.messages[0].owner, nullptr);
  EXPECT_EQ(Database().count, 0);
  EXPECT_EQ(Engine().selectedAdapter, 0);
  EXPECT_STREQ(Engine().tables[0].networkName, "HomePlug");
  // The layout stored in a file of an older version is not passed on to the view.
  EXPECT_TRUE(view.applied.empty());
  EXPECT_EQ(ReadFile(kFile), TwoEntryFile(305));
  // Kept like any file that cannot be read: the next save replaces the original.
  EXPECT_EQ(ReadFile(std::string(kFile) + ".bad"), TwoEntryFile(305));
}

TEST_F(DeviceDatabaseTest, NewerVersionIsReadNormally) {
  WriteFile(kFile, TwoEntryFile(307));
  LoadDatabase();
  EXPECT_TRUE(notice.messages.empty());
  EXPECT_EQ(Database().count, 2);
  EXPECT_STREQ(Database().entries[1].name, "Garage");
  EXPECT_EQ(Database().sortColumn, 3);
}

TEST_F(DeviceDatabaseTest, FileTruncatedInsideTheEntriesIsKeptAndWhatArrivedIsLoaded) {
  FakeView view;
  SetDeviceListView(&view);
  Bytes file = BuildFile(306, 1, 3,
                         {{"One", "02:00:00:00:00:01", "", 0, "", 1},
                          {"Two", "02:00:00:00:00:02", "", 0, "", 2},
                          {"Three", "02:00:00:00:00:03", "", 0, "", 3}},
                         kOrder, kWidths, 1, 1);
  // The file ends at 93132 + 336 + 100 = 93568 bytes instead of 93684. The last 68 bytes of the
  // third entry and the whole 48-byte tail are gone.
  file.resize(kEntriesAt + 168 * 2 + 100);  // the third entry is cut
  WriteFile(kFile, file);
  LoadDatabase();

  EXPECT_EQ(Texts(), std::vector<std::string>{std::string("Problem Occurred: ") + kDatabaseError});
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Warning);
  EXPECT_EQ(ReadFile(kFile), file);  // never emptied
  EXPECT_EQ(ReadFile(std::string(kFile) + ".bad"), file);
  EXPECT_EQ(Database().count, 3);  // as stored; the missing third keeps its previous content
  EXPECT_STREQ(Database().entries[0].name, "One");
  EXPECT_STREQ(Database().entries[1].name, "Two");
  // The first 100 bytes of this entry, its name among them, are in the file. They are still not
  // taken over: an entry arrives whole or not at all.
  EXPECT_EQ(Database().entries[2].name[0], 0);
  EXPECT_EQ(Database().columnOrder[0], 0);  // behind the cut: still the initial layout
  EXPECT_EQ(view.applied.size(), 1u);

  SaveDatabase();
  EXPECT_EQ(ReadFile(kFile).size(), DatabaseFileSize(3));
}

TEST_F(DeviceDatabaseTest, EmptyFileFailsOnceAndStaysAsItIs) {
  WriteFile(kFile, {});
  // Puts a copy from an earlier failure in place. An empty file has nothing worth keeping and must
  // not replace it.
  WriteFile(std::string(kFile) + ".bad", {1, 2, 3});
  LoadDatabase();
  EXPECT_EQ(Texts(), std::vector<std::string>{std::string("Problem Occurred: ") + kDatabaseError});
  EXPECT_TRUE(std::filesystem::exists(kFile));
  EXPECT_TRUE(ReadFile(kFile).empty());
  EXPECT_EQ(ReadFile(std::string(kFile) + ".bad"), (Bytes{1, 2, 3}));  // an earlier copy survives
}

TEST_F(DeviceDatabaseTest, EntryCountOutsideOneToThirtyTwoShowsBothMessages) {
  // The count 0 is refused here because the bytes of two entries still follow it. A file of
  // exactly DatabaseFileSize(0) bytes with the same count loads silently, as shown above.
  for (int32_t count : {0, 33, -1}) {
    notice.messages.clear();
    Bytes file = TwoEntryFile();
    Le32(file, kCountAt, count);
    WriteFile(kFile, file);
    LoadDatabase();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{std::string("Problem Occurred: ") + kReadingTrouble,
                                        std::string("Problem Occurred: ") + kDatabaseError}))
        << count;
    EXPECT_EQ(Database().count, 0);
    EXPECT_EQ(ReadFile(kFile), file);
    // The copy from the previous round is replaced, so it matches the file refused last.
    EXPECT_EQ(ReadFile(std::string(kFile) + ".bad"), file);
  }
}

// Longer than any file the loader can use: the copy still keeps every entry.
TEST_F(DeviceDatabaseTest, RefusedFileOfFortyEntriesIsKeptWholeAsBad) {
  std::vector<EntrySpec> entries(40, {"Device", "02:00:00:00:00:01", "pw", 1, "HomePlug", 7});
  const Bytes file = BuildFile(306, 0, 40, entries, kOrder, kWidths, 1, 1);
  // 93180 + 40 * 168 = 99900 bytes against 98556 for 32 entries. A copy made from a buffer of the
  // largest usable size would lose the end.
  ASSERT_GT(file.size(), DatabaseFileSize(32));
  WriteFile(kFile, file);
  LoadDatabase();
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{std::string("Problem Occurred: ") + kReadingTrouble,
                                      std::string("Problem Occurred: ") + kDatabaseError}));
  EXPECT_EQ(ReadFile(kFile), file);
  EXPECT_EQ(ReadFile(std::string(kFile) + ".bad"), file);
}

TEST_F(DeviceDatabaseTest, UnterminatedTextFieldsAreCutToTheirWidth) {
  Bytes file = TwoEntryFile();
  // Each of the four fields is filled to its last byte, with no zero at the end. The loader gives
  // that last byte to the terminator, so 36 bytes become a text of 35, and likewise 37, 55 and 25.
  std::memset(&file[kEntriesAt + 0], 'N', 36);
  std::memset(&file[kEntriesAt + 42], 'P', 38);
  std::memset(&file[kEntriesAt + 104], 'W', 56);
  std::memset(&file[kTablesAt + 11640 * 7 + 6], 'K', 26);
  WriteFile(kFile, file);
  LoadDatabase();
  const DeviceEntry& e = Database().entries[0];
  EXPECT_EQ(std::string(e.name), std::string(35, 'N'));
  EXPECT_EQ(std::string(e.password), std::string(37, 'P'));
  EXPECT_EQ(std::string(e.network), std::string(55, 'W'));
  EXPECT_EQ(std::string(Engine().tables[7].networkName), std::string(25, 'K'));
  // The MAC lies directly behind the 36-byte name, so this shows that ending the name did not
  // spill into it.
  EXPECT_EQ(Bytes(e.mac, e.mac + 6), test::Mac("00:B0:52:00:00:01"));
}

// A save that stops at any byte, by a failing write or by the process dying, leaves the previous
// complete file in place.
TEST_F(DeviceDatabaseTest, InterruptedSaveNeverLeavesAShorterDatabase) {
  FillEntries(2);
  SaveDatabase();
  const Bytes before = ReadFile(kFile);
  ASSERT_EQ(before.size(), DatabaseFileSize(2));
  // Memory now holds five entries while the file has two. Any trace of the new state in the file
  // would show as a difference.
  FillEntries(5);

  // The cuts run from nothing written through the header, the count and the second entry to one
  // byte short of the full 93180 + 5 * 168 = 94020 bytes.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{4}, size_t{8}, kCountAt, kEntriesAt + 200,
                     DatabaseFileSize(5) - 1}) {
    notice.messages.clear();
    size_t written = 0;
    SetDatabaseWriter([&](int fd, const void* data, size_t size) -> ssize_t {
      if (written >= cut) {
        errno = ENOSPC;
        return -1;
      }
      // Lets through only what is left up to the cut and reports the shorter number, as write may
      // do. The saving code has to call again for the rest and then meets the error.
      const size_t n = std::min(size, cut - written);
      written += n;
      return ::write(fd, data, n);
    });
    SaveDatabase();
    EXPECT_EQ(ReadFile(kFile), before) << "cut at " << cut;
    EXPECT_EQ(Texts(),
              std::vector<std::string>{std::string("Problem Occurred: ") + kDatabaseError});

    // The child gets its own copy of the entries but shares the folder on disk, so it can die in
    // the middle of a save without disturbing the test itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      size_t done = 0;
      SetDatabaseWriter([&](int fd, const void* data, size_t size) -> ssize_t {
        // _exit ends the process without running destructors or exit handlers, so the saving code
        // gets no chance to tidy up, just as in a real crash.
        if (done >= cut) _exit(0);  // the process dies mid-save
        const size_t n = std::min(size, cut - done);
        done += n;
        return ::write(fd, data, n);
      });
      SaveDatabase();
      _exit(1);
    }
    int status = 0;
    // Waits until the child is gone, because the file may only be compared when nobody can write
    // to it any more.
    waitpid(child, &status, 0);
    EXPECT_EQ(ReadFile(kFile), before) << "died at " << cut;
  }
  SetDatabaseWriter(nullptr);
  // A child that died mid-save cannot remove its temporary file. These remains go first, so that
  // the count below covers only what the last, complete save leaves.
  for (const auto& entry : std::filesystem::directory_iterator(scratch))
    if (entry.path().filename() != kFile) std::filesystem::remove(entry.path());

  SaveDatabase();
  EXPECT_EQ(ReadFile(kFile).size(), DatabaseFileSize(5));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch)) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST_F(DeviceDatabaseTest, SaveThatCannotReplaceTheFileSaysSo) {
  FillEntries(1);
  // A folder under the database's name cannot be replaced by a file, so the save fails at its last
  // step. The message and icon differ from those of a failed write.
  std::filesystem::create_directory(kFile);
  SaveDatabase();
  EXPECT_EQ(Texts(), std::vector<std::string>{
                         "Problem Occurred: Unexpected condition writing database. Attempting to "
                         "recover."});
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Error);
  EXPECT_TRUE(std::filesystem::is_directory(kFile));
}

// Only a missing file is a first run. One that exists but cannot be opened or read is named with
// the reason, once, and nothing is saved over it for the rest of the run.
TEST_F(DeviceDatabaseTest, DatabaseThatCannotBeReadIsNeverSavedOver) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string reason;
  };
  // Reading from a pipe that nobody writes to would wait forever, so the loader has to look at the
  // type of the file. The folder is reported with the system's own error text.
  const Case cases[] = {
      {"a folder of that name",
       [] { std::filesystem::create_directory(std::filesystem::path(kFile)); }, "Is a directory"},
      {"a named pipe", [] { ASSERT_EQ(::mkfifo(kFile, 0600), 0); }, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The message comes once per run and the refusal to save lasts as long, so each case needs the
    // state of a fresh run.
    ResetDatabaseState();
    notice.messages.clear();
    c.make();
    LoadDatabase();
    EXPECT_EQ(Texts(), std::vector<std::string>{Unreadable(c.reason)});
    EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Error);
    EXPECT_EQ(Database().count, 0);
    EXPECT_STREQ(Engine().tables[0].networkName, "HomePlug");

    // Gives the save something to write, so the untouched name proves the refusal and not merely
    // an empty database. The entries are filled again below because the second load sets the count
    // to 0.
    FillEntries(2);
    SaveDatabase();
    LoadDatabase();  // said once
    FillEntries(2);
    SaveDatabase();
    EXPECT_EQ(notice.messages.size(), 1u);
    // The single name shows that neither a temporary file nor a ".bad" copy was made.
    EXPECT_EQ(Names(), std::vector<std::string>{kFile});
    EXPECT_FALSE(std::filesystem::is_regular_file(kFile));
    std::filesystem::remove(kFile);
  }
}

// The file belongs to this user with mode 0600 and the run is another user's (after a run under
// sudo, say) in a folder that user may write: loading is refused, and so is any save.
TEST_F(DeviceDatabaseTest, DatabaseOfAnotherUserIsNeitherReadNorReplaced) {
  // Only root may change its user id and give a folder away, so the test is skipped for everybody
  // else.
  if (::geteuid() != 0)
    GTEST_SKIP() << "SKIPPED: running as another user needs root to switch to uid " << kOtherUser;
  const Bytes file = TwoEntryFile();
  WriteFile(kFile, file);
  ASSERT_EQ(::chmod(kFile, 0600), 0);
  // The folder goes to the other user while the file stays with its owner. Creating and renaming
  // files there would work, so the folder's rights do not prevent a replacement; the database code
  // has to refuse it.
  ASSERT_EQ(::chown(scratch.c_str(), kOtherUser, kOtherUser), 0);
  const std::string expected = Unreadable("Permission denied");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after giving up the root user id the process may no
    // longer do so. The switch cannot be undone, which is why it happens in a child.
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) _exit(2);
    LoadDatabase();
    const bool told = Texts() == std::vector<std::string>{expected};
    FillEntries(3);
    SaveDatabase();
    // Results of checks made in the child would not reach the parent, so the exit code carries
    // them: 0 for the right message, 1 for a wrong one, 2 when the user could not be switched.
    _exit(told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "cannot switch to uid " << kOtherUser;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user was not told: " << expected;
  // Read by the parent, which is still root and can open the file whatever its mode.
  EXPECT_EQ(ReadFile(kFile), file);
  EXPECT_EQ(Names(), std::vector<std::string>{kFile});
}

// A damaged database is copied to "<name>.bad" as a new private file: a link planted under that
// name is replaced, not written through, and a file someone else prepared is not reused.
TEST_F(DeviceDatabaseTest, BadCopyIsANewPrivateFileWhateverStoodUnderItsName) {
  const std::string bad = std::string(kFile) + ".bad";
  Bytes damaged = TwoEntryFile();
  // Leaves only the first 10 bytes of the first entry, enough damage to make the loader keep a
  // copy.
  damaged.resize(kEntriesAt + 10);
  const Bytes target = {'k', 'e', 'e', 'p'};
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a link to another file", [&] { std::filesystem::create_symlink("target", bad); }},
      {"a dangling link", [&] { std::filesystem::create_symlink("nowhere", bad); }},
      {"a world-readable file",
       [&] {
         // If this file were overwritten in place, it would keep mode 0644 and show the passwords
         // to other users. The mode check at the end catches that.
         WriteFile(bad, {1});
         ASSERT_EQ(::chmod(bad.c_str(), 0644), 0);
       }},
      {"the old fixed temporary name as a link",
       [&] { std::filesystem::create_symlink("target", bad + ".tmp"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a symbolic link removes the link and not what it points to, so every kind of
    // planted file can be cleared this way.
    for (const auto& entry : std::filesystem::directory_iterator(scratch))
      std::filesystem::remove(entry.path());
    WriteFile("target", target);
    WriteFile(kFile, damaged);
    c.plant();
    LoadDatabase();
    EXPECT_EQ(ReadFile("target"), target);
    // symlink_status looks at the name itself. An ordinary status would follow a link and report
    // the regular file behind it.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(bad)));
    EXPECT_EQ(ReadFile(bad), damaged);
    struct stat info {};
    ASSERT_EQ(::stat(bad.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

TEST_F(DeviceDatabaseTest, NameLookupIsExactAndCaseSensitive) {
  FillEntries(3);
  // Two names that differ only in the case of one letter have to be told apart. Positions count
  // from 1, and 0 means that no entry has the name.
  std::snprintf(Database().entries[1].name, 36, "Kitchen");
  std::snprintf(Database().entries[2].name, 36, "kitchen");
  EXPECT_EQ(FindEntryByName("Kitchen"), 2);
  EXPECT_EQ(FindEntryByName("kitchen"), 3);
  EXPECT_EQ(FindEntryByName("KITCHEN"), 0);
  EXPECT_EQ(FindEntryByName("Kitche"), 0);
  EXPECT_EQ(FindEntryByName("Device 1"), 1);
}

TEST_F(DeviceDatabaseTest, MacLookupsFindOnlyHeldEntriesAndUpperCaseText) {
  FillEntries(2);
  Database().entries[1].mac[2] = 0xAB;
  EXPECT_EQ(FindEntryByMac(test::Mac("00:B0:AB:00:00:02").data()), 2);
  EXPECT_EQ(FindEntryByMacText("00:B0:AB:00:00:02"), 2);
  // Stored addresses are compared as upper-case text with colons, so lower case or dashes find
  // nothing even though the address is the same.
  EXPECT_EQ(FindEntryByMacText("00:b0:ab:00:00:02"), 0);
  EXPECT_EQ(FindEntryByMacText("00-B0-AB-00-00-02"), 0);
  EXPECT_EQ(FindEntryByMacText("00:B0:00:00:00:01"), 1);
  Database().entries[2].mac[0] = 7;  // behind the count
  EXPECT_EQ(FindEntryByMacText("07:00:00:00:00:00"), 0);
}

TEST_F(DeviceDatabaseTest, PurgeRemovesAdjacentEmptyEntries) {
  FillEntries(5);
  // Entries 2 and 3 are neighbours and entry 5 is the last. When entry 2 goes, entry 3 moves into
  // its place, and a loop that stepped on regardless would miss it.
  std::memset(Database().entries[1].mac, 0, 6);
  std::memset(Database().entries[2].mac, 0, 6);
  std::memset(Database().entries[4].mac, 0, 6);
  PurgeEmptyEntries();
  ASSERT_EQ(Database().count, 2);
  EXPECT_STREQ(Database().entries[0].name, "Device 1");
  EXPECT_STREQ(Database().entries[1].name, "Device 4");
}

TEST_F(DeviceDatabaseTest, RemoveRemoteSlotShiftsTheSlotsBehindAndClearsTheLast) {
  // The two ends of the table: removing slot 0 moves all the others, removing slot 31 moves none
  // and only clears it.
  for (int first : {0, 31}) {
    ResetEngineState();
    Engine().selectedAdapter = 2;
    RemoteDevice* slots = Engine().tables[2].devices;
    for (int i = 0; i < 32; ++i) {
      slots[i].mac[0] = 0x02;
      slots[i].mac[5] = static_cast<uint8_t>(i + 1);
      slots[i].kind = i;
    }
    RemoveRemoteSlot(slots[first].mac);
    for (int i = 0; i < 31; ++i)
      EXPECT_EQ(slots[i].mac[5], i < first ? i + 1 : i + 2) << "removed " << first << " slot " << i;
    const RemoteDevice zero{};
    EXPECT_EQ(std::memcmp(&slots[31], &zero, sizeof zero), 0);
    EXPECT_EQ(Engine().tables[1].devices[0].mac[0], 0);  // other tables untouched
  }
  // An address of zeros marks an unused slot and names no device, so a request to remove it must
  // not shift the table.
  const uint8_t none[6] = {};
  Engine().tables[2].devices[5].kind = 9;
  RemoveRemoteSlot(none);
  EXPECT_EQ(Engine().tables[2].devices[5].kind, 9);
}

TEST_F(DeviceDatabaseTest, DeleteEntryRemovesSlotAndRowAndClearsTheVacatedPosition) {
  FakeView view;
  SetDeviceListView(&view);
  FillEntries(3);
  // Copied before the deletion, since afterwards entry 0 holds the next device's address.
  const Bytes mac(Database().entries[0].mac, Database().entries[0].mac + 6);
  std::memcpy(SelectedTable().devices[0].mac, mac.data(), 6);
  DeleteEntry(1);
  EXPECT_EQ(Database().count, 2);
  EXPECT_STREQ(Database().entries[0].name, "Device 2");
  EXPECT_STREQ(Database().entries[1].name, "Device 3");
  EXPECT_EQ(Database().entries[2].name[0], 0);
  // The address ended in 01, so the combined value is 0 only if the slot was really cleared.
  EXPECT_EQ(SelectedTable().devices[0].mac[0] | SelectedTable().devices[0].mac[5], 0);
  EXPECT_EQ(view.deletedRows, std::vector<Bytes>{mac});

  // Positions count from 1 and two entries are left, so 0 and 3 both lie outside and are ignored.
  DeleteEntry(0);
  DeleteEntry(3);
  EXPECT_EQ(Database().count, 2);
}

TEST_F(DeviceDatabaseTest, RemoveEntryByMacReturnsTheFormerPosition) {
  FillEntries(3);
  EXPECT_EQ(RemoveEntryByMac(test::Mac("00:B0:00:00:00:02").data()), 2);
  EXPECT_EQ(Database().count, 2);
  EXPECT_STREQ(Database().entries[1].name, "Device 3");
  // Unlike DeleteEntry, this function moves the later entries up and lowers the count but leaves
  // the old last entry behind the count.
  EXPECT_STREQ(Database().entries[2].name, "Device 3");  // the vacated position is not cleared
  EXPECT_EQ(RemoveEntryByMac(test::Mac("00:B0:00:00:00:09").data()), 0);
}

TEST_F(DeviceDatabaseTest, AppendEntryStopsAtThirtyTwo) {
  // Leaves room for exactly one more, so the first append fills the last place and the second is
  // turned away.
  FillEntries(31);
  const auto mac = test::Mac("00:B0:52:11:22:33");
  EXPECT_EQ(AppendEntry(mac.data()), 32);
  EXPECT_EQ(Bytes(Database().entries[31].mac, Database().entries[31].mac + 6), mac);
  EXPECT_EQ(Database().entries[31].name[0], 0);
  EXPECT_TRUE(notice.messages.empty());

  // A return value of 0 means that nothing was added. Callers that turn the position into an index
  // with position - 1 have to make sure of that first.
  EXPECT_EQ(AppendEntry(mac.data()), 0);
  EXPECT_EQ(Database().count, 32);
  ASSERT_EQ(notice.messages.size(), 1u);
  EXPECT_EQ(notice.messages[0].caption, "Problem Occurred");
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Warning);
  EXPECT_NE(notice.messages[0].text.find("full"), std::string::npos);
}

}  // namespace
}  // namespace qs
