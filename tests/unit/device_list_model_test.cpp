// The device list's model logic: grades, rate and password cells, MAC texts, the Main page's
// labels, naming of new devices, synchronisation, sorting, renaming and the password outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/device_model.h"
#include "engine/scan_cycle.h"
#include "page_models/add_device_dialog.h"
#include "page_models/device_cells.h"
#include "page_models/device_list.h"
#include "page_models/device_names.h"
#include "page_models/device_naming.h"
#include "page_models/device_password.h"
#include "page_models/device_rows.h"
#include "page_models/device_sort.h"
#include "page_models/device_sync.h"
#include "page_models/local_device_rows.h"
#include "page_models/main_page.h"
#include "page_models/main_page_texts.h"
#include "page_models/name_checks.h"
#include "page_models/password_cell.h"
#include "page_models/password_dialog.h"
#include "page_models/privacy_actions.h"
#include "page_models/quality_grade.h"
#include "page_models/rate_text.h"
#include "protocol/mac_text.h"
#include "sim/sim_link.h"
#include "store/branding_profile.h"
#include "store/device_database.h"
#include "store/vendor_prefix_list.h"
#include "tests/support/cycle_sim.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

using test::Mac;

// Grades depend on the share of a full rate, 14 for kind 1 and 85 for kind 2. Style 6 shows it
// directly: 7.0 of 14 is 50%, and 100 of 85 is 117% with the fraction dropped. Kind 0 uses the
// scale of kind 2.
TEST(QualityGradeTest, GradesByStyleKindAndRate) {
  struct Case {
    int style;
    int kind;
    double rate;
    std::string grade;
    int number;
  };
  // Many cases sit on both sides of a limit. In style 1 the step from Fair to Good is a twelfth of
  // the full rate: 14 / 12 = 1.1667 and 85 / 12 = 7.083. Rates far above the full rate drop back
  // to the lowest grade in styles 1 to 3, so 16.0 is Fair. Style 0, also used for the unknown
  // styles 7 and -1, draws one dash for every 2 of rate, rounded: 15.0 gives 8, while 200.0 gives
  // 89 and not 100.
  const std::vector<Case> cases = {
      {1, 1, 0.0, "-offline -", 0},
      {1, 1, 1.0, "Fair", 1},
      {1, 1, 1.1666, "Fair", 1},
      {1, 1, 1.1667, "Good", 2},
      {1, 1, 6.0, "Very Good", 3},
      {1, 1, 12.0, "Excellent", 4},
      {1, 1, 16.0, "Fair", 1},
      {1, 2, 7.08, "Fair", 1},
      {1, 2, 7.09, "Good", 2},
      {1, 0, 63.75, "Excellent", 4},
      {1, 2, 92.09, "Fair", 1},
      {1, 1, -3.0, "-offline -", 0},
      {2, 1, 6.9, "Bad", 1},
      {2, 1, 7.0, "Good", 2},
      {2, 1, 21.0, "Bad", 1},
      {2, 2, 42.5, "Good", 2},
      {3, 1, 0.69, "o", 1},
      {3, 1, 0.71, "oo", 2},
      {3, 1, 14.71, "o", 1},
      {3, 2, 89.25, "o", 1},
      {3, 2, 68.0, "ooooo", 5},
      {4, 1, 0.0, "-", 0},
      {4, 1, 11.21, std::string(18, '.'), 5},
      {4, 1, 4.3, std::string(12, '.'), 3},
      {5, 2, 25.4, "20-40%", 2},
      {5, 2, 25.5, "40-60%", 3},
      {5, 2, 0.0, "-", 0},
      {6, 1, 7.0, "50%", 50},
      {6, 2, 85.0, "100%", 100},
      {6, 2, 100.0, "117%", 117},
      {0, 1, 0.0, "", 0},
      {0, 1, 2.0, "-", 1},
      {0, 1, 10.0, "-----", 5},
      {0, 1, 15.0, std::string(8, '-'), 8},
      {0, 1, 20.0, std::string(10, '-'), 10},
      {0, 1, 200.0, std::string(89, '-'), 89},
      {7, 2, 1.0, "-", 1},
      {-1, 1, -4.0, "", 0},
  };
  for (const Case& c : cases) {
    // The style is a global choice that both grade functions read, so it has to be set before each
    // pair of calls.
    SelectQualityTable(c.style);
    EXPECT_EQ(QualityGrade(c.rate, c.kind), c.grade)
        << "style " << c.style << " kind " << c.kind << " rate " << c.rate;
    EXPECT_EQ(QualityGradeNumber(c.rate, c.kind), c.number)
        << "style " << c.style << " kind " << c.kind << " rate " << c.rate;
  }
  // Puts style 0 back, so that the choice of the last case does not carry over into other tests.
  SelectQualityTable(0);
}

TEST(CellTextTest, RatesPasswordsAndMacTexts) {
  EXPECT_EQ(RateText(0.0), "?");
  EXPECT_EQ(RateText(5.5), "5.50");
  EXPECT_EQ(RateText(0.004), "0.00");  // only exactly 0 is unknown

  // An outcome prefix stays readable only at the very start, in exact case and with its space. In
  // "CHECKabc" the space is missing, so all eight characters become stars. Otherwise there is one
  // star for each character, and the length of a password stays visible.
  const std::vector<std::pair<std::string, std::string>> cells = {
      {"", ""},
      {"abcd", "****"},
      {"CHECK abcd", "CHECK ****"},
      {"Not abcdefgh", "Not ********"},
      {"CHECKabc", "********"},
      {"not abc", "*******"},
      {"xCHECK a", "********"},
  };
  for (const auto& [stored, shown] : cells) EXPECT_EQ(PasswordCellText(stored.c_str()), shown);

  const uint8_t mac[6] = {0x00, 0xb0, 0x52, 0x0a, 0xff, 0x01};
  EXPECT_EQ(MacText(mac), "00:B0:52:0A:FF:01");
  uint8_t parsed[6] = {};
  // Parsing takes both cases of the hex digits, whereas MacText writes upper case only.
  EXPECT_TRUE(ParseMacText("00:b0:52:0A:ff:01", parsed));
  EXPECT_EQ(std::memcmp(parsed, mac, 6), 0);
  // One of these, "0:B0:52:0A:FF:011", has the right 17 characters but the wrong grouping, so a
  // check of the length alone would let it through. The last one has a trailing space.
  for (const char* bad : {"", "00:B0:52:0A:FF", "00:B0:52:0A:FF:01:02", "00-B0-52-0A-FF-01",
                          "00:B0:52:0A:FF:0G", "0:B0:52:0A:FF:011", "00:B0:52:0A:FF:01 "}) {
    // Filled with known values to show that a refused text leaves the caller's buffer alone.
    uint8_t out[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(ParseMacText(bad, out)) << bad;
    EXPECT_EQ(out[0], 1);
  }
}

// The engine with one adapter whose local device is present and a handful of remote devices.
class DeviceListModelTest : public test::Fixture {
 protected:
  // Builds the smallest engine state in which the device list works: one adapter, selected by
  // default, with a local device of kind 1. Tests that need another arrangement change it
  // afterwards.
  void SetUp() override {
    Fixture::SetUp();
    // The grade names expected in the list tests, such as "Good" and "-offline -", belong to style
    // 1.
    SelectQualityTable(1);
    EngineState& engine = Engine();
    engine.adapterCount = 1;
    engine.adapters[0].localPresent = 1;
    engine.adapters[0].localKind = 1;
    std::memcpy(engine.adapters[0].localMac, Mac("00:B0:52:00:00:01").data(), 6);
    DeviceTable& table = engine.tables[0];
    // Presence is kept twice. Tests below clear the adapter's flag to change the connection text
    // and the table's flag to stop the naming of new devices, so both have to be set here.
    table.localPresent = 1;
    std::strcpy(table.networkName, "HomePlug");
  }

  // Puts a present device into slot `k`.
  RemoteDevice& Present(int k, const std::string& mac, double rate = 0.0, int kind = 1) {
    // The slot is returned by reference, so a test can change presence, rate or kind later. The
    // changed flag of the rate is left alone, which matters because SyncDeviceList passes on a new
    // rate only when that flag is set.
    RemoteDevice& slot = SelectedTable().devices[k];
    std::memcpy(slot.mac, Mac(mac).data(), 6);
    slot.present = 1;
    slot.kind = kind;
    slot.stats.current = rate;
    return slot;
  }

  int AddEntry(const std::string& mac, const std::string& name, const std::string& password = "") {
    // Positions count from 1, hence the - 1 below. A full database returns 0, which would index
    // before the array, so this helper may be called only while there is room. The texts are
    // copied without a length check and have to fit their fields.
    int position = AppendEntry(Mac(mac).data());
    DeviceEntry& entry = Database().entries[position - 1];
    std::strcpy(entry.name, name.c_str());
    std::strcpy(entry.password, password.c_str());
    return position;
  }

  // Collects one cell from every row in display order, which makes a sort result easy to compare.
  // The index counts visible columns, so it shifts when the rate column is hidden.
  std::vector<std::string> Column(int subItem) const {
    std::vector<std::string> texts;
    for (const DeviceRow& row : DeviceList().rows) texts.push_back(RowCells(row)[subItem]);
    return texts;
  }
};

TEST_F(DeviceListModelTest, MainPageLabels) {
  EngineState& engine = Engine();
  SelectedTable().presentCount = 3;
  // The argument decides the scan text: 2 means a scan is running, whereas 3 and 7 below show
  // whether autoscan is on.
  UpdateStatusTexts(2);
  EXPECT_EQ(MainPageTexts().scanState, " Scanning...");
  EXPECT_EQ(MainPageTexts().networkType, "Network Type: Public");
  EXPECT_EQ(MainPageTexts().deviceCount, "3 Powerline Devices detected:");

  // One letter more than the public name. The network counts as public only if the whole name
  // matches, not just its beginning.
  std::strcpy(SelectedTable().networkName, "HomePlugX");
  Profile().autoScan = 0;
  UpdateStatusTexts(3);
  EXPECT_EQ(MainPageTexts().scanState, " Autoscan Off ");
  EXPECT_EQ(MainPageTexts().networkType, "Network Type: Private");
  Profile().autoScan = 1;
  UpdateStatusTexts(7);
  EXPECT_EQ(MainPageTexts().scanState, " Autoscan On ");

  UpdateConnectionText();
  EXPECT_EQ(MainPageTexts().connection, "Connected on USB. (00:B0:52:00:00:01)");
  engine.adapters[0].localKind = 2;
  UpdateConnectionText();
  EXPECT_EQ(MainPageTexts().connection, "Connected on  High Speed. (00:B0:52:00:00:01)");
  // Only the adapter's own flag is cleared. Kind and address are still stored, but they must no
  // longer appear in the text.
  engine.adapters[0].localPresent = 0;
  UpdateConnectionText();
  EXPECT_EQ(MainPageTexts().connection, "HomePlug Adapter NOT DETECTED");
}

TEST_F(DeviceListModelTest, LocalRowsCountOnlyAdaptersWithALocalDevice) {
  EngineState& engine = Engine();
  engine.adapterCount = 3;
  // Only the third adapter has a local device, so row 0 of the list stands for adapter 2. Row
  // numbers and adapter numbers must not be mixed up.
  engine.adapters[0].localPresent = 0;
  engine.adapters[1].localPresent = 0;
  engine.adapters[2].localPresent = 1;
  engine.adapters[2].localKind = 3;
  // The table has a kind of its own beside the adapter's. The adapter's kind 3 gives the text
  // "Ethernet", and after the selection the engine is expected to be in high-speed mode.
  engine.tables[2].localKind = 2;
  std::memcpy(engine.adapters[2].localMac, Mac("00:B0:52:00:00:03").data(), 6);
  FillLocalDeviceList();
  ASSERT_EQ(LocalDeviceList().size(), 1u);
  EXPECT_EQ(LocalDeviceList()[0].kindText, "Ethernet");
  EXPECT_EQ(LocalDeviceList()[0].macText, "00:B0:52:00:00:03");

  SelectLocalAdapter(-1);  // no row selected counts as row 0
  EXPECT_EQ(engine.selectedAdapter, 2);
  EXPECT_EQ(engine.highSpeed, 1);
  EXPECT_EQ(MainPageTexts().connection, "Connected on Ethernet. (00:B0:52:00:00:03)");

  SelectLocalAdapter(1);  // no second local device: the selection stays
  EXPECT_EQ(engine.selectedAdapter, 2);
  // The row is remembered as requested even though no adapter belongs to it, so the selected row
  // and the selected adapter can differ at this point.
  EXPECT_EQ(SelectedLocalRow(), 1);
}

TEST_F(DeviceListModelTest, NewDevicesGetTheLowestFreeDeviceNumber) {
  // The two taken numbers are stored out of order and leave a gap at 2, so neither the entry count
  // nor the last name gives a free number by itself.
  AddEntry("00:B0:52:00:01:00", "Device 3");
  AddEntry("00:B0:52:00:01:01", "Device 1");
  Present(0, "00:B0:52:00:00:10");
  Present(1, "00:B0:52:00:00:11");
  Present(2, "00:B0:52:00:00:12");
  SelectedTable().devices[2].present = 0;  // known but absent devices are named too
  NameNewDevices();
  ASSERT_EQ(Database().count, 5);
  // Count 2 gives "Device 3", which is taken: 1 is taken too, so 2; then count 3 gives "Device 4"
  // (free); then count 4 gives "Device 5".
  EXPECT_STREQ(Database().entries[2].name, "Device 2");
  EXPECT_STREQ(Database().entries[3].name, "Device 4");
  EXPECT_STREQ(Database().entries[4].name, "Device 5");
  // The entry also has to carry the device's own address, since entries and slots are matched by
  // it.
  EXPECT_EQ(std::memcmp(Database().entries[2].mac, Mac("00:B0:52:00:00:10").data(), 6), 0);
  EXPECT_TRUE(notice.messages.empty());

  SelectedTable().localPresent = 0;  // without the local device nothing is named
  Present(3, "00:B0:52:00:00:13");
  NameNewDevices();
  EXPECT_EQ(Database().count, 5);
}

TEST_F(DeviceListModelTest, AFullDatabaseTakesNoEntryAndSaysSoOnce) {
  for (int i = 0; i < kMaxStoredEntries; ++i) {
    // The last byte alone makes the 32 addresses differ, and none of them equals that of the new
    // device below.
    std::vector<uint8_t> mac = {0x00, 0x11, 0x22, 0x33, 0x00, static_cast<uint8_t>(i)};
    AddEntry(MacText(mac.data()), "Known " + std::to_string(i));
  }
  SetUpDeviceList();
  RefreshMainPage(7);  // the shadow learns the adapter
  Present(0, "00:B0:52:00:00:10");
  // Every refresh finds the device without an entry and tries to add one. Without a memory of the
  // first refusal the user would get the same message three times.
  for (int refresh = 0; refresh < 3; ++refresh) RefreshMainPage(7);
  EXPECT_EQ(Database().count, kMaxStoredEntries);
  EXPECT_EQ(notice.messages.size(), 1u);  // the list-full message, once
  ASSERT_EQ(DeviceList().rows.size(), 1u);
  // A device that has no entry still gets its row, with a made-up name and the placeholder in
  // place of a password.
  EXPECT_EQ(RowCells(DeviceList().rows[0])[0], "Morvaine Device 1");
  EXPECT_EQ(RowCells(DeviceList().rows[0])[4], kPasswordNotEntered);
}

TEST_F(DeviceListModelTest, RowsFollowPresenceAndRenewTheEntry) {
  Present(0, "00:B0:52:00:00:20", 5.5);
  // This is the address that SetUp gave to the local device, so three present slots lead to only
  // two rows.
  Present(1, "00:B0:52:00:00:01", 9.0);  // the local device itself is never listed
  Present(2, "00:B0:52:00:00:22", 0.0, 2);
  int known = AddEntry("00:B0:52:00:00:20", "Kitchen", "Not abcdefgh");
  // Set before the list is built, because a device that appears gets the current network name and
  // the time written into its entry.
  std::strcpy(SelectedTable().networkName, "Secret net");
  SetUpDeviceList();

  // Held by reference, so each later synchronisation shows up here without fetching the list
  // again.
  const DeviceListModel& list = DeviceList();
  ASSERT_EQ(list.columns.size(), 5u);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(RowCells(list.rows[0]), (std::vector<std::string>{"Kitchen", "00:B0:52:00:00:20",
                                                              "5.50", "Good", "Not ********"}));
  EXPECT_EQ(RowCells(list.rows[1]),
            (std::vector<std::string>{"Morvaine Device 2", "00:B0:52:00:00:22", "?", "-offline -",
                                      kPasswordNotEntered}));
  EXPECT_TRUE(list.rows[1].highSpeed);
  EXPECT_STREQ(Database().entries[known - 1].network, "Secret net");
  EXPECT_GT(Database().entries[known - 1].lastSeen, 0);

  // A rate change reaches the cells only with the changed flag; the kind's image follows.
  RemoteDevice& kitchen = SelectedTable().devices[0];
  kitchen.stats.current = 12.0;
  // The flag stays 0 although the rate is new, so the cell has to keep the old text "5.50". The
  // next step sets it and the same rate appears.
  kitchen.stats.changed = 0;
  SyncDeviceList();
  EXPECT_EQ(RowCells(list.rows[0])[2], "5.50");
  kitchen.stats.changed = 1;
  kitchen.kind = 2;
  kitchen.kindChanged = 1;
  SyncDeviceList();
  EXPECT_EQ(RowCells(list.rows[0])[2], "12.00");
  // On the kind 1 scale 12.0 would be "Excellent". With kind 2 it is only 12 / 85, about 14%,
  // which is above the first limit of 7.083 and therefore "Good". The grade has to be worked out
  // from the new kind.
  EXPECT_EQ(RowCells(list.rows[0])[3], "Good");  // a High Speed scale now
  EXPECT_TRUE(list.rows[0].highSpeed);
  // Synchronising uses up the flag, so the image is not renewed again without a new change.
  EXPECT_EQ(kitchen.kindChanged, 0);

  // Gone at the next synchronisation; back at the end with a renewed last-seen time.
  kitchen.present = 0;
  SyncDeviceList();
  ASSERT_EQ(list.rows.size(), 1u);
  // An old time is planted, because two real times within the same second could not be told apart.
  Database().entries[known - 1].lastSeen = 1;
  kitchen.present = 1;
  SyncDeviceList();
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_GT(Database().entries[known - 1].lastSeen, 1);
}

TEST_F(DeviceListModelTest, HeaderClicksSortNamesTextsAndRates) {
  // Two devices share the rate 3.0 to show how ties are treated, and the names "Alpha" and "alpha"
  // differ only in case.
  Present(0, "00:B0:52:00:00:30", 3.0);
  Present(1, "00:B0:52:00:00:31", 12.0);
  Present(2, "00:B0:52:00:00:32", 3.0);
  Present(3, "00:B0:52:00:00:33", 0.0);
  AddEntry("00:B0:52:00:00:30", "bravo");
  AddEntry("00:B0:52:00:00:31", "Alpha");
  AddEntry("00:B0:52:00:00:32", "Charlie");
  AddEntry("00:B0:52:00:00:33", "alpha");
  SetUpDeviceList();
  // Start-up: MAC text ascending.
  EXPECT_EQ(Column(0), (std::vector<std::string>{"bravo", "Alpha", "Charlie", "alpha"}));

  // The byte values decide: b is 98, a is 97, C is 67 and A is 65, so every upper-case name comes
  // after the lower-case ones when sorting downwards.
  SortToggle(0);  // first click: Z to A, bytes compared unsigned and case-sensitive
  EXPECT_EQ(Column(0), (std::vector<std::string>{"bravo", "alpha", "Charlie", "Alpha"}));
  SortToggle(0);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alpha", "Charlie", "alpha", "bravo"}));
  // The choice is kept in the database, which is how it gets into the file and back in a later
  // run.
  EXPECT_EQ(Database().sortColumn, 0);
  EXPECT_EQ(Database().sortAscending, 1);

  SortToggle(2);  // first click on the rate: lowest first; equal rates keep their order
  EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "Charlie", "bravo", "Alpha"}));
  // Sorting a sorted list must not swap the two devices of equal rate, or rows would jump at each
  // refresh.
  for (int again = 0; again < 3; ++again) SortDeviceRows();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"alpha", "Charlie", "bravo", "Alpha"}));
  // Only the comparison is turned round, not the list: "Charlie" and "bravo" share the rate 3.0
  // and stay in the order they had.
  SortToggle(2);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Alpha", "Charlie", "bravo", "alpha"}));

  // Text columns start downwards on the first click, unlike the rate, so a second click is needed.
  // The rates 0, 12 and twice 3 give the grades, and their texts sort by byte value with the dash
  // before the letters.
  SortToggle(3);  // the quality column sorts by grade text
  SortToggle(3);  // ascending
  EXPECT_EQ(Column(3), (std::vector<std::string>{"-offline -", "Excellent", "Good", "Good"}));
}

TEST_F(DeviceListModelTest, WithoutTheRateColumnLaterColumnsMoveDown) {
  // Has to be set before SetUpDeviceList, which builds the columns. Name and MAC keep the numbers
  // 0 and 1, quality becomes 2 and the password 3.
  Profile().showRateColumn = 0;
  Present(0, "00:B0:52:00:00:40", 12.0);
  Present(1, "00:B0:52:00:00:41", 1.0);
  AddEntry("00:B0:52:00:00:40", "One", "zzzz");
  AddEntry("00:B0:52:00:00:41", "Two", "CHECK aaaa");
  SetUpDeviceList();
  ASSERT_EQ(DeviceList().columns.size(), 4u);
  EXPECT_EQ(Column(2), (std::vector<std::string>{"Excellent", "Fair"}));
  EXPECT_EQ(Column(3), (std::vector<std::string>{"****", "CHECK ****"}));

  SortToggle(2);
  SortToggle(2);  // quality ascending: "Excellent" < "Fair"
  EXPECT_EQ(Column(0), (std::vector<std::string>{"One", "Two"}));
  // The stored password is compared and not the visible cell. By the cells "CHECK ****" would come
  // first, since C is higher than a star; by the stored texts "zzzz" is higher, so "One" leads.
  SortToggle(3);  // password descending: "zzzz" > "CHECK aaaa"
  EXPECT_EQ(Column(0), (std::vector<std::string>{"One", "Two"}));
  SortToggle(3);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"Two", "One"}));

  // The password cell follows the entry.
  std::strcpy(Database().entries[0].password, "Not wxyz");
  SyncDeviceList();
  // The row is looked up by address, because after the clicks above its place no longer matches
  // the order in which the devices were added.
  const int one = FindDeviceRow(Mac("00:B0:52:00:00:40").data());
  ASSERT_GE(one, 0);
  EXPECT_EQ(RowCells(DeviceList().rows[static_cast<size_t>(one)])[3], "Not ****");
}

TEST_F(DeviceListModelTest, RenameRules) {
  Present(0, "00:B0:52:00:00:50");
  Present(1, "00:B0:52:00:00:51");
  int first = AddEntry("00:B0:52:00:00:50", "Lounge");
  AddEntry("00:B0:52:00:00:51", "Office");
  SetUpDeviceList();
  SelectDeviceRow(0);
  BeginRename();
  // Scanning pauses while the name is being edited, and every way out, cancelled or refused, has
  // to let it run again.
  EXPECT_EQ(Engine().scanPaused, 1);
  EXPECT_FALSE(EndRename("", true));  // cancelled: nothing, no message
  EXPECT_EQ(Engine().scanPaused, 0);
  EXPECT_TRUE(notice.messages.empty());
  BeginRename();
  EXPECT_FALSE(EndRename("", false));  // an empty name committed is refused with the box
  EXPECT_EQ(Engine().scanPaused, 0);
  ASSERT_EQ(notice.messages.size(), 1u);
  EXPECT_EQ(notice.messages.back().text, "Please enter another name.");

  // The device's own present name is refused like that of another device, because the check asks
  // only whether an entry with that name exists.
  for (const char* refused : {"Office", "Lounge"}) {
    EXPECT_FALSE(SetDeviceName(refused));
    ASSERT_FALSE(notice.messages.empty());
    EXPECT_EQ(notice.messages.back().text, "Please enter another name.");
    EXPECT_EQ(notice.messages.back().caption, "Attention!");
  }
  EXPECT_FALSE(SetDeviceName(""));
  EXPECT_STREQ(Database().entries[first - 1].name, "Lounge");

  const std::string longName = "A living room by the garden door";  // 32 characters
  EXPECT_TRUE(SetDeviceName(longName));
  // The name is cut to 31 characters, so the last letter of the 32 is lost, and the row shows the
  // shortened form as well.
  EXPECT_EQ(std::string(Database().entries[first - 1].name), longName.substr(0, 31));
  EXPECT_EQ(DeviceList().rows[0].name, longName.substr(0, 31));
  // The uniqueness test looks at the name as it is stored: another device cannot get it.
  EXPECT_FALSE(RenameDevice(Mac("00:B0:52:00:00:51").data(), longName + " too"));
  EXPECT_STREQ(Database().entries[1].name, "Office");
  // A successful rename writes the database at once. The file did not exist before, and its size
  // now matches two entries.
  EXPECT_EQ(ReadFile(DatabaseFileName()).size(), DatabaseFileSize(2));

  // A device without entry: no other entry is touched.
  EXPECT_FALSE(RenameDevice(Mac("00:B0:52:00:00:59").data(), "Attic"));
  EXPECT_EQ(notice.messages.back().text, "Please select a device first by clicking on it.");
  // The refused name must not have ended up in some other entry, such as the one before the
  // array's first position.
  EXPECT_EQ(FindEntryByName("Attic"), 0);
}

TEST_F(DeviceListModelTest, RefreshTellsOnceWhenTheLocalDeviceGoes) {
  SetUpDeviceList();
  RefreshMainPage(7);  // the shadow learns the adapter
  Present(0, "00:B0:52:00:00:60");
  RefreshMainPage(7);
  EXPECT_TRUE(notice.messages.empty());
  EXPECT_EQ(LocalDeviceList().size(), 1u);
  EXPECT_EQ(DeviceList().rows.size(), 1u);
  // The refresh gives a device that was not known before its entry, with no action by the user.
  EXPECT_EQ(Database().count, 1);

  Engine().adapters[0].localPresent = 0;
  RefreshMainPage(7);
  // The second refresh sees the same missing device. The message belongs to the change from
  // present to absent, so it must not come again.
  RefreshMainPage(7);
  ASSERT_EQ(notice.messages.size(), 1u);
  EXPECT_EQ(notice.messages[0].text, "HomePlug Adapter NOT DETECTED");
  EXPECT_EQ(notice.messages[0].caption, "Problem Occurred");
  EXPECT_TRUE(LocalDeviceList().empty());
  // Slot 0 is still marked present, but without a local device no remote device may be listed.
  EXPECT_TRUE(DeviceList().rows.empty());
  EXPECT_EQ(MainPageTexts().connection, "HomePlug Adapter NOT DETECTED");
}

TEST_F(DeviceListModelTest, LosingTheSelectedOfTwoLocalDevicesSelectsTheFirstRow) {
  EngineState& engine = Engine();
  engine.adapterCount = 2;
  engine.adapters[1].localPresent = 1;
  engine.adapters[1].localKind = 3;
  // The second adapter needs the presence flag in its table as well, as in SetUp, to count as a
  // complete local device once it is selected.
  engine.tables[1].localPresent = 1;
  std::memcpy(engine.adapters[1].localMac, Mac("00:B0:52:00:00:02").data(), 6);
  SetUpDeviceList();
  RefreshMainPage(7);  // the shadow learns both adapters; the list shows both
  ASSERT_EQ(LocalDeviceList().size(), 2u);
  // The device that is going to disappear has to be the selected one. Row and adapter are both 1
  // here, as each of the two adapters has a local device.
  SelectLocalAdapter(1);
  ASSERT_EQ(engine.selectedAdapter, 1);

  engine.adapters[1].localPresent = 0;
  RefreshMainPage(7);
  ASSERT_EQ(notice.messages.size(), 1u);
  EXPECT_EQ(notice.messages[0].caption, "Problem Occurred");
  // The refilled list has no second row to select again, so row 0 is used: the first adapter.
  EXPECT_EQ(engine.selectedAdapter, 0);
  // Row and adapter go back together, and the connection text follows with the first adapter's
  // address.
  EXPECT_EQ(SelectedLocalRow(), 0);
  EXPECT_EQ(MainPageTexts().connection, "Connected on USB. (00:B0:52:00:00:01)");
}

// The page's start on a simulated network: a scan of its own only with autoscan off, the scanning
// gate from autoscan, the not-detected message from that scan alone.
TEST_F(DeviceListModelTest, InitialisationScansOnlyWithAutoscanOff) {
  struct Case {
    int autoScan;
    bool localDevice;
    int scanRequested;
    size_t messages;
  };
  for (const Case& c :
       {Case{0, true, 1, 0}, Case{1, true, 0, 0}, Case{0, false, 1, 1}, Case{1, false, 0, 0}}) {
    // Removes the adapter that SetUp entered and whatever the previous case left, so that devices
    // can come only from the simulated network.
    ResetEngineState();
    ResetMainPageModel();
    notice.messages.clear();
    SimConfig config;
    config.adapters = {test::SimAdapterAt("eth0", "02:00:00:00:00:01")};
    if (c.localDevice) config.adapters[0].local = test::SimDeviceAt("00:B0:52:00:00:01");
    UseSimulatedNetwork(config);
    Profile().autoScan = static_cast<int16_t>(c.autoScan);

    // Everything the page start depends on, the network and the autoscan setting, has to be in
    // place before this call.
    InitialiseMainPage();
    const std::string label = "autoScan " + std::to_string(c.autoScan) +
                              (c.localDevice ? " with" : " without") + " a local device";
    EXPECT_EQ(Engine().scanRequested, c.scanRequested) << label;
    // With autoscan off the start makes one scan itself and then keeps scanning paused. With
    // autoscan on it pauses nothing and leaves the scanning to the cycle.
    EXPECT_EQ(Engine().scanPaused, c.autoScan == 0 ? 1 : 0) << label;
    // Only the case with autoscan off and no local device expects a message. With autoscan on, the
    // start has not scanned itself and so cannot say that the device is missing.
    ASSERT_EQ(notice.messages.size(), c.messages) << label;
    if (c.messages > 0) {
      EXPECT_EQ(notice.messages[0].caption, "HomePlug Adapter NOT DETECTED") << label;
    }
    EXPECT_EQ(MainPageTexts().scanState, c.autoScan != 0 ? " Autoscan On " : " Autoscan Off ")
        << label;
    EXPECT_EQ(MainPageTexts().connection, c.localDevice ? "Connected on USB. (00:B0:52:00:00:01)"
                                                        : "HomePlug Adapter NOT DETECTED")
        << label;
    // Monitoring ends before the next case resets the engine state that it works with.
    StopMonitoring();
  }
}

TEST_F(DeviceListModelTest, PasswordOutcomeAndPrefixStripping) {
  // One leading prefix comes off for the edit box; the entry keeps the recorded outcome.
  int position = AddEntry("00:B0:52:00:00:70", "Den", "");
  struct Shown {
    std::string stored, shown;
  };
  // Just one prefix comes off, so "CHECK Not abcd" becomes "Not abcd". The word has to stand at
  // the start and be followed by a space, which is why a plain "Not" stays whole.
  for (const Shown& c : {Shown{"Not abcd1234", "abcd1234"}, Shown{"CHECK abcd1234", "abcd1234"},
                         Shown{"CHECK Not abcd", "Not abcd"}, Shown{"abNot cdefgh", "abNot cdefgh"},
                         Shown{"xCHECK abcd", "xCHECK abcd"}, Shown{"Not", "Not"}}) {
    std::strcpy(Database().entries[position - 1].password, c.stored.c_str());
    EXPECT_EQ(PreparePasswordForDisplay(position), c.shown) << c.stored;
    // Preparing the text for the edit box must not alter the entry, otherwise the recorded outcome
    // would be lost by merely opening the dialog.
    EXPECT_STREQ(Database().entries[position - 1].password, c.stored.c_str());
  }

  struct Case {
    int result;
    std::string stored;
  };
  for (const Case& c :
       {Case{-1, "CHECK abcd-efgh"}, Case{0, "Not abcd-efgh"}, Case{1, "ABCD-EFGH"}}) {
    // The result picks the stored form: -1 puts "CHECK " and 0 puts "Not " before the first text,
    // while 1 stores the second text without a prefix.
    RecordPasswordOutcome(position, c.result, "abcd-efgh", "ABCD-EFGH");
    EXPECT_STREQ(Database().entries[position - 1].password, c.stored.c_str());
  }
  // The second text may be empty here, since the result -1 uses only the first one.
  RecordPasswordOutcome(position, -1, "abcd-efgh", "");
  EXPECT_EQ(PreparePasswordForDisplay(position), "abcd-efgh");
  // Position 0 stands for no entry and gives an empty text instead of reading before the array.
  EXPECT_EQ(PreparePasswordForDisplay(0), "");
}

// The refusals of the Privacy page and the two device dialogs: which check speaks first, with
// which text and owner, and that a refusal stores nothing and leaves scanning as it was.
TEST_F(DeviceListModelTest, RefusalsComeInOrderWithTheirOwners) {
  // Only the addresses of these two variables matter. They serve as distinct owners, so a message
  // can be traced to the window it was raised for.
  const char page = 0, dialog = 0;
  struct Case {
    std::string typed;
    NoticeOwner owner;
  };
  // The first two names fail on their length and the message has no owner. The third has a
  // permitted length but a character outside ASCII, and that check names the page as owner.
  for (const Case& c : {Case{"abc", nullptr}, Case{std::string(30, 'n'), nullptr},
                        Case{"Caf\xE9 du coin", &page}}) {
    notice.messages.clear();
    EXPECT_FALSE(PlaceOnNetwork(&page, c.typed, PrivacyTarget::AllDevices)) << c.typed;
    ASSERT_EQ(notice.messages.size(), 1u) << c.typed;
    EXPECT_EQ(notice.messages[0].owner, c.owner) << c.typed;
    EXPECT_EQ(notice.messages[0].text, kInvalidNetworkNameText);
    EXPECT_EQ(notice.messages[0].caption, "Invalid Entry");
    EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Error);
    EXPECT_STREQ(SelectedTable().networkName, "HomePlug");
    EXPECT_EQ(Engine().scanPaused, 0);
  }

  AddEntry("00:B0:52:00:00:80", "Lounge");
  // 31 characters is the longest name that is stored. With "xyz" added it is cut back to the same
  // text, so it has to be refused as a duplicate.
  const std::string longName(31, 'L');
  AddEntry("00:B0:52:00:00:81", longName);
  struct AddCase {
    std::string name, password, text;
    NoticeOwner owner;
  };
  // The first three cases combine a bad name with a password that is too short as well, and the
  // text about the name shows which check comes first. "lounge" differs from "Lounge" in case and
  // passes, so the later cases reach the password checks.
  const std::vector<AddCase> adds = {
      {"", "ab", "Please enter another name.", &dialog},
      {"Lounge", "ab", "Please enter another name.", nullptr},
      {longName + "xyz", "ab", "Please enter another name.", nullptr},
      {"lounge", kAddPasswordPlaceholder, "Please enter a Password.", &dialog},
      {"lounge", "abc", kInvalidDevicePasswordText, nullptr},
      // Longer than a 1.0 password: only the AV form, at most 64 printable characters.
      {"lounge", std::string(65, 'p'), kInvalidDevicePasswordText, nullptr},
      {"lounge", std::string(25, 'p') + "\t", kInvalidDevicePasswordText, nullptr},
  };
  for (const AddCase& c : adds) {
    notice.messages.clear();
    // A fresh state for each case, because opening the dialog pauses scanning and closing it has
    // to undo exactly that.
    AddDialogState state;
    OpenAddDevice(state);
    EXPECT_FALSE(CheckAddDevice(&dialog, state, c.name, c.password)) << c.name;
    ASSERT_EQ(notice.messages.size(), 1u) << c.name;
    EXPECT_EQ(notice.messages[0].text, c.text) << c.name;
    EXPECT_EQ(notice.messages[0].owner, c.owner) << c.name;
    EXPECT_EQ(Engine().scanPaused, 1) << "the dialog stays open, scanning paused";
    CancelAddDevice(state);
    EXPECT_EQ(Engine().scanPaused, 0);
    // Still just the two entries from above, so no refused device was stored.
    EXPECT_EQ(Database().count, 2);
  }

  // The password dialog: no selected row ends it at once, scanning untouched.
  notice.messages.clear();
  PasswordDialogState state;
  // The list has not been set up and no row is selected. The dialog refuses to open and must not
  // pause scanning, as nobody would cancel it afterwards.
  EXPECT_FALSE(OpenSetDevicePassword(&dialog, state));
  ASSERT_EQ(notice.messages.size(), 1u);
  EXPECT_EQ(notice.messages[0].text, "Please select a device first by clicking on it.");
  EXPECT_EQ(notice.messages[0].owner, &dialog);
  EXPECT_EQ(notice.messages[0].icon, NoticeIcon::Warning);
  EXPECT_EQ(Engine().scanPaused, 0);

  // A selected row: its label, the stored password without its prefix, scanning paused; a
  // password of the wrong length keeps the dialog open and changes nothing.
  Present(0, "00:B0:52:00:00:80");
  // Stored with the mark of a failed attempt. The dialog shows the password alone, while the entry
  // keeps the mark even after the refusal below.
  std::strcpy(Database().entries[0].password, "Not abcd-efgh");
  SetUpDeviceList();
  SelectDeviceRow(0);
  ASSERT_TRUE(OpenSetDevicePassword(&dialog, state));
  EXPECT_EQ(state.deviceLabel, "Lounge  (00:B0:52:00:00:80)");
  EXPECT_EQ(state.password, "abcd-efgh");
  // Opening the dialog also makes the selected device's entry the current one. The position counts
  // from 1.
  EXPECT_EQ(CurrentDatabaseEntry(), 1);
  EXPECT_EQ(Engine().scanPaused, 1);
  EXPECT_FALSE(ConfirmSetDevicePassword(&dialog, state, "abc"));
  EXPECT_EQ(notice.messages.back().text, kInvalidDevicePasswordText);
  EXPECT_STREQ(Database().entries[0].password, "Not abcd-efgh");
  CancelSetDevicePassword(state);
  EXPECT_EQ(Engine().scanPaused, 0);
}

TEST_F(DeviceListModelTest, LengthChecksOfNamesAndPasswords) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // Both checks take 4 to 24 characters, so the cases sit at the two limits and directly beyond
  // them.
  const std::vector<Case> cases = {{"abc", false},
                                   {"abcd", true},
                                   {std::string(24, 'x'), true},
                                   {std::string(25, 'x'), false},
                                   {"", false}};
  for (const Case& c : cases) {
    notice.messages.clear();
    EXPECT_EQ(CheckNameLength(c.text), c.accepted) << c.text;
    EXPECT_EQ(CheckDevicePassword(c.text), c.accepted) << c.text;
    // Each refused text causes one message from each check, the one for the name first because it
    // is called first.
    ASSERT_EQ(notice.messages.size(), c.accepted ? 0u : 2u);
    if (!c.accepted) {
      EXPECT_EQ(notice.messages[0].text, kInvalidNetworkNameText);
      EXPECT_EQ(notice.messages[1].text, kInvalidDevicePasswordText);
      EXPECT_EQ(notice.messages[1].caption, "Invalid Entry");
    }
  }
}

TEST_F(DeviceListModelTest, AvDevicePasswordsTakeTheLongerAvFormBesideThe10Form) {
  struct Case {
    std::string text;
    bool accepted;
  };
  // The length decides which rule applies. Up to 24 characters the older form takes anything, even
  // a tab; from 25 on only printable ASCII is allowed. The same 25 letters are refused by
  // CheckDevicePassword in the test above.
  const std::vector<Case> cases = {
      {"abcd", true},                          // the 1.0 form, whatever the characters
      {"ab\tc", true},                         // (as the 1.0 rule has always taken it)
      {"abc", false},                          // short for either form
      {std::string(25, 'x'), true},            // longer: the AV form, 12 to 64 printable characters
      {std::string(64, '~'), true},            // code 126
      {std::string(65, 'x'), false},           // too long for either form
      {std::string(30, 'x') + "\x7F", false},  // DEL is not printable
      {std::string(30, 'x') + "\xE9", false},  // nor a Latin-1 letter in an AV password
  };
  for (const Case& c : cases) {
    notice.messages.clear();
    EXPECT_EQ(CheckAvDevicePassword(c.text), c.accepted) << c.text;
    // A text that fails both forms is still reported once, not once for each form.
    ASSERT_EQ(notice.messages.size(), c.accepted ? 0u : 1u);
    if (!c.accepted) {
      EXPECT_EQ(notice.messages[0].text, kInvalidDevicePasswordText);
    }
  }
}

}  // namespace
}  // namespace qs
