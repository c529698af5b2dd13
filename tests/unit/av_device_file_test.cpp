// The AV device entries and their own file beside the database: names unique across both kinds of
// entries, the JSON form read strictly and written atomically, and every way a file can be
// unusable.
#include "store/av_device_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/model/av_stations.h"
#include "store/device_database.h"
#include "store/device_entries.h"
#include "store/store_state.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

// The name is relative, so Write, Slurp and the filesystem calls act on the current directory,
// while the expected messages spell the path as scratch / kFile. The tests hold only if the
// fixture's scratch directory is also the working directory.
constexpr const char* kFile = "Quillstream Utility.av.json";

// Only the last octet varies, so AvMac(1) prints as 00:B0:52:00:10:01. The first octet is even and
// the address is not zero, which the decoder needs before it takes it as a device's address.
MacAddress AvMac(uint8_t last) {
  return {0x00, 0xB0, 0x52, 0x00, 0x10, last};
}

// The last octet is what tells entries apart: two entries with the same one share a MAC address,
// which the decoder refuses as a duplicate.
AvDeviceEntry Entry(const std::string& name, uint8_t last, int64_t lastSeen = 0) {
  AvDeviceEntry entry;
  entry.name = name;
  entry.mac = AvMac(last);
  entry.password = "ABCD-EFGH-IJKL-MNOP";
  entry.verified = true;
  entry.network = "Our net";
  entry.lastSeen = lastSeen;
  return entry;
}

// Binary mode keeps every byte, so two results can be compared for an untouched file. A file that
// cannot be opened gives an empty string, so its absence has to be tested separately.
std::string Slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AvDeviceFileTest : public test::Fixture {
 protected:
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next call loads it. An existing file is replaced.
  void Write(const std::string& text) { std::ofstream(kFile, std::ios::binary) << text; }
  // The text goes between the list brackets unchecked, so a case can pass several devices or
  // something that is no object, such as a good device followed by 7.
  std::string Device(const std::string& fields) {
    return R"({"schema": 2, "devices": [)" + fields + "]}";
  }
  // The address is the one part a case chooses and it is not checked here. The other fields are
  // valid, so a fault in a single such device must come from its address.
  static std::string Good(const std::string& mac) {
    return R"({"name": "Hall", "mac": ")" + mac +
           R"(", "password": "", "verified": false, "network": "", "lastSeen": 0})";
  }
};

TEST_F(AvDeviceFileTest, EntriesGoOutAsPrivateJsonAndComeBackWhole) {
  // The name holds one byte, E9, for the accented letter, as entries keep their texts in a
  // single-byte character set. The file must carry the two-byte UTF-8 form, and loading must turn
  // it back.
  AvEntries() = {Entry("Caf\xE9", 1, 1700000000), Entry("Garage", 2)};
  SaveDatabase();
  struct stat info {};
  ASSERT_EQ(::stat(kFile, &info), 0);
  // The mask drops the file type bits. The file holds device passwords, so group and others must
  // have no access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const nlohmann::json json = nlohmann::json::parse(Slurp(kFile));
  EXPECT_EQ(json["schema"], 2);
  EXPECT_EQ(json["devices"][0]["name"], "Caf\xC3\xA9");  // UTF-8 in the file
  EXPECT_EQ(json["devices"][0]["mac"], "00:B0:52:00:10:01");
  EXPECT_EQ(json["devices"][0]["lastSeen"], 1700000000);

  // A copy is needed because AvEntries() gives access to the live list, which the next line
  // empties.
  const std::vector<AvDeviceEntry> saved = AvEntries();
  AvEntries().clear();
  LoadDatabase();
  EXPECT_EQ(AvEntries(), saved);
  EXPECT_TRUE(notice.messages.empty());
}

TEST_F(AvDeviceFileTest, NoFileIsMadeUntilThereIsAnEntry) {
  LoadDatabase();
  SaveDatabase();
  EXPECT_FALSE(std::filesystem::exists(kFile));
  AvEntries() = {Entry("Hall", 1)};
  SaveDatabaseIfChanged();
  EXPECT_TRUE(std::filesystem::exists(kFile));
  // The last entry deleted: the file then says so.
  AvEntries().clear();
  // An empty list has to be written once a file exists; otherwise the deleted entry would return
  // with the next load.
  SaveDatabase();
  EXPECT_EQ(nlohmann::json::parse(Slurp(kFile))["devices"].size(), 0u);
}

TEST_F(AvDeviceFileTest, OnlyChangesWorthKeepingSaveBetweenCycles) {
  LoadDatabase();
  AvEntries() = {Entry("Hall", 1, 100)};
  SaveDatabase();
  const std::string before = Slurp(kFile);
  // A new seen time alone does not count as a change for SaveDatabaseIfChanged, so the file keeps
  // 100. The full SaveDatabase below does write the 200.
  AvEntries()[0].lastSeen = 200;
  SaveDatabaseIfChanged();
  EXPECT_EQ(Slurp(kFile), before);
  SaveDatabase();
  EXPECT_NE(Slurp(kFile).find("200"), std::string::npos);
  AvEntries()[0].name = "Attic";
  SaveDatabaseIfChanged();
  EXPECT_NE(Slurp(kFile).find("Attic"), std::string::npos);
}

TEST_F(AvDeviceFileTest, DecodingNamesTheFaultAndKeepsWhatCameBefore) {
  const std::string good = Good("00:B0:52:00:10:01");
  struct Case {
    std::string text;
    std::string fault;
    // Entries decoded before the fault stay in the outcome; decoding stops at the first fault.
    size_t kept;
  };
  // Devices are numbered from 1 in the fault, so a good device followed by 7 gives "device 2" with
  // one entry kept. Fields are checked in the order name, mac, password, verified, network,
  // lastSeen, which is why a case may leave out the fields behind its fault. The refused addresses
  // are one octet short, multicast (odd first octet) and all zero.
  const std::vector<Case> cases = {
      {"not json", "it is not a JSON object", 0},
      {"[1, 2]", "it is not a JSON object", 0},
      {R"({"devices": []})", "it has no \"schema\" number", 0},
      {R"({"schema": 1, "devices": []})", "its \"schema\" is not 2", 0},
      {R"({"schema": 2})", "it has no \"devices\" list", 0},
      {Device(good + ", 7"), "device 2: not a JSON object", 1},
      {Device(good + R"(, {"name": 3})"), "device 2: \"name\" is not a text", 1},
      {Device(Good("00:B0:52:00:10")), "device 1: \"mac\" is not a device's MAC address", 0},
      {Device(Good("01:00:5E:00:00:01")), "device 1: \"mac\" is not a device's MAC address", 0},
      {Device(Good("00:00:00:00:00:00")), "device 1: \"mac\" is not a device's MAC address", 0},
      {Device(good + ", " + good), "device 2: a second entry for 00:B0:52:00:10:01", 1},
      {Device(R"({"name": "\u0141ódź", "mac": "00:B0:52:00:10:01"})"),
       "device 1: \"name\" holds a character that cannot be stored", 0},
      {Device(R"({"name": "Hall", "mac": "00:B0:52:00:10:01", "password": "", "verified": 1})"),
       "device 1: \"verified\" is not true or false", 0},
      {Device(R"({"name": "Hall", "mac": "00:B0:52:00:10:01", "password": "", "verified": true,
                  "network": "", "lastSeen": 1.5})"),
       "device 1: \"lastSeen\" is not a whole number", 0},
  };
  for (const Case& c : cases) {
    const AvDecodeOutcome outcome = DecodeAvDevices(c.text);
    EXPECT_EQ(outcome.fault, c.fault) << c.text;
    EXPECT_EQ(outcome.entries.size(), c.kept) << c.text;
    // An older schema is an ordinary fault, so this stays 0 for schema 1 as well.
    EXPECT_EQ(outcome.newerSchema, 0) << c.text;
  }
}

TEST_F(AvDeviceFileTest, LongTextsAreCutAndManyEntriesRefused) {
  // Each text is longer than its limit of 31, 70 or 24 characters. Length is no fault: the entry
  // is kept with its texts cut.
  const std::string name(40, 'n'), password(80, 'p'), network(30, 'w');
  const AvDecodeOutcome cut = DecodeAvDevices(
      Device(R"({"name": ")" + name + R"(", "mac": "00:B0:52:00:10:01", "password": ")" + password +
             R"(", "verified": false, "network": ")" + network + R"(", "lastSeen": 0})"));
  ASSERT_EQ(cut.entries.size(), 1u) << cut.fault;
  EXPECT_EQ(cut.entries[0].name, name.substr(0, 31));
  EXPECT_EQ(cut.entries[0].password, password.substr(0, 70));
  EXPECT_EQ(cut.entries[0].network, network.substr(0, 24));

  std::vector<AvDeviceEntry> many;
  // The loop includes 256, so it makes 257 devices, one above the limit.
  for (int i = 0; i <= 256; ++i) {
    many.push_back(Entry("D" + std::to_string(i), 0));
    // The index is spread over two octets: 256 gives 01:00. With the last octet alone, device 256
    // would repeat the address of device 0 and the fault would be a duplicate.
    many.back().mac[4] = static_cast<uint8_t>(i >> 8);
    many.back().mac[5] = static_cast<uint8_t>(i);
  }
  const AvDecodeOutcome full = DecodeAvDevices(EncodeAvDevices(many));
  EXPECT_EQ(full.fault, "it holds more than 256 devices");
  EXPECT_EQ(full.entries.size(), 256u);
}

TEST_F(AvDeviceFileTest, ADamagedFileIsKeptAsBadAndSavedOverOnlyWhenSomethingChanges) {
  const std::string damaged = Device(Good("00:B0:52:00:10:01") + ", 7");
  Write(damaged);
  LoadDatabase();
  ASSERT_EQ(AvEntries().size(), 1u);
  ASSERT_EQ(notice.messages.size(), 1u);
  const std::string path = (scratch / kFile).string();
  EXPECT_EQ(notice.messages[0].text, "The AV device file \"" + path +
                                         "\" is damaged: device 2: not a JSON object.\nIt is "
                                         "kept as \"" +
                                         path + ".bad\"; 1 devices were read before the fault.");
  EXPECT_EQ(Slurp(std::string(kFile) + ".bad"), damaged);
  // Nothing has changed since loading, so even the full save leaves the damaged bytes in place.
  // The rename below is what lets a valid file replace them.
  SaveDatabase();
  EXPECT_EQ(Slurp(kFile), damaged);
  AvEntries()[0].name = "Attic";
  SaveDatabase();
  EXPECT_EQ(DecodeAvDevices(Slurp(kFile)).entries, AvEntries());
}

TEST_F(AvDeviceFileTest, AFileThatCannotBeUsedIsNeverSavedOver) {
  struct Case {
    std::string name;
    // Run inside the loop, after the previous case's file or folder has been removed.
    std::function<void()> make;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"newer", [this] { Write(R"({"schema": 3, "devices": "whatever comes"})"); },
       "\" was written by a newer version of the program (schema 3).\nNothing is saved over it "
       "in this run."},
      {"folder", [] { std::filesystem::create_directory(kFile); },
       "\" cannot be read: Is a directory.\nNothing is saved over it in this run."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(kFile);
    notice.messages.clear();
    c.make();
    const bool folder = std::filesystem::is_directory(kFile);
    const std::string before = folder ? "" : Slurp(kFile);
    // A leftover entry shows that a failed load empties the list instead of keeping what was in
    // memory.
    AvEntries() = {Entry("Stale", 9)};
    LoadDatabase();
    EXPECT_TRUE(AvEntries().empty());
    ASSERT_EQ(notice.messages.size(), 1u);
    EXPECT_EQ(notice.messages[0].text,
              "The AV device file \"" + (scratch / kFile).string() + c.says);
    // A new entry would normally cause a write. Here the save must leave the file or folder alone,
    // and no .bad copy is made.
    AvEntries() = {Entry("Hall", 1)};
    SaveDatabase();
    EXPECT_EQ(std::filesystem::is_directory(kFile), folder);
    if (!folder) {
      EXPECT_EQ(Slurp(kFile), before);
    }
    EXPECT_FALSE(std::filesystem::exists(std::string(kFile) + ".bad"));
  }
}

TEST_F(AvDeviceFileTest, AFailedWriteLeavesTheFileWhole) {
  AvEntries() = {Entry("Hall", 1)};
  SaveDatabase();
  const std::string before = Slurp(kFile);
  // The stub takes the place of the write call and reports failure each time. The valid file was
  // saved before it was set, so there is something to preserve.
  SetDatabaseWriter([](int, const void*, size_t) -> ssize_t { return -1; });
  AvEntries()[0].name = "Attic";
  SaveDatabase();
  EXPECT_EQ(Slurp(kFile), before);
  ASSERT_FALSE(notice.messages.empty());
  EXPECT_EQ(notice.messages.back().text, "The AV device file \"" + (scratch / kFile).string() +
                                             "\" could not be written; the file there is left "
                                             "as it was.");
}

TEST_F(AvDeviceFileTest, NamesAreUniqueAcrossBothKindsOfEntries) {
  const uint8_t oneMac[6] = {0x00, 0x50, 0xC2, 0x4A, 0x10, 0x02};
  ASSERT_EQ(AppendEntry(oneMac), 1);
  // This takes the name the next AV entry would get first: one entry exists, so the count plus one
  // is 2. With "Device 2" taken, the search from 1 finds "Device 1". The entry after that counts
  // two and gets "Device 3" directly.
  std::snprintf(Database().entries[0].name, sizeof Database().entries[0].name, "Device 2");
  // The count of both kinds plus one is taken by the 1.0 entry: the first free number from 1.
  AvDeviceEntry* first = AppendAvEntry(AvMac(1).data());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "Device 1");
  EXPECT_EQ(AppendAvEntry(AvMac(2).data())->name, "Device 3");
  EXPECT_EQ(AppendAvEntry(AvMac(2).data()), nullptr);

  // The rows run in order on the same entries. Refused renames must leave the names alone, an
  // empty name is answered like a taken one, and the last row succeeds with its 40 characters cut
  // to 31.
  const struct {
    MacAddress mac;
    std::string name;
    RenameOutcome outcome;
  } renames[] = {
      {AvMac(1), "Device 2", RenameOutcome::NameTaken},  // the 1.0 entry's
      {AvMac(1), "Device 3", RenameOutcome::NameTaken},  // the other AV entry's
      {AvMac(1), "", RenameOutcome::NameTaken},
      {AvMac(7), "Attic", RenameOutcome::NoEntry},
      {MacAt(oneMac), "Device 1", RenameOutcome::NameTaken},  // the 1.0 entry meets AV names
      {AvMac(1), std::string(40, 'x'), RenameOutcome::Renamed},
  };
  for (const auto& rename : renames)
    EXPECT_EQ(RenameDeviceEntry(rename.mac.data(), rename.name), rename.outcome) << rename.name;
  EXPECT_EQ(FindAvEntry(AvMac(1).data())->name, std::string(31, 'x'));
  EXPECT_TRUE(DeviceNameTaken(std::string(31, 'x')));
  EXPECT_TRUE(DeleteAvEntry(AvMac(1).data()));
  EXPECT_FALSE(DeleteAvEntry(AvMac(1).data()));
  EXPECT_EQ(AvEntries().size(), 1u);
}

TEST_F(AvDeviceFileTest, ListedStationsGetEntriesAndThePresentOnesASeenTime) {
  AvNetwork network;
  network.local.present = true;
  AvStation present, gone;
  present.mac = AvMac(1);
  present.present = true;
  gone.mac = AvMac(2);
  // The entry for the absent station exists beforehand with the time 50, which must survive. The
  // present station has no entry yet; being the second, it is named "Device 2".
  AvEntries() = {Entry("Gone", 2, 50)};
  network.stations = {present, gone};
  AvNetworks() = {network};
  NoteAvStations(1000);
  ASSERT_EQ(AvEntries().size(), 2u);
  EXPECT_EQ(FindAvEntry(AvMac(1).data())->lastSeen, 1000);
  EXPECT_EQ(FindAvEntry(AvMac(1).data())->name, "Device 2");
  EXPECT_EQ(FindAvEntry(AvMac(2).data())->lastSeen, 50);

  // A network whose local device is gone names nothing new.
  AvNetworks()[0].local.present = false;
  // The station is still marked present, so the absent local device is the sole reason that no
  // entry appears for it.
  AvNetworks()[0].stations[0].mac = AvMac(3);
  NoteAvStations(2000);
  EXPECT_EQ(FindAvEntry(AvMac(3).data()), nullptr);
}

}  // namespace
}  // namespace qs
