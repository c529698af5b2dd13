// quillstream-cli as a user runs it: the built program against the simulated network, each test
// in its own data folder and with its own single-instance lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/startup.h"
#include "platform/instance_lock.h"
#include "store/device_database.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/scrape.h"

namespace qs {
namespace {

namespace fs = std::filesystem;

using test::Outcome;
using test::Slurp;

// Two remote devices: one whose password the tests know, one they never learn.
constexpr const char* kTwoDevices = R"({"adapters": [{"name": "sim0",
  "mac": "02:51:4D:00:00:01", "local": {"mac": "00:50:C2:4A:10:01",
  "password": "WXYZ-2345-6789-ABCD"}}],
  "remotes": [{"mac": "00:50:C2:4A:10:02", "password": "ABCD-EFGH-IJKL-MNOP", "rate": 13.6},
              {"mac": "00:50:C2:4A:10:03", "password": "QRST-UVWX-YZAB-CDEF", "rate": 11.3}]})";

// Test bed for the built program. Sim, Cli and Start come from CliFixture and run it; the helpers
// here look at what it left on disk. The database is decoded and built from raw byte offsets
// rather than with the program's own reader, so a change to the file layout shows up as a failing
// test. Layout used: a table area up to byte 93128, a 4-byte entry count, entries of 168 bytes
// from 93132, then 48 bytes of tail.
class CliTest : public test::CliFixture {
 protected:
  CliTest() : CliFixture("quillstream-cli-test-") {}

  void SetUp() override {
    CliFixture::SetUp();
    monitorOut_ = root_ / "monitor.out";
    monitorErr_ = root_ / "monitor.err";
  }

  // The file name contains a space, so it must be quoted wherever it is put into a shell command.
  fs::path DatabasePath() const { return data_ / "Quillstream Utility.data"; }

  // The stored entries: name, password and network of each.
  struct StoredEntry {
    // The MAC address is kept as upper-case text with colons, the form the program prints, so
    // tests can compare it directly with their literals.
    std::string name, mac, password, network;
  };
  // Reads the database anew on each call, so it shows the file as the last run left it. A missing
  // or short file gives an empty list, which a test cannot tell from a database with no entries.
  std::vector<StoredEntry> StoredEntries() const {
    const std::string bytes = Slurp(DatabasePath());
    std::vector<StoredEntry> entries;
    // 93132 is the end of the entry count, so anything shorter has no count to read.
    if (bytes.size() < 93132) return entries;
    int32_t count = 0;
    std::memcpy(&count, bytes.data() + 93128, 4);
    // The second condition stops at the last entry that lies completely in the file, so a count
    // larger than the data cannot lead to a read past the end. For entry 0 the file must hold at
    // least 93132 + 168 = 93300 bytes.
    for (int i = 0; i < count && 93132 + 168 * (i + 1) <= static_cast<int>(bytes.size()); ++i) {
      const char* e = bytes.data() + 93132 + 168 * i;
      // Six pairs of digits and five colons make 17 characters, plus the terminating zero.
      char mac[18];
      const auto* m = reinterpret_cast<const uint8_t*>(e + 36);
      std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4],
                    m[5]);
      // Text fields have a fixed width and need not end in a zero, so strnlen bounds each by its
      // width: name 36 bytes at 0, password 38 at 42, network 56 at 104. The six MAC bytes lie
      // between name and password, at 36.
      entries.push_back({std::string(e, strnlen(e, 36)), mac,
                         std::string(e + 42, strnlen(e + 42, 38)),
                         std::string(e + 104, strnlen(e + 104, 56))});
    }
    return entries;
  }
  // Finds one entry by its MAC address, written in upper case; null when the database has none.
  // The result points into a static list that the next call replaces, so use it at once and never
  // keep it across another call. Tests assert that it is not null before they read a field.
  const StoredEntry* Stored(const std::string& mac) const {
    // Static so that the returned pointer outlives the call.
    static std::vector<StoredEntry> entries;
    entries = StoredEntries();
    for (const StoredEntry& entry : entries)
      if (entry.mac == mac) return &entry;
    return nullptr;
  }

  // A database of 32 entries, none of them a simulated device.
  void WriteFullDatabase() const {
    // Zero-filled, so unset fields such as passwords and networks read as empty text.
    std::vector<uint8_t> file(DatabaseFileSize(32), 0);
    const int32_t header[2] = {306, 0};
    std::memcpy(file.data(), header, 8);
    // Eight tables of 11640 bytes follow the 8-byte header: 8 + 8 * 11640 = 93128, which is just
    // where the entry count goes. Each table gets the name "HomePlug" at its byte 6.
    for (int t = 0; t < 8; ++t) std::memcpy(file.data() + 8 + 11640 * t + 6, "HomePlug", 8);
    const int32_t count = 32;
    std::memcpy(file.data() + 93128, &count, 4);
    for (int i = 0; i < 32; ++i) {
      uint8_t* entry = file.data() + 93132 + 168 * i;
      std::snprintf(reinterpret_cast<char*>(entry), 36, "Old %d", i);
      // The addresses start with 00:11:22, while the simulated devices start with 00:50:C2, so no
      // scan can match one of these entries. The last byte, 0 to 31, keeps them distinct.
      const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, static_cast<uint8_t>(i)};
      std::memcpy(entry + 36, mac, 6);
    }
    // Twelve 4-byte numbers make the 48 bytes behind the last entry; the whole file is 93132 + 32
    // * 168 + 48 = 98556 bytes.
    const int32_t tail[12] = {0, 1, 2, 3, 4, -2, -2, -2, -2, -2, 1, 1};
    std::memcpy(file.data() + 93132 + 168 * 32, tail, sizeof tail);
    // The program has not run yet when a test calls this, so the data folder may still be absent.
    fs::create_directories(data_);
    std::ofstream(DatabasePath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }

  // Waits until `path` holds `text` behind offset `from`, at most a minute; true when it does.
  static bool WaitFor(const fs::path& path, const std::string& text, size_t from = 0) {
    // The steady clock is used so that a change of the system time cannot shorten or stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The file is read whole each time because another process is still appending to it. A file
    // not yet there or shorter than `from` simply counts as "not found", and the wait goes on.
    while (Slurp(path).find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Starts `monitor` with `args` on the two-device network, printing JSON to monitorOut_ and
  // messages to monitorErr_, and waits for its first cycle.
  test::Process StartMonitor(const std::vector<std::string>& args) {
    // The JSON form ends each cycle with one line feed, which is what the wait below and the cycle
    // counts of the callers depend on.
    std::vector<std::string> all = {"--json", "monitor"};
    all.insert(all.end(), args.begin(), args.end());
    all = OnSimulator(all, kTwoDevices);
    // An empty file as standard input gives the monitor an immediate end of input instead of the
    // test runner's terminal.
    std::ofstream(root_ / "stdin").close();
    test::Process monitor = Start(all, {root_ / "stdin", monitorOut_, monitorErr_});
    // A timeout is recorded as a failure, but the process is still returned so that the caller can
    // stop it.
    EXPECT_TRUE(WaitFor(monitorOut_, "\n")) << Slurp(monitorErr_);
    return monitor;
  }

  fs::path monitorOut_, monitorErr_;  // StartMonitor's standard output and error
};

// The default simulated network has one local device, ending in :01, and five remotes, ending in
// :02 to :06. A first scan must number them "Device 1" to "Device 5" and give each an entry in the
// database.
TEST_F(CliTest, ScanListsTheSimulatedDevicesByName) {
  const Outcome run = Sim({"scan"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("Local Device(s) on your computer:\n  USB  00:50:C2:4A:10:01\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("Connected on USB. (00:50:C2:4A:10:01)\nNetwork Type: Public\n"
                         "5 Powerline Devices detected:\n"
                         "Device Name  MAC Address        Rate (Mbps)  Quality  Password\n"),
            std::string::npos)
      << run.out;
  // Device n has the address ending in n + 1, since :01 is the local device: "Device 1" stands
  // beside 00:50:C2:4A:10:02. The five spaces fill the eight-letter name up to the width of the
  // "Device Name" heading plus the gap.
  for (int n = 1; n <= 5; ++n) {
    const std::string row =
        "Device " + std::to_string(n) + "     00:50:C2:4A:10:0" + std::to_string(n + 1);
    EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
  }
  EXPECT_TRUE(fs::exists(DatabasePath()));
  EXPECT_EQ(StoredEntries().size(), 5u);
  // The database holds passwords and network names, so only its owner may read or write it (0600).
  EXPECT_EQ(fs::status(DatabasePath()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(CliTest, AFullDatabaseListsNewDevicesUnderTheirVendorName) {
  // 32 entries of other devices, so the simulated ones get no entry, and a vendor list.
  WriteFullDatabase();
  // One line per vendor, prefix and name separated by a tab. The underscore in "Test_Vendor" comes
  // out as a space in the list. The second vendor checks that the prefix decides which name is
  // used.
  std::ofstream(data_ / "OUIList.txt") << "0050C2\tTest_Vendor\n0050C3\tOther\n";

  const Outcome run = Sim({"scan"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The address is left open at its last digit; what matters is the vendor name with its running
  // number.
  for (int n = 1; n <= 5; ++n)
    EXPECT_NE(run.out.find("Test Vendor Device " + std::to_string(n) + "  00:50:C2:4A:10:0"),
              std::string::npos)
        << run.out;
  EXPECT_NE(run.out.find("- not entered -"), std::string::npos);
  EXPECT_NE(run.err.find("device list is full"), std::string::npos) << run.err;
  // The scan found five devices, yet the count stays at 32: old entries are not pushed out to make
  // room.
  EXPECT_EQ(StoredEntries().size(), 32u);

  // The password is the right one for this device, but there is no entry to record it in, so the
  // command has to fail and say why.
  const Outcome verify = Sim({"verify", "00:50:C2:4A:10:02"}, "ABCD-EFGH-IJKL-MNOP\n");
  EXPECT_EQ(verify.code, 1);
  EXPECT_NE(verify.err.find("00:50:C2:4A:10:02 has no entry in the database, which is full"),
            std::string::npos)
      << verify.err;
}

// Rename works on the saved database alone, so it is run without --simulate; the scans before and
// after it show that the name is kept in the file and matched to the device again by its address.
TEST_F(CliTest, ARenameSurvivesTheNextRun) {
  ASSERT_EQ(Sim({"scan"}).code, 0);
  // The address is typed in lower case here and must come back in upper case, as it is written
  // everywhere else.
  const Outcome rename =
      Cli({"--data-dir", data_.string(), "rename", "00:50:c2:4a:10:04", "Living room"});
  ASSERT_EQ(rename.code, 0) << rename.err;
  EXPECT_EQ(rename.out, "00:50:C2:4A:10:04  renamed  Living room\n");
  // "Device 1" already belongs to the device ending in :02, and two devices may not share a name.
  const Outcome taken =
      Cli({"--data-dir", data_.string(), "rename", "00:50:C2:4A:10:05", "Device 1"});
  EXPECT_EQ(taken.code, 2);
  EXPECT_NE(taken.err.find("Attention!: Please enter another name."), std::string::npos);

  const Outcome again = Sim({"scan"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("Living room  00:50:C2:4A:10:04"), std::string::npos) << again.out;
  // The refused rename must have left the old name: "Device 4" is the one ending in :05.
  EXPECT_NE(again.out.find("Device 4     00:50:C2:4A:10:05"), std::string::npos) << again.out;
  // A long name is stored cut, and the line says so.
  const Outcome cut = Cli({"--data-dir", data_.string(), "rename", "00:50:C2:4A:10:06",
                           "A very long name that is longer than thirty-one"});
  // Of the 36 bytes of the name field 31 characters are used; "A very long name that is longer" is
  // exactly 31 long. The line shows the name as stored, not as typed.
  EXPECT_EQ(cut.out, "00:50:C2:4A:10:06  renamed  A very long name that is longer\n");
}

// Before any device has an entry the database holds nothing else, but the network name is kept
// all the same, in a file without entries that the next run reads without complaint.
TEST_F(CliTest, APrivateNameSetBeforeAnyDeviceIsNamedSurvivesTheNextRun) {
  // An adapter with its local device but no remotes, so no entry is ever made.
  const std::string alone = R"({"remotes": []})";
  const Outcome set = Sim({"set-network"}, "Our home net\n", alone);
  ASSERT_EQ(set.code, 0) << set.err;
  // No entries leave the fixed parts only: 93132 bytes up to the end of the count and 48 bytes of
  // tail.
  EXPECT_EQ(fs::file_size(DatabasePath()), 93180u);

  const Outcome again = Sim({"scan"}, "", alone);
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("Network Type: Private"), std::string::npos) << again.out;
  // Any message about the database would mean that the file without entries was taken for a
  // damaged one.
  EXPECT_EQ(again.err.find("database"), std::string::npos) << again.err;
}

// Of the two devices only the first gets its password, by verify, before the whole network is
// moved. The test follows that difference through the exit code, the result lines, the progress
// messages and the stored networks.
TEST_F(CliTest, SetAllDevicesMovesTheDevicesWhosePasswordIsKnown) {
  // The scan creates the entries in which verify then records the password.
  ASSERT_EQ(Sim({"scan"}, "", kTwoDevices).code, 0);
  const fs::path capture = root_ / "verify.pcap";
  const Outcome verify = Sim({"--capture", capture.string(), "verify", "00:50:C2:4A:10:02"},
                             "ABCD-EFGH-IJKL-MNOP\n", kTwoDevices);
  ASSERT_EQ(verify.code, 0) << verify.err;
  EXPECT_NE(verify.err.find("Success: Password Verified as correct."), std::string::npos);
  // The password itself is not echoed: asterisks stand in its place on standard output.
  EXPECT_EQ(verify.out, "00:50:C2:4A:10:02  verified  *******************\n");

  const Outcome set = Sim({"set-network", "--all"}, "Our own net\n", kTwoDevices);
  EXPECT_EQ(set.code, 1) << set.err;  // one device could not be moved
  EXPECT_NE(set.out.find("00:50:C2:4A:10:02  joined the network  Device 1"), std::string::npos)
      << set.out;
  EXPECT_NE(set.out.find("00:50:C2:4A:10:03  did not join the network (no password entered)  "
                         "Device 2"),
            std::string::npos)
      << set.out;
  EXPECT_NE(set.err.find("Attention!: Some Devices could not be added to your network."),
            std::string::npos);
  // Each device is named on standard error as the operation reaches it.
  const size_t first = set.err.find("Setting device 1 of 2: Device 1 (00:50:C2:4A:10:02)\n");
  EXPECT_NE(first, std::string::npos) << set.err;
  const size_t second = set.err.find("Setting device 2 of 2: Device 2 (00:50:C2:4A:10:03)\n");
  EXPECT_NE(second, std::string::npos) << set.err;
  // Both positions are checked against npos first, so this comparison really concerns their order.
  EXPECT_GT(second, first);
  EXPECT_EQ(set.out.find("Our own net"), std::string::npos);  // the name is a secret
  ASSERT_NE(Stored("00:50:C2:4A:10:02"), nullptr);
  EXPECT_EQ(Stored("00:50:C2:4A:10:02")->network, "Our own net");
  // A device that was not moved keeps its old network in the database, so the list goes on telling
  // where it really is.
  EXPECT_EQ(Stored("00:50:C2:4A:10:03")->network, "HomePlug");

  // One device stayed behind, but the local device moved, and it is the local device's network
  // that the scan reports.
  const Outcome scan = Sim({"scan"}, "", kTwoDevices);
  EXPECT_NE(scan.out.find("Network Type: Private"), std::string::npos) << scan.out;
}

// Ctrl-C during set-network --all: the device in hand is finished, no other is started, the
// local device still follows, the database is saved, and the CLI lists what was done and what was
// not before it ends with 130, as a shell reports a program Ctrl-C ended.
TEST_F(CliTest, SetAllDevicesStoppedByCtrlCFinishesTheDeviceInHand) {
  // Uses the default network with five remotes, so that there are devices left to skip when the
  // signal arrives.
  ASSERT_EQ(Sim({"scan"}).code, 0);
  const char* known[][2] = {{"00:50:C2:4A:10:02", "ABCD-EFGH-IJKL-MNOP"},
                            {"00:50:C2:4A:10:03", "QRST-UVWX-YZAB-CDEF"},
                            {"00:50:C2:4A:10:04", "GHJK-LMNP-QRST-UVWX"},
                            {"00:50:C2:4A:10:05", "2345-6789-ABCD-EFGH"},
                            {"00:50:C2:4A:10:06", "MNOP-QRST-2345-6789"}};
  // Every password has to be known beforehand; otherwise a device could be reported as not joined
  // for lack of one, and the split between finished and unreached devices would be blurred.
  for (const auto& [mac, password] : known)
    ASSERT_EQ(Sim({"verify", mac}, std::string(password) + "\n").code, 0) << mac;

  const fs::path in = root_ / "stdin", out = root_ / "set.out", err = root_ / "set.err";
  std::ofstream(in) << "Our own net\n";
  test::Process set = Start(OnSimulator({"set-network", "--all"}), {in, out, err});
  // Waiting for the second device's progress line makes sure the signal lands in the middle of the
  // work: one device is finished and at least one more is in hand.
  ASSERT_TRUE(WaitFor(err, "Setting device 2 of 5: ")) << Slurp(err);
  EXPECT_EQ(set.Stop(SIGINT), 130) << Slurp(err);
  // Read only after Stop has returned the exit code, when the program can write no more. The text
  // is kept in a variable because the regex match below refers into it.
  const std::string listed = Slurp(out), told = Slurp(err);

  std::smatch stop;
  ASSERT_TRUE(std::regex_search(told, stop,
                                std::regex("quillstream-cli: interrupted: stopped after device "
                                           "([0-9]) of 5; the devices not reached were left as "
                                           "they were, and the database was saved.\n")))
      << told;
  // How far the program came depends on timing, so the number is taken from its own message and
  // the remaining checks are made against that.
  const int reached = std::stoi(stop[1]);
  // The signal was sent after device 2 had been announced, so the program cannot have stopped
  // earlier.
  EXPECT_GE(reached, 2);
  // Had all five been reached, there would be no skipped device to check, and the test would prove
  // nothing.
  ASSERT_LT(reached, 5) << "the operation ended before Ctrl-C came";
  // No device past the one in hand was started.
  EXPECT_EQ(told.find("Setting device " + std::to_string(reached + 1) + " of 5"), std::string::npos)
      << told;
  EXPECT_NE(told.find("Attention!: Some Devices could not be added to your network."),
            std::string::npos)
      << told;
  for (int i = 0; i < 5; ++i) {
    const std::string mac = known[i][0];
    // The list index starts at 0 and the device number at 1. With reached = 2, indexes 0 and 1
    // (addresses :02 and :03) must have joined, and 2 to 4 must be untouched, both in the printed
    // list and in the database.
    const bool done = i < reached;
    SCOPED_TRACE(mac);
    EXPECT_NE(listed.find(mac + (done ? "  joined the network  Device "
                                      : "  not reached: stopped before it, left as it was  "
                                        "Device ")),
              std::string::npos)
        << listed;
    ASSERT_NE(Stored(mac), nullptr);
    EXPECT_EQ(Stored(mac)->network, done ? "Our own net" : "HomePlug");
  }
  // The local device follows (SavedBeforeToldTest shows it on the simulated network); the
  // selected network is the new one.
  const Outcome scan = Sim({"--json", "scan"});
  ASSERT_EQ(scan.code, 0) << scan.err;
  EXPECT_EQ(nlohmann::json::parse(scan.out)["privateNetwork"], true) << scan.out;
}

// A wrong password is kept, marked by "Not " in front of it. Having it on record also changes
// deletion, which must then ask first; the rest of the test goes through each way that question
// can be answered.
TEST_F(CliTest, AWrongPasswordIsRecordedWithNot) {
  ASSERT_EQ(Sim({"scan"}, "", kTwoDevices).code, 0);
  // Typed in upper case with its dashes, so no other spelling is tried.
  const Outcome verify = Sim({"verify", "00:50:C2:4A:10:03"}, "WRNG-WRNG-WRNG-WRNG\n", kTwoDevices);
  EXPECT_EQ(verify.code, 1);
  EXPECT_EQ(verify.out, "00:50:C2:4A:10:03  wrong password  Not *******************\n");
  EXPECT_NE(verify.err.find("Attention!: The Device Password Entered is Invalid.\n"
                            "Please check it and try again."),
            std::string::npos)
      << verify.err;
  ASSERT_NE(Stored("00:50:C2:4A:10:03"), nullptr);
  // The file holds the text as typed behind the "Not ", while standard output shows only asterisks
  // behind it.
  EXPECT_EQ(Stored("00:50:C2:4A:10:03")->password, "Not WRNG-WRNG-WRNG-WRNG");

  // A password was entered, so deleting asks first; without an answer nothing goes, and the CLI
  // says which question it answered with the safe answer, and why. setsid: no terminal to ask on.
  const std::string question =
      "\"Attention!: A Password for this device has been entered.  Are you sure you want to "
      "delete it?\"";
  // setsid starts the program in a session without a controlling terminal, so it cannot reach the
  // one the tests were started from; --wait passes its exit code on.
  const Outcome refused = test::RunCollecting({"setsid", "--wait", program_.string(), "--data-dir",
                                               data_.string(), "delete", "00:50:C2:4A:10:03"},
                                              "", TestEnvironment());
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("quillstream-cli: answered No to " + question +
                             " (no terminal to ask on; --yes answers Yes)\n"),
            std::string::npos)
      << refused.err;
  // The same answer as before, but by request; the reason in brackets must say --no instead of the
  // missing terminal.
  const Outcome no = Cli({"--data-dir", data_.string(), "--no", "delete", "00:50:C2:4A:10:03"});
  EXPECT_EQ(no.code, 1);
  EXPECT_NE(no.err.find("quillstream-cli: answered No to " + question + " (--no)\n"),
            std::string::npos)
      << no.err;
  // Two refusals later the entry must still be there; only the --yes run below may remove it.
  EXPECT_NE(Stored("00:50:C2:4A:10:03"), nullptr);
  const Outcome removed =
      Cli({"--data-dir", data_.string(), "--yes", "delete", "00:50:C2:4A:10:03"});
  EXPECT_EQ(removed.code, 0) << removed.err;
  EXPECT_NE(removed.err.find("quillstream-cli: answered Yes to " + question + " (--yes)\n"),
            std::string::npos)
      << removed.err;
  EXPECT_EQ(removed.out, "00:50:C2:4A:10:03  deleted  Device 2\n");
  EXPECT_EQ(Stored("00:50:C2:4A:10:03"), nullptr);
  EXPECT_NE(Stored("00:50:C2:4A:10:02"), nullptr);
  // The last device cannot go: a database without devices is never written.
  const Outcome last = Cli({"--data-dir", data_.string(), "delete", "00:50:C2:4A:10:02"});
  EXPECT_EQ(last.code, 1);
  EXPECT_NE(last.err.find("Attention!: This is the only device in the list, and a list without "
                          "devices is never saved, so it cannot be deleted."),
            std::string::npos)
      << last.err;
  EXPECT_NE(Stored("00:50:C2:4A:10:02"), nullptr);
}

// Reads the frames of a pcap file (Ethernet, microsecond records).
std::vector<std::vector<uint8_t>> PcapFrames(const fs::path& path) {
  // Reads the whole file at once; a file without complete records gives an empty list.
  const std::string bytes = Slurp(path);
  std::vector<std::vector<uint8_t>> frames;
  // The file header of a pcap file is 24 bytes long; the records start behind it.
  size_t at = 24;
  // Each record has a 16-byte header, with the number of captured bytes at its offset 8. Fewer
  // than 16 bytes left means there is no further record.
  while (at + 16 <= bytes.size()) {
    uint32_t captured = 0;
    // Copied as it stands, so the file must have been written in the byte order of the machine
    // that runs the test.
    std::memcpy(&captured, bytes.data() + at + 8, 4);
    at += 16;
    // A record cut off at the end of the file is dropped rather than read past the end.
    if (at + captured > bytes.size()) break;
    frames.emplace_back(bytes.begin() + at, bytes.begin() + at + captured);
    at += captured;
  }
  return frames;
}

// Runs the same network change twice, once with a plain capture and once with --capture-keys, and
// compares what stands where the keys belong. The plain file must show only the filler 0xAA there;
// the other must show something else at least once, or the option would have no effect.
TEST_F(CliTest, CaptureFilesAreHomePlugFramesWithoutKeys) {
  const fs::path plain = root_ / "plain.pcap", keyed = root_ / "keyed.pcap";
  ASSERT_EQ(Sim({"scan"}, "", kTwoDevices).code, 0);
  ASSERT_EQ(Sim({"--capture", plain.string(), "set-network"}, "Quiet street\n", kTwoDevices).code,
            0);
  ASSERT_EQ(Sim({"--capture", keyed.string(), "--capture-keys", "set-network"}, "Quiet street\n",
                kTwoDevices)
                .code,
            0);
  // Key installations (type 4) carry the key in data bytes 1 to 8; parameter blocks (type 25)
  // in block bytes 6 to 13 and 15 to 22.
  auto keyBytes = [](const std::vector<uint8_t>& f) {
    // Stays empty for frames that carry no key, which is how both loops below recognise them.
    std::vector<uint8_t> key;
    // Bytes 12 and 13 are the Ethernet type 0x887B and byte 15 is the entry type. The entry's data
    // starts at byte 17, so data bytes 1 to 8 are frame bytes 18 to 25; more than 25 bytes
    // guarantees that they exist.
    if (f.size() > 25 && f[12] == 0x88 && f[13] == 0x7B && f[15] == 0x04)
      key.assign(f.begin() + 18, f.begin() + 26);
    if (f.size() >= 68 && f[12] == 0x88 && f[13] == 0x7B && f[15] == 0x19) {
      // The block starts at frame byte 18: its bytes 6 to 13 are frame bytes 24 to 31, and its
      // bytes 15 to 22 are frame bytes 33 to 40. Byte 32 between the two keys is left out, so 16
      // bytes are returned.
      key.assign(f.begin() + 24, f.begin() + 32);
      key.insert(key.end(), f.begin() + 33, f.begin() + 41);
    }
    return key;
  };
  int blanked = 0, kept = 0;
  for (const auto& frame : PcapFrames(plain)) {
    const auto key = keyBytes(frame);
    if (key.empty()) continue;
    ++blanked;
    // The comparison value takes its length from the key found, 8 bytes for an installation and 16
    // for a parameter block.
    EXPECT_EQ(key, std::vector<uint8_t>(key.size(), 0xAA));
  }
  for (const auto& frame : PcapFrames(keyed)) {
    const auto key = keyBytes(frame);
    if (!key.empty() && key != std::vector<uint8_t>(key.size(), 0xAA)) ++kept;
  }
  // Without these two counts the test would pass on captures that hold no key frames at all.
  EXPECT_GT(blanked, 0);
  EXPECT_GT(kept, 0);

  // The checks above have already run by now; only the cross-check with an independent decoder is
  // skipped where tshark is missing.
  if (std::system("command -v tshark >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tshark is not installed; the pcap layout was checked by hand only";
  const fs::path decoded = root_ / "decoded.txt";
  // The display filter keeps only frames tshark recognises as HomePlug and prints one line for
  // each. The scratch paths are in single quotes for the shell.
  const std::string command =
      "tshark -r '" + plain.string() +
      "' -Y 'homeplug || homeplug-av' -T fields -e homeplug.mctrl.ne -e homeplug.mehdr.metype "
      "-e homeplug.snk.nek > '" +
      decoded.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = Slurp(decoded);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // A frame that tshark does not recognise gives no line, so equal counts mean that none was left
  // out.
  EXPECT_EQ(lines, PcapFrames(plain).size()) << "every frame decodes as HomePlug";
  // The key installation decodes as one, with the filler where its key was.
  EXPECT_NE(text.find("\t0x04,0x1f\taaaaaaaaaaaaaaaa\n"), std::string::npos) << text;
}

// Each wrong command line must end with its own exit code and message, and the database made by
// the first scan must stay the same byte for byte. Mistakes in what was typed give 2; a
// well-formed request for a device that is not there gives 1.
TEST_F(CliTest, BadInputGetsAClearMessageAndLosesNoFile) {
  ASSERT_EQ(Sim({"scan"}).code, 0);
  const std::string before = Slurp(DatabasePath());
  ASSERT_FALSE(before.empty());

  struct Case {
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string message;
  };
  const fs::path aFile = root_ / "plain-file";
  std::ofstream(aFile) << "x";
  // The names probe both ends of the permitted length, 4 to 24 characters: "abc" has 3 and the
  // other has 30. Empty input stands for a user who enters nothing. The capture case names a
  // folder that does not exist, so the system's own reason must appear after the path.
  const std::vector<Case> cases = {
      {{"frobnicate"}, "", 2, "unknown command: frobnicate"},
      {{"scan", "--everything"}, "", 2, "unexpected argument: --everything"},
      {{"set-network"},
       "abc\n",
       2,
       "Invalid Entry: The Network Name Entered is Invalid.\nPlease Enter a Network Name between "
       "4 and 24 characters"},
      {{"set-network"}, std::string(30, 'n') + "\n", 2, "Invalid Entry: The Network Name"},
      {{"set-network"}, "Caf\xE9 du coin\n", 2, "Invalid Entry: The Network Name"},
      {{"set-network"}, "", 2, "no network name was given"},
      {{"verify", "00:50:C2:4A:10"}, "ABCD-EFGH-IJKL-MNOP\n", 2, "is not a MAC address"},
      {{"verify", "00:50:C2:4A:10:02"},
       "abc\n",
       2,
       "Invalid Entry: The Device Password Entered is Invalid."},
      {{"rename", "00-50-C2-4A-10-02", "Hall"}, "", 2, "is not a MAC address"},
      {{"rename", "00:50:C2:4A:10:02", ""}, "", 2, "Attention!: Please enter another name."},
      {{"delete", "00:50:C2:4A:10:99"}, "", 1, "no device with the MAC address"},
      {{"add", "Shed"}, "RGQX-LTHF-QPHR-NIDX\n", 2, "Attention!: Please enter a Password."},
      {{"monitor", "--cycles", "-1"}, "", 2, "--cycles: Value -1 not in range 0 to 2147483647"},
      {{"--capture", (root_ / "missing" / "c.pcap").string(), "scan"},
       "",
       2,
       "quillstream-cli: --capture: " + (root_ / "missing" / "c.pcap").string() +
           ": No such file or directory"},
  };
  for (const Case& c : cases) {
    const Outcome run = Sim(c.args, c.input);
    EXPECT_EQ(run.code, c.code) << c.args[0] << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[0] << "\n" << run.err;
    // Checked after every case, so a failure names the command that touched the file.
    EXPECT_EQ(Slurp(DatabasePath()), before) << c.args[0];
  }

  // A folder cannot be created below a regular file, not even by root, so this works for whichever
  // user runs the tests.
  const Outcome notAFolder = Cli({"--simulate", "--data-dir", (aFile / "sub").string(), "scan"});
  EXPECT_EQ(notAFolder.code, 2);
  EXPECT_NE(notAFolder.err.find("cannot create the data folder"), std::string::npos);
  // A folder nobody can write in: /proc refuses new files even to root.
  const std::string locked = geteuid() == 0 ? "/proc" : "/";
  const Outcome readOnly = Cli({"--simulate", "--data-dir", locked, "scan"});
  EXPECT_EQ(readOnly.code, 2);
  EXPECT_NE(readOnly.err.find("cannot write in the data folder " + locked), std::string::npos)
      << readOnly.err;
  EXPECT_EQ(Slurp(DatabasePath()), before);
}

// After a run under sudo the database belongs to root (0600); the user's next run cannot read
// it. It is named with the reason and never replaced, although the user may write the folder.
TEST_F(CliTest, ADatabaseTheUserCannotReadIsNeverReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "SKIPPED: running as another user (uid 65534) needs root";
  if (!test::OnPath("setpriv")) GTEST_SKIP() << "SKIPPED: setpriv is not installed";
  ASSERT_EQ(Sim({"scan"}).code, 0);
  const std::string before = Slurp(DatabasePath());
  ASSERT_FALSE(before.empty());
  // The folders are the other user's, reached through the private scratch folder.
  fs::permissions(root_, fs::perms::others_exec, fs::perm_options::add);
  // Only the folders change hands. The database and the lock file in them stay root's, which is
  // the state a run under sudo leaves behind.
  for (const fs::path& folder : {data_, runtime_})
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  // Root's lock file is refused by its owner, naming it; once it is gone the user makes their own.
  const fs::path lock = data_ / "quillstream.lock";
  // The lock is taken before the database is opened, so this first run fails on the lock file and
  // does not get as far as the database.
  const Outcome refused = SimAsNobody({"scan"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("cannot take the single-instance lock: " + lock.string() +
                             " belongs to another user (uid 0)."),
            std::string::npos)
      << refused.err;
  fs::remove(lock);

  const Outcome run = SimAsNobody({"scan"});
  // The scan itself succeeds: an unreadable database is reported but does not stop the user from
  // seeing the devices.
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("Problem Occurred: The database file \"" + DatabasePath().string() +
                         "\" cannot be read: Permission denied.\nNothing is saved over it in "
                         "this run."),
            std::string::npos)
      << run.err;
  // Compared inside EXPECT_TRUE so that a failure does not print two files of some 94,000 bytes
  // each.
  EXPECT_TRUE(Slurp(DatabasePath()) == before) << "the database was replaced";
  size_t files = 0;
  // Counts every file whose name begins like the database's, so a backup or a half-written
  // replacement beside it would be noticed too.
  for (const auto& entry : fs::directory_iterator(data_))
    if (entry.path().filename().string().starts_with("Quillstream Utility.data")) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(CliTest, NoLocalDeviceExitsWithThree) {
  // The adapter is there but has no "local" entry, as if no powerline device were plugged into it.
  // Code 3 sets this apart from wrong usage (2) and other failures (1).
  const std::string noLocal = R"({"adapters": [{"name": "sim0", "mac": "02:51:4D:00:00:01"}]})";
  const Outcome run = Sim({"scan"}, "", noLocal);
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.err.find("HomePlug Adapter NOT DETECTED: The HomePlug Adapter was not detected.\n"
                         "Please check your computer cables."),
            std::string::npos)
      << run.err;
  const Outcome doctor = Sim({"doctor"}, "", noLocal);
  EXPECT_EQ(doctor.code, 3);
  EXPECT_NE(doctor.out.find("sim0: no local device answered"), std::string::npos) << doctor.out;
}

// A mistake is named for what it is: a mistyped command after a bare --simulate, an interface
// that is not there or not Ethernet (no frame sent, the usable interfaces listed), and doctor
// names the next step when no interface could be opened.
TEST_F(CliTest, MistakesAreNamedForWhatTheyAre) {
  // These runs name their own data folder and mostly real interfaces, so they go through Cli
  // without the simulated network.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string data = data_.string();
  const Case cases[] = {
      {{"--data-dir", data, "--simulate", "scna"}, "quillstream-cli: unknown command: scna\n"},
      {{"--data-dir", data, "--interface", "nosuch0", "scan"},
       "quillstream-cli: --interface nosuch0: no such network interface\n"},
      {{"--data-dir", data, "--interface", "lo", "monitor"},
       "quillstream-cli: --interface lo: not an Ethernet interface (loopback)\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Cli(c.args);
    EXPECT_EQ(run.code, 2) << c.args[3] << "\n" << run.err;
    // rfind with position 0 matches only at the very start, so no other message may come before
    // this one.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    // The advice about cables belongs to an adapter that does not answer; here it would send the
    // user in the wrong direction.
    EXPECT_EQ(run.err.find("check your computer cables"), std::string::npos) << run.err;
    // The first case uses --simulate and has no interfaces to list. For the others the wording
    // depends on the machine, which may or may not have a usable wired interface.
    if (c.args[2] == "--interface") {
      EXPECT_TRUE(run.err.find("\nUsable interfaces: ") != std::string::npos ||
                  run.err.find("\nNo usable wired Ethernet interface") != std::string::npos)
          << run.err;
    }
  }

  const Outcome doctor = Cli({"--data-dir", data, "--interface", "nosuch0", "doctor"});
  EXPECT_NE(doctor.out.find("  nosuch0: no such network interface\n"), std::string::npos)
      << doctor.out;
  EXPECT_NE(doctor.out.find("  next step: name the wired Ethernet interface the powerline adapter "
                            "is cabled to with --interface IF"),
            std::string::npos)
      << doctor.out;
  EXPECT_NE(doctor.out.find("join the quillstream group: sudo usermod -aG quillstream $USER"),
            std::string::npos)
      << doctor.out;

  const Outcome help = Cli({"--help"});
  EXPECT_NE(help.out.find("  --simulate[=NETWORK]  "), std::string::npos) << help.out;
  // Doctor is not a passive check, and its help has to tell the user so.
  EXPECT_NE(Cli({"doctor", "--help"}).out.find("sends frames"), std::string::npos);
}

// Names cross one text boundary: what is typed (UTF-8) is stored as Latin-1 or refused with the
// window's message, and every output gives the stored name back as UTF-8, control characters
// escaped ("\xHH" in lists and CSV, \u00HH in JSON).
TEST_F(CliTest, NamesCrossOneTextBoundary) {
  ASSERT_EQ(Sim({"scan"}).code, 0);
  // The literal is split because "c" is a hexadecimal digit: written in one piece, the escape \xBC
  // would swallow it. The same goes for the stored form.
  std::string longTyped =
                  "K\xC3\xBC"
                  "che-",
              longStored =
                  "K\xFC"
                  "che-";
  // Six characters and 30 accented ones make 36 characters, but 67 bytes in UTF-8. Stored as
  // Latin-1 and cut to 31 characters, 6 + 25 are left, so the cut is counted in characters and not
  // in typed bytes.
  for (int i = 0; i < 30; ++i) longTyped += "\xC3\xA9";
  longStored += std::string(25, '\xE9');  // cut to 31 characters, never inside one
  std::string longShown =
      "K\xC3\xBC"
      "che-";
  for (int i = 0; i < 25; ++i) longShown += "\xC3\xA9";
  struct Case {
    const char* mac;
    std::string typed;
    std::string stored;  // empty: refused, the old name kept
    std::string shown;   // in the list, the JSON and the CSV
  };
  // The refusals cover three different reasons: a character Latin-1 does not have, a control
  // character, and a byte that is not valid UTF-8. For these `shown` is the name the scan gave,
  // which must survive.
  const Case cases[] = {
      {"00:50:C2:4A:10:02", "Caf\xC3\xA9", "Caf\xE9", "Caf\xC3\xA9"},
      {"00:50:C2:4A:10:03", longTyped, longStored, longShown},
      {"00:50:C2:4A:10:04",
       "\xE2\x82\xAC"
       "uro",
       "", "Device 3"},                                      // beyond Latin-1
      {"00:50:C2:4A:10:05", "Red\x1B[31m", "", "Device 4"},  // a control character
      {"00:50:C2:4A:10:06", "Caf\xE9", "", "Device 5"},      // a raw byte: not UTF-8
  };
  for (const Case& c : cases) {
    const Outcome run = Sim({"rename", c.mac, c.typed});
    EXPECT_EQ(run.code, c.stored.empty() ? 2 : 0) << c.shown << "\n" << run.err;
    if (c.stored.empty()) {
      EXPECT_NE(run.err.find("Attention!: Please enter another name."), std::string::npos);
    } else {
      EXPECT_EQ(run.out, std::string(c.mac) + "  renamed  " + c.shown + "\n");
    }
    ASSERT_NE(Stored(c.mac), nullptr);
    // For a refused name the old one is compared in its shown form; "Device 3" and the like are
    // plain ASCII and the same in both encodings.
    EXPECT_EQ(Stored(c.mac)->name, c.stored.empty() ? c.shown : c.stored);
  }
  // A name with control characters, as an older program may have stored it.
  std::string bytes = Slurp(DatabasePath());
  // Walks the entries in steps of 168 bytes; the 48 bytes of tail are too short for another step,
  // so the loop ends there. The address contains a zero byte, so its length of 6 is given
  // explicitly. The new name has eight bytes, just like "Device 4", so the zero behind the old
  // name still ends it and nothing in the file moves.
  for (size_t e = 93132; e + 168 <= bytes.size(); e += 168)
    if (bytes.compare(e + 36, 6, "\x00\x50\xC2\x4A\x10\x05", 6) == 0)
      bytes.replace(e, 8, std::string("Bad\x1B[2J\a", 8));
  std::ofstream(DatabasePath(), std::ios::binary) << bytes;

  const Outcome json = Sim({"--json", "scan"});
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_NE(json.out.find(R"("Bad\u001b[2J\u0007")"), std::string::npos) << json.out;
  std::map<std::string, std::string> names;
  const nlohmann::json scan = nlohmann::json::parse(json.out);
  for (const auto& device : scan["devices"])
    names[device["mac"].get<std::string>()] = device["name"].get<std::string>();
  const Outcome list = Sim({"scan"});
  // One monitored cycle with --history records the names that the CSV output is then checked for.
  ASSERT_EQ(Sim({"monitor", "--cycles", "1", "--history"}).code, 0);
  const Outcome csv = Sim({"history", "--csv"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  for (const Case& c : cases) {
    // This device's name was overwritten in the file after the table was made; its three forms are
    // checked separately below.
    if (std::string(c.mac) == "00:50:C2:4A:10:05") continue;
    EXPECT_EQ(names[c.mac], c.shown);
    EXPECT_NE(list.out.find(c.shown + "  "), std::string::npos) << c.shown << "\n" << list.out;
    EXPECT_NE(csv.out.find(std::string(c.mac) + "," + c.shown + ","), std::string::npos)
        << c.shown << "\n"
        << csv.out;
  }
  // Once the JSON is parsed, the escapes turn back into the original bytes, so nothing of the
  // stored name is lost.
  EXPECT_EQ(names["00:50:C2:4A:10:05"], "Bad\x1B[2J\a");
  for (const Outcome* text : {&list, &csv}) {
    EXPECT_NE(text->out.find("Bad\\x1B[2J\\x07"), std::string::npos) << text->out;
    // An escape character sent raw could change colours or clear the screen of whoever lists the
    // devices.
    EXPECT_EQ(text->out.find('\x1B'), std::string::npos) << "a raw escape reached the terminal";
  }
}

TEST_F(CliTest, MonitorWritesOneJsonObjectPerCycleAndStopsOnCtrlC) {
  const Outcome run = Sim({"--json", "monitor", "--cycles", "2"});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<nlohmann::json> lines;
  size_t start = 0;
  // Splits the output at line feeds and parses each piece by itself; one cycle spread over several
  // lines would fail to parse.
  for (size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(run.out.substr(start, end - start)));
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0]["cycle"], 1);
  EXPECT_EQ(lines[1]["cycle"], 2);
  EXPECT_EQ(lines[1]["autoScan"], true);
  EXPECT_EQ(lines[1]["schema"], 2);
  EXPECT_EQ(lines[1]["devices"].size(), 5u);

  // Piped as text, every line tells the cycle's end (UTC) and number.
  const Outcome text = Sim({"monitor", "--cycles", "2"});
  ASSERT_EQ(text.code, 0) << text.err;
  // The full stamp must stand on every line, so a single line taken out of a log still tells its
  // time and cycle.
  const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ cycle [12]  .*)");
  std::istringstream logged(text.out);
  int count = 0;
  for (std::string line; std::getline(logged, line); ++count)
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
  // The loop checks nothing if there is no output; two cycles of the list must give more than ten
  // lines.
  EXPECT_GT(count, 10);
  EXPECT_NE(text.out.find(" cycle 2  Local Device(s) on your computer:"), std::string::npos);

  // Without a cycle count it runs until interrupted, then saves and ends with 0.
  fs::remove(DatabasePath());
  const fs::path in = root_ / "stdin", out = root_ / "monitor.out", err = root_ / "monitor.err";
  std::ofstream(in).close();
  test::Process monitor = Start(OnSimulator({"--json", "monitor"}), {in, out, err});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Slurp(out).find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Ctrl-C is the normal way to end a monitor without a cycle count, so the code is 0 here, unlike
  // the 130 of an interrupted set-network.
  EXPECT_EQ(monitor.Stop(SIGINT), 0) << Slurp(err);
  EXPECT_TRUE(fs::exists(DatabasePath()));
}

// The lock lies in the data folder: a copy started with another runtime folder (from cron,
// through sudo or su) is refused all the same.
TEST_F(CliTest, ASecondCopyIsRefusedWhileTheLockIsHeldWhateverItsEnvironment) {
  ASSERT_EQ(Sim({"scan"}).code, 0);
  int holder = 0;
  std::string error;
  // The test process itself holds the lock, so the refusals below must name its process number.
  ASSERT_EQ(TakeInstanceLock(data_.string(), holder, error), LockState::Taken) << error;
  const fs::path otherRuntime = root_ / "other-run";
  fs::create_directories(otherRuntime);
  const std::string before = Slurp(DatabasePath());
  // Three environments: the usual runtime folder, another one, and an empty value. The lock must
  // hold in all of them, for a command that uses the network and for one that only edits the
  // database.
  for (const auto& runtime : {runtime_.string(), otherRuntime.string(), std::string()}) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"scan"}, {"rename", "00:50:C2:4A:10:02", "Kitchen"}}) {
      const Outcome refused = test::RunCollecting(WithProgram(OnSimulator(command)), "",
                                                  {{"XDG_RUNTIME_DIR", runtime}});
      EXPECT_EQ(refused.code, 1) << runtime << " " << command[0];
      EXPECT_NE(refused.err.find("Attention!: Quillstream Utility is already running.\n"
                                 "Only one copy can run at a time.\n(process " +
                                 std::to_string(getpid()) + " holds " +
                                 InstanceLockPath(data_.string()) + ")"),
                std::string::npos)
          << refused.err;
    }
  }
  EXPECT_TRUE(Slurp(DatabasePath()) == before) << "the database was written";
  // Doctor is the exception: it runs beside the holder and reports who that is.
  const Outcome doctor = Sim({"doctor"});
  EXPECT_NE(doctor.out.find("Single-instance lock " + InstanceLockPath(data_.string()) +
                            ": held by process " + std::to_string(getpid())),
            std::string::npos)
      << doctor.out;
  // With the lock given back the same command succeeds, so it was the lock alone that stood in its
  // way.
  ReleaseInstanceLock();
  EXPECT_EQ(Sim({"scan"}).code, 0);
}

// A lock file that cannot be used stops the program before anything is written; it never runs
// without the lock.
TEST_F(CliTest, ALockThatCannotBeTakenIsARefusalWithCodeTwo) {
  // A folder under the lock file's name makes opening it fail for every user, root included.
  fs::create_directories(data_ / "quillstream.lock");
  const Outcome refused = Sim({"scan"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("quillstream-cli: cannot take the single-instance lock: " +
                             (data_ / "quillstream.lock").string() +
                             ": Is a directory.\nNo copy runs without it"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(DatabasePath()));
  const Outcome doctor = Sim({"--json", "doctor"});
  EXPECT_EQ(nlohmann::json::parse(doctor.out)["lock"]["state"], "unavailable") << doctor.out;
}

// The default data folder is $XDG_DATA_HOME/quillstream for real adapters, a folder of its own
// below it for the simulated network; commands that only read create neither.
TEST_F(CliTest, TheDefaultDataFolderAndTheSimulatedNetworksOwn) {
  const fs::path real = dataHome_ / "quillstream";
  const fs::path simulated = real / "simulated";
  // Without a recorded history the command ends with 1 and names the folder it looked in, which
  // makes the chosen default visible without writing anything.
  for (const auto& [args, folder] : std::vector<std::pair<std::vector<std::string>, fs::path>>{
           {{"history"}, real},
           {{"--simulate", "history", "--summary"}, simulated},
           {{"--data-dir", (root_ / "named").string(), "history"}, root_ / "named"}}) {
    const Outcome run = Cli(args);
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("no link history has been recorded in " + folder.string() + ";"),
              std::string::npos)
        << run.err;
  }
  const Outcome doctor = Cli({"--simulate", "doctor"});
  EXPECT_EQ(doctor.code, 0) << doctor.err;
  EXPECT_NE(doctor.out.find("Single-instance lock " + (simulated / "quillstream.lock").string() +
                            ": free"),
            std::string::npos)
      << doctor.out;
  // Checked after the four reading commands and before the first writing one; the order matters,
  // since the scan below creates the folder.
  EXPECT_FALSE(fs::exists(dataHome_));
  EXPECT_FALSE(fs::exists(root_ / "named"));

  ASSERT_EQ(Cli({"--simulate", "--scan-period", "7", "scan"}).code, 0);
  EXPECT_TRUE(fs::exists(simulated / "Quillstream Utility.data"));
  // Run without --simulate, so the settings go to the real folder, while the scan before it went
  // to the simulated one. That the real folder then has no database shows that the two are kept
  // apart.
  EXPECT_EQ(Cli({"profile", "--autoscan", "0"}).code, 0);
  EXPECT_TRUE(fs::exists(real / "OEMPrefs.dat"));
  EXPECT_FALSE(fs::exists(real / "Quillstream Utility.data")) << "simulated devices in the real "
                                                                 "database";
  // Passwords are kept below this folder, so others may not even list it (0700).
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(CliTest, KeyAndReport) {
  // The 1.0 key first, as it always was; the public name's AV keys are those of "HomePlugAV".
  const Outcome key = Cli({"key"}, "HomePlug\n");
  EXPECT_EQ(key.code, 0);
  // The DAK is the text's own as a device password, not that of "HomePlugAV" (689F...).
  const std::string head =
      "46D613E0F84A764C\n"
      "AV network membership key (NMK): 50D3E4933F855B7040784DF815AA8DB7\n"
      "AV network identifier (NID):     B0F2E695666B03\n"
      "AV device access key (DAK):      ";
  EXPECT_EQ(key.out.substr(0, head.size()), head);
  // The last line adds the 32 hexadecimal digits of a 16-byte key and a line feed.
  EXPECT_EQ(key.out.size(), head.size() + 33);
  EXPECT_EQ(key.out.find("689F074B8B0275A2710B0B5779AD1630"), std::string::npos);
  EXPECT_EQ(Cli({"key"}, "").code, 2);

  const fs::path report = root_ / "report.txt";
  const Outcome run = Sim({"report", "-o", report.string()});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string text = Slurp(report);
  EXPECT_EQ(text.rfind("Diagnostics Report:\t", 0), 0u);
  EXPECT_NE(text.find("   HomePlug Device #1 MAC = 00:50:C2:4A:10:01"), std::string::npos);
  EXPECT_NE(text.find("Device 5\t00:50:C2:4A:10:06\t- not entered -\t2.40\tHomePlug"),
            std::string::npos)
      << text;
  // The folder does not exist; the command fails with 1 because the report could not be delivered,
  // although the command line itself was in order.
  const Outcome nowhere = Sim({"report", "-o", (root_ / "missing" / "r.txt").string()});
  EXPECT_EQ(nowhere.code, 1);
  EXPECT_NE(nowhere.err.find("Problem Occurred: Unable to create a file."), std::string::npos);
}

// The commands are added from a table: --help lists every one in the order users know, and each
// command's own help starts with the description listed for it and names it in its usage line.
TEST_F(CliTest, HelpListsEveryCommandInItsOrder) {
  const std::vector<std::string> names = {"scan",   "monitor", "report",  "set-network",
                                          "verify", "add",     "rename",  "delete",
                                          "key",    "doctor",  "history", "profile"};
  const Outcome help = Cli({"--help"});
  ASSERT_EQ(help.code, 0) << help.err;
  const size_t section = help.out.find("\nSubcommands:\n");
  ASSERT_NE(section, std::string::npos) << help.out;
  std::vector<std::string> listed, descriptions;
  // Skips the 14 characters of the heading, its two line feeds included, to the start of the first
  // entry.
  size_t line = section + 14;
  // Takes the entries line by line up to the empty line that ends the section: indent, name, gap,
  // and the rest of the line as description. This needs every description to fit on one line.
  while (line < help.out.size() && help.out[line] != '\n') {
    const size_t name = help.out.find_first_not_of(' ', line);
    const size_t gap = help.out.find(' ', name);
    const size_t end = help.out.find('\n', line);
    const size_t description = help.out.find_first_not_of(' ', gap);
    listed.push_back(help.out.substr(name, gap - name));
    descriptions.push_back(help.out.substr(description, end - description));
    line = end + 1;
  }
  // An assertion and not an expectation, because the loop below uses the same index for both
  // lists.
  ASSERT_EQ(listed, names);
  for (size_t i = 0; i < names.size(); ++i) {
    const Outcome own = Cli({names[i], "--help"});
    EXPECT_EQ(own.code, 0) << names[i];
    EXPECT_EQ(own.out.rfind(descriptions[i] + "\nUsage: ", 0), 0u) << own.out;
    EXPECT_NE(own.out.find("quillstream-cli " + names[i] + " "), std::string::npos) << own.out;
  }
}

// The names of an object's fields, sorted.
std::vector<std::string> Fields(const nlohmann::json& object) {
  // nlohmann::json keeps an object's fields in a map ordered by key, so they come out sorted
  // whatever order the program wrote them in.
  std::vector<std::string> names;
  for (const auto& item : object.items()) names.push_back(item.key());
  return names;
}

// The field lists are compared whole, so a field added, dropped or renamed fails here. Scripts
// read this output, and such a change should be made knowingly.
TEST_F(CliTest, ScanJsonIsTypedFieldByField) {
  const Outcome run = Sim({"--json", "scan"});
  ASSERT_EQ(run.code, 0) << run.err;
  const auto page = nlohmann::json::parse(run.out);
  EXPECT_EQ(Fields(page),
            (std::vector<std::string>{"autoScan", "connected", "deviceCount", "devices",
                                      "localDevices", "privateNetwork", "schema", "time"}));
  EXPECT_EQ(page["schema"], 2);
  EXPECT_TRUE(page["time"].is_number_integer());
  EXPECT_EQ(page["connected"], true);
  EXPECT_EQ(page["autoScan"], true);
  EXPECT_EQ(page["privateNetwork"], false);
  EXPECT_EQ(page["deviceCount"], 5);
  // Compared as parsed JSON, so neither the order of the fields nor the spacing matters.
  EXPECT_EQ(page["localDevices"], nlohmann::json::parse(R"([{"adapter": "sim0", "kind": "USB",
      "mac": "00:50:C2:4A:10:01", "selected": true, "family": "1.0"}])"));
  ASSERT_EQ(page["devices"].size(), 5u);
  const auto& first = page["devices"][0];
  EXPECT_EQ(Fields(first),
            (std::vector<std::string>{"drops", "fails", "family", "firmware", "highSpeed",
                                      "highestMbps", "lowestMbps", "mac", "misses", "name",
                                      "passwordState", "passwordText", "present", "quality",
                                      "qualityText", "rateMbps", "sent"}));
  EXPECT_EQ(first["family"], "1.0");
  EXPECT_EQ(first["name"], "Device 1");
  EXPECT_EQ(first["mac"], "00:50:C2:4A:10:02");
  EXPECT_EQ(first["present"], true);
  EXPECT_EQ(first["highSpeed"], false);
  EXPECT_EQ(first["rateMbps"], 13.59);
  // The bar style: one dash per 2 Mbps up to 15 Mbps, the grade number is the bar's length.
  EXPECT_EQ(first["quality"], 7);
  EXPECT_EQ(first["qualityText"], "-------");
  EXPECT_EQ(first["passwordState"], "none");
  EXPECT_EQ(first["passwordText"], "");
  for (const char* count : {"sent", "misses", "fails", "drops"})
    EXPECT_TRUE(first[count].is_number_integer()) << count << " " << first.dump();
  EXPECT_GE(first["sent"].get<int>(), 1);
  for (const char* rate : {"lowestMbps", "highestMbps"})
    EXPECT_TRUE(first[rate].is_number()) << rate;
  EXPECT_TRUE(first["firmware"].is_string());
}

TEST_F(CliTest, EveryCommandThatPrintsDataHasAJsonForm) {
  ASSERT_EQ(Sim({"scan"}, "", kTwoDevices).code, 0);
  // The object without its schema version, which every object carries.
  auto Json = [](const Outcome& run) {
    // Exactly one line feed means one object on one line, which is what lets scripts read the
    // output line by line.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    nlohmann::json object = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_EQ(object["schema"], 2) << run.out;
    object.erase("schema");
    return object;
  };

  const Outcome verified =
      Sim({"--json", "verify", "00:50:C2:4A:10:02"}, "ABCD-EFGH-IJKL-MNOP\n", kTwoDevices);
  EXPECT_EQ(verified.code, 0) << verified.err;
  EXPECT_EQ(Json(verified), nlohmann::json::parse(R"({"mac": "00:50:C2:4A:10:02",
      "outcome": "verified", "verified": true, "passwordState": "entered",
      "passwordText": "*******************"})"));
  const Outcome wrong =
      Sim({"--json", "verify", "00:50:C2:4A:10:03"}, "WRNG-WRNG-WRNG-WRNG\n", kTwoDevices);
  EXPECT_EQ(wrong.code, 1);
  EXPECT_EQ(Json(wrong), nlohmann::json::parse(R"({"mac": "00:50:C2:4A:10:03",
      "outcome": "wrongPassword", "verified": false, "passwordState": "wrong",
      "passwordText": "Not *******************"})"));

  const Outcome set = Sim({"--json", "set-network", "--all"}, "Our own net\n", kTwoDevices);
  EXPECT_EQ(set.code, 1);
  const auto outcome = Json(set);
  EXPECT_EQ(outcome["allDevices"], true);
  EXPECT_EQ(outcome["privateNetwork"], true);
  EXPECT_EQ(outcome["succeeded"], false);
  std::map<std::string, nlohmann::json> devices;
  // Kept by address so that the checks do not depend on the order in which the devices are listed.
  for (const auto& device : outcome["devices"]) devices[device["mac"]] = device;
  EXPECT_EQ(devices["00:50:C2:4A:10:02"], nlohmann::json::parse(R"({"name": "Device 1",
      "mac": "00:50:C2:4A:10:02", "local": false, "joined": true, "outcome": "joined"})"));
  EXPECT_EQ(devices["00:50:C2:4A:10:03"]["outcome"], "notJoined");
  EXPECT_EQ(devices["00:50:C2:4A:10:03"]["joined"], false);
  EXPECT_EQ(set.out.find("Our own net"), std::string::npos);  // the name is a secret

  // The public network has a fixed name, so nothing is read from standard input, and without --all
  // no remote device is touched or listed.
  const Outcome local = Sim({"--json", "set-network", "--public"}, "", kTwoDevices);
  EXPECT_EQ(local.code, 0) << local.err;
  EXPECT_EQ(Json(local), nlohmann::json::parse(R"({"allDevices": false,
      "privateNetwork": false, "succeeded": true, "devices": []})"));

  // No address is given to add: the password finds the device. This one belongs to :03, so that is
  // the address that must come back. The steps below build on its name: Garage, then Barn, Garage
  // again, and at last Shed, which the report must show.
  const Outcome added = Sim({"--json", "add", "Garage"}, "QRST-UVWX-YZAB-CDEF\n", kTwoDevices);
  EXPECT_EQ(added.code, 0) << added.err;
  EXPECT_EQ(Json(added), nlohmann::json::parse(R"({"name": "Garage", "added": true,
      "outcome": "added", "mac": "00:50:C2:4A:10:03"})"));
  // The same device again: found, but not new.
  const Outcome again = Sim({"--json", "add", "Barn"}, "QRST-UVWX-YZAB-CDEF\n", kTwoDevices);
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(Json(again), nlohmann::json::parse(R"({"name": "Barn", "added": false,
      "outcome": "alreadyKnown", "previousName": "Garage", "mac": "00:50:C2:4A:10:03"})"));
  const Outcome textual = Sim({"add", "Garage"}, "QRST-UVWX-YZAB-CDEF\n", kTwoDevices);
  EXPECT_EQ(textual.code, 0) << textual.err;
  EXPECT_EQ(textual.out,
            "00:50:C2:4A:10:03 was already in the database as \"Barn\"; it is now named "
            "\"Garage\".\n");

  const Outcome renamed =
      Cli({"--json", "--data-dir", data_.string(), "rename", "00:50:C2:4A:10:03", "Shed"});
  EXPECT_EQ(Json(renamed), nlohmann::json::parse(R"({"mac": "00:50:C2:4A:10:03",
      "outcome": "renamed", "name": "Shed"})"));

  EXPECT_EQ(Json(Cli({"--json", "key"}, "HomePlug\n"))["key"], "46D613E0F84A764C");
  // A printed device password: its AV keys as the HomePlug AV derivation gives them.
  const nlohmann::json keys = Json(Cli({"--json", "key"}, "ABCD-EFGH-IJKL-MNOP\n"));
  EXPECT_EQ(keys["avNmk"], "958DBB761656A4C6A8A25CFB44866BFF");
  EXPECT_EQ(keys["avNid"], "AAF86CB17B0C06");
  EXPECT_EQ(keys["avDak"], "D9D4B37A5F73EBB5C1FF6310C28B8BFC");

  const Outcome report = Sim({"--json", "report"}, "", kTwoDevices);
  EXPECT_EQ(report.code, 0) << report.err;
  const std::string text = Json(report)["report"].get<std::string>();
  EXPECT_EQ(text.rfind("Diagnostics Report:\t", 0), 0u) << text;
  EXPECT_NE(text.find("Shed\t00:50:C2:4A:10:03"), std::string::npos) << text;
  const fs::path file = root_ / "report.txt";
  // With -o the report goes to the file, and the JSON object carries only the path; the text
  // itself is checked further down.
  EXPECT_EQ(Json(Sim({"--json", "report", "-o", file.string()}, "", kTwoDevices)),
            (nlohmann::json{{"file", file.string()}}));
  const Outcome profile = Sim({"--json", "profile", "--autoscan", "0"}, "", kTwoDevices);
  EXPECT_EQ(profile.code, 0) << profile.err;
  EXPECT_EQ(Json(profile)["autoScan"], false);
  EXPECT_EQ(Slurp(file).rfind("Diagnostics Report:\t", 0), 0u);

  const Outcome doctor = Sim({"--json", "doctor"}, "", kTwoDevices);
  EXPECT_EQ(doctor.code, 0) << doctor.err;
  const auto checks = Json(doctor);
  EXPECT_EQ(checks["permission"]["ok"], true);
  // An empty array, not a missing field or null, so a script can loop over it without a special
  // case.
  EXPECT_EQ(checks["permission"]["missing"], nlohmann::json::array());
  ASSERT_EQ(checks["interfaces"].size(), 1u);
  EXPECT_EQ(checks["interfaces"][0]["interface"], "sim0");
  EXPECT_EQ(checks["interfaces"][0]["used"], true);
  ASSERT_EQ(checks["localDevices"].size(), 1u);
  EXPECT_EQ(checks["localDevices"][0]["adapter"], "sim0");
  EXPECT_EQ(checks["localDevices"][0]["found"], true);
  EXPECT_EQ(checks["localDevices"][0]["kind"], "USB");
  EXPECT_EQ(checks["localDevices"][0]["mac"], "00:50:C2:4A:10:01");
  EXPECT_EQ(checks["localDeviceFound"], true);
  EXPECT_EQ(checks["lock"]["state"], "free");
  EXPECT_TRUE(checks["lock"]["path"].is_string());
}

TEST_F(CliTest, WithJsonStandardOutputCarriesJsonOnly) {
  // The network-name rule explains a refusal on standard output; with --json it goes to
  // standard error with the other diagnostics. (Typed in UTF-8: é is stored as one Latin-1 byte,
  // which the rule refuses.)
  const std::string illegal = "Caf\xC3\xA9 du coin\n";
  const Outcome text = Sim({"set-network"}, illegal);
  EXPECT_EQ(text.code, 2);
  EXPECT_NE(text.out.find("Illegal character in password"), std::string::npos) << text.out;
  const Outcome json = Sim({"--json", "set-network"}, illegal);
  EXPECT_EQ(json.code, 2);
  // Nothing at all on standard output: a refused command has no result to report.
  EXPECT_EQ(json.out, "");
  EXPECT_NE(json.err.find("Illegal character in password, CTRL and ALT characters not allowed."),
            std::string::npos)
      << json.err;
  EXPECT_NE(json.err.find("Invalid Entry: The Network Name"), std::string::npos) << json.err;

  const Outcome set = Sim({"--json", "set-network", "--all"}, "Quiet street\n");
  // Only well-formedness is tested here; the contents are covered by the test of the JSON forms.
  EXPECT_TRUE(nlohmann::json::accept(set.out)) << set.out;
}

TEST_F(CliTest, PathsOnTheCommandLineMeanTheStartingFolder) {
  const fs::path start = root_ / "start";
  fs::create_directories(start);
  std::ofstream(start / "two.json") << kTwoDevices;
  // The program started from `start`, with every path relative to it.
  const std::vector<std::string> args = {"/bin/sh",
                                         "-c",
                                         "cd \"$0\" && exec \"$@\"",
                                         start.string(),
                                         program_.string(),
                                         "--simulate=two.json",
                                         "--scan-period",
                                         "7",
                                         "--data-dir",
                                         "data",
                                         "--capture",
                                         "frames.pcap",
                                         "report",
                                         "-o",
                                         "report.txt"};
  const Outcome run = test::RunCollecting(args, "", TestEnvironment());
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string report = Slurp(start / "report.txt");
  EXPECT_NE(report.find("\t00:50:C2:4A:10:03\t"), std::string::npos) << report;
  // This address exists in the default network but not in two.json; finding it would mean that the
  // file named on the command line was not used.
  EXPECT_EQ(report.find("00:50:C2:4A:10:04"), std::string::npos) << "not the two-device network";
  EXPECT_FALSE(PcapFrames(start / "frames.pcap").empty());
  EXPECT_TRUE(fs::exists(start / "data" / "Quillstream Utility.data"));
  // The data folder is the one place a relative path could wrongly be taken from, so it is checked
  // that neither file ended up there.
  EXPECT_FALSE(fs::exists(start / "data" / "report.txt"));
  EXPECT_FALSE(fs::exists(start / "data" / "frames.pcap"));
}

// A report that does not reach its file completely (a full disk; here the file size limit, with
// its signal ignored) is a failure, never a success, and leaves no file.
TEST_F(CliTest, AReportThatCannotBeWrittenCompletelyFails) {
  const fs::path report = root_ / "report.txt";
  const auto limited = [&](const std::vector<std::string>& args) {
    // The limit of one block is too small for a report. Ignoring XFSZ, which carries over to the
    // program, makes the write fail with an error instead of ending the process. The last "sh"
    // only fills $0.
    std::vector<std::string> all = {"sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$@\"", "sh"};
    for (const std::string& arg : WithProgram(OnSimulator(args))) all.push_back(arg);
    return test::RunCollecting(all, "", TestEnvironment());
  };
  const Outcome run = limited({"report", "-o", report.string()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("the report could not be written completely to " + report.string() +
                         ": File too large"),
            std::string::npos)
      << run.err;
  const Outcome json = limited({"--json", "report", "-o", report.string()});
  EXPECT_EQ(json.code, 1);
  EXPECT_EQ(json.out, "");
  // Neither run may leave a part of the report behind that could be taken for a whole one.
  EXPECT_FALSE(fs::exists(report));
}

// Every file a user names for output (report -o, profile -o, --capture) is refused when anything
// but a regular file stands under its name: a link is not written through (nor replaced), a
// pipe or a device not replaced. The refusal names the path; nothing is written anywhere.
TEST_F(CliTest, AnOutputThatIsNotARegularFileIsRefused) {
  const fs::path out = root_ / "out";
  const fs::path victim = root_ / "victim";
  // The exit codes differ: the capture file is opened as part of the command line and gives 2,
  // while the other two outputs fail in the command itself and give 1.
  struct Command {
    std::vector<std::string> args;
    int code;
    std::string prefix;
  };
  const Command commands[] = {
      {{"report", "-o", out.string()}, 1, "quillstream-cli: cannot write " + out.string() + ": "},
      {{"profile", "-o", out.string()}, 1, "quillstream-cli: cannot write " + out.string() + ": "},
      {{"--capture", out.string(), "scan"},
       2,
       "quillstream-cli: --capture: " + out.string() + ": "},
  };
  struct Target {
    const char* what;
    std::function<void()> make;
    const char* reason;
  };
  const Target targets[] = {
      {"a link to a file", [&] { fs::create_symlink(victim, out); }, "it is a symbolic link"},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0); }, "it is a named pipe"},
  };
  // Every command meets every target. The victim is written afresh and the target made anew each
  // time, so one round cannot hide damage done by another.
  for (const Command& command : commands) {
    for (const Target& target : targets) {
      SCOPED_TRACE(command.args[0] + " to " + target.what);
      { std::ofstream(victim) << "victim"; }
      target.make();
      const Outcome run = Sim(command.args);
      EXPECT_EQ(run.code, command.code) << run.err;
      EXPECT_NE(run.err.find(command.prefix + target.reason + "; only a regular file is replaced"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(Slurp(victim), "victim");
      // symlink_status looks at the name itself and does not follow a link, so a link replaced by
      // a regular file would be noticed.
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(out)));
      fs::remove(out);
    }
  }
  // A regular file is replaced, not written in place: a hard link to it keeps the old text.
  { std::ofstream(out) << "old"; }
  // Two names for one file: writing in place would change the text under both, while putting a new
  // file under the name leaves the old text reachable through the link.
  fs::create_hard_link(out, victim.string() + ".link");
  ASSERT_EQ(Sim({"report", "-o", out.string()}).code, 0);
  EXPECT_EQ(Slurp(victim.string() + ".link"), "old");
  EXPECT_EQ(Slurp(out).rfind("Diagnostics Report:", 0), 0u);
}

TEST_F(CliTest, AddIntoAFullDatabaseIsRefusedBeforeAnyFrameIsSent) {
  WriteFullDatabase();
  const std::string before = Slurp(DatabasePath());
  const fs::path capture = root_ / "add.pcap";
  const Outcome add =
      Sim({"--capture", capture.string(), "--json", "add", "Garage"}, "ABCD-EFGH-IJKL-MNOP\n");
  EXPECT_EQ(add.code, 1);
  EXPECT_NE(add.err.find("Problem Occurred: The device list is full: it holds 32 devices. Remove "
                         "a device before adding another one."),
            std::string::npos)
      << add.err;
  EXPECT_EQ(add.err.find("Device was added"), std::string::npos) << add.err;
  // Empty although --json was given; the refusal is told on standard error only.
  EXPECT_EQ(add.out, "");  // refused before it had a result
  // Not even the scan ran: the capture holds its header only.
  EXPECT_TRUE(fs::exists(capture));
  // The file exists because the capture is opened before the command runs; without a single frame
  // in it, neither a scan nor a password attempt can have gone out.
  EXPECT_TRUE(PcapFrames(capture).empty());
  EXPECT_EQ(Slurp(DatabasePath()), before);
}

TEST_F(CliTest, ProfileWritesTheFieldsGivenAndKeepsTheOthers) {
  const fs::path profile = data_ / "OEMPrefs.dat";
  const fs::path report = root_ / "report.txt";
  const Outcome first =
      Sim({"profile", "--diagnostics-level", "2", "--product-name", "Branded Net"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, profile.filename().string() +
                           ": Branded Net, diagnostics level 2, scan period 30, autoscan on\n");
  // The file has a fixed size whichever fields were given.
  EXPECT_EQ(fs::file_size(profile), 267u);
  ASSERT_EQ(Sim({"report", "-o", report.string()}).code, 0);
  std::string text = Slurp(report);
  EXPECT_NE(text.find("\nBranded Net    "), std::string::npos) << text;
  // The "Reads:" line serves as the mark of diagnostics level 2; it must be gone once the level is
  // set to 1 below.
  EXPECT_NE(text.find("\n   Reads: "), std::string::npos) << text;

  // A second change keeps the first; bad values are refused and change nothing.
  ASSERT_EQ(Sim({"profile", "--diagnostics-level", "1"}).code, 0);
  const std::string before = Slurp(profile);
  struct Bad {
    std::vector<std::string> args;
    const char* message;
  };
  // One character too many for a name of at most 63, a prefix with two bytes, and two numbers
  // outside their ranges.
  const Bad bad[] = {
      {{"--product-name", std::string(64, 'P')}, "--product-name takes at most 63 characters"},
      {{"--vendor-prefix", "00:50"}, "is not a vendor prefix"},
      {{"--autoscan", "2"}, "autoscan"},
      {{"--quality-style", "7"}, "quality-style"},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> args = {"profile"};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const Outcome refused = Sim(args);
    EXPECT_EQ(refused.code, 2) << b.message;
    EXPECT_NE(refused.err.find(b.message), std::string::npos) << refused.err;
    EXPECT_EQ(Slurp(profile), before);
  }
  ASSERT_EQ(Sim({"report", "-o", report.string()}).code, 0);
  text = Slurp(report);
  // The product name was not given again with the second change, so finding it here shows that
  // fields left out keep their values.
  EXPECT_NE(text.find("\nBranded Net    "), std::string::npos);
  EXPECT_EQ(text.find("\n   Reads: "), std::string::npos);

  // --defaults starts over; -o writes elsewhere.
  const fs::path other = root_ / "other.dat";
  ASSERT_EQ(Sim({"profile", "--defaults", "-o", other.string()}).code, 0);
  // With -o the profile in the data folder is neither reset by --defaults nor otherwise touched.
  EXPECT_EQ(Slurp(profile), before);
  ASSERT_EQ(fs::file_size(other), 267u);
  EXPECT_NE(Slurp(other).find("Quillstream Utility"), std::string::npos);
}

}  // namespace
}  // namespace qs

namespace qs {
namespace {

TEST_F(CliTest, MonitorServesTheMetricsOnLoopbackOnly) {
  // Refused before anything is scanned or written.
  const Outcome open = Sim({"monitor", "--metrics", "0.0.0.0:9469", "--cycles", "1"});
  EXPECT_EQ(open.code, 2);
  EXPECT_NE(open.err.find("--metrics: 0.0.0.0 is not a loopback address"), std::string::npos)
      << open.err;
  // No database means that the address was checked before the scan, so the refusal left no trace.
  EXPECT_FALSE(fs::exists(DatabasePath()));

  // Port 0 lets the system choose a free port, so the test cannot collide with another program.
  // The port really used is then read from the monitor's message, between the address and the next
  // slash.
  test::Process monitor = StartMonitor({"--metrics", "127.0.0.1:0"});
  const std::string prefix = "metrics at http://127.0.0.1:";
  const std::string err = Slurp(monitorErr_);
  const size_t at = err.find(prefix);
  ASSERT_NE(at, std::string::npos) << err;
  const std::string port =
      err.substr(at + prefix.size(), err.find('/', at + prefix.size()) - at - prefix.size());
  std::map<std::string, double> series = test::Series(test::Scrape(std::stoi(port)));
  const std::string one = R"({adapter="sim0",mac="00:50:C2:4A:10:02",name="Device 1"})";
  const std::string two = R"({adapter="sim0",mac="00:50:C2:4A:10:03",name="Device 2"})";
  EXPECT_EQ(series["quillstream_device_present" + one], 1);
  EXPECT_EQ(series["quillstream_device_present" + two], 1);
  // The metric is in bytes per second: 13.6 Mbps are 1,700,000 and 11.3 Mbps are 1,412,500. The
  // margin of 30,000 leaves room for the steps in which a device reports its rate, such as 13.59
  // for 13.6.
  EXPECT_NEAR(series["quillstream_device_rate_bytes_per_second" + one], 13.6e6 / 8, 0.03e6);
  EXPECT_NEAR(series["quillstream_device_rate_bytes_per_second" + two], 11.3e6 / 8, 0.03e6);
  EXPECT_EQ(series[R"(quillstream_local_device_up{adapter="sim0"})"], 1);
  EXPECT_EQ(series["quillstream_scanning"], 1);

  // The same port again (with a lock of its own): in use, refused before any frame is sent.
  const fs::path otherRun = root_ / "other-run";
  fs::create_directories(otherRun);
  // It gets its own data folder, because with the monitor's it would already be refused for the
  // lock and never try the port.
  const Outcome busy =
      test::RunCollecting(WithProgram({"--simulate", "--data-dir", (root_ / "other").string(),
                                       "monitor", "--metrics", "127.0.0.1:" + port}),
                          "", {{"XDG_RUNTIME_DIR", otherRun.string()}});
  EXPECT_EQ(busy.code, 1);
  EXPECT_NE(
      busy.err.find("cannot serve the metrics at 127.0.0.1:" + port + ": Address already in use"),
      std::string::npos)
      << busy.err;
  EXPECT_EQ(monitor.Stop(SIGINT), 0) << Slurp(monitorErr_);
}

TEST_F(CliTest, MonitorServesTheMetricsOnlyWhenAskedAndAtTheDefaultAddressWithoutOne) {
  const Outcome without = Sim({"monitor", "--cycles", "1"});
  EXPECT_EQ(without.code, 0) << without.err;
  EXPECT_EQ(without.err.find("metrics"), std::string::npos) << without.err;

  // Served there, or refused naming it when another program holds that port on this machine.
  const Outcome bare = Sim({"monitor", "--metrics", "--cycles", "1"});
  EXPECT_NE(bare.err.find("127.0.0.1:9469"), std::string::npos) << bare.err;

  const Outcome alone = Sim({"monitor", "--metrics-any-address", "--cycles", "1"});
  EXPECT_EQ(alone.code, 2);
  EXPECT_NE(alone.err.find("--metrics-any-address requires --metrics"), std::string::npos)
      << alone.err;
}

TEST_F(CliTest, AYieldingMonitorHandsTheAdaptersOverAndTakesThemBack) {
  test::Process monitor = StartMonitor({"--yield", "--history"});

  // The window's start-up step, in this process: the monitor steps aside and the lock is ours.
  ASSERT_EQ(TakeSingleInstanceLock(data_.string()).state, LockState::Taken) << Slurp(monitorErr_);
  EXPECT_TRUE(WaitFor(monitorErr_, "handed the adapters to process " + std::to_string(getpid()) +
                                       "; the database was saved."))
      << Slurp(monitorErr_);
  // Read while the monitor is waiting: both devices are already in the file, so it saved before it
  // let go, and the new holder starts from the current state.
  EXPECT_EQ(StoredEntries().size(), 2u);
  // A command against the window is refused as ever: the waiting monitor offers nothing.
  const Outcome refused = Sim({"scan"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("Attention!: Quillstream Utility is already running."),
            std::string::npos)
      << refused.err;

  // The window closes: the monitor takes the adapters back and goes on cycling.
  size_t shown = Slurp(monitorOut_).size();
  ReleaseInstanceLock();
  EXPECT_TRUE(WaitFor(monitorErr_, "the adapters are back; monitoring goes on."))
      << Slurp(monitorErr_);
  EXPECT_TRUE(WaitFor(monitorOut_, "\n", shown));
  int holder = 0;
  std::string error;
  // Probing only looks and takes nothing, so it cannot make the monitor step aside again. The
  // holder must be the monitor's own process.
  EXPECT_EQ(ProbeInstanceLock(data_.string(), holder, error), LockState::HeldElsewhere);
  EXPECT_EQ(holder, monitor.pid());

  // A command asks as the window does; what it changed is there once the monitor is back.
  const Outcome rename = Cli({"--simulate=" + std::string(kTwoDevices), "--data-dir",
                              data_.string(), "rename", "00:50:C2:4A:10:02", "Living room"});
  EXPECT_EQ(rename.code, 0) << rename.err;
  // Measured after the rename has finished, so the new name is looked for only in cycles printed
  // later. It can get there only if the monitor reads the database again when it takes over.
  shown = Slurp(monitorOut_).size();
  EXPECT_TRUE(WaitFor(monitorOut_, "\"Living room\"", shown)) << Slurp(monitorErr_);
  EXPECT_EQ(monitor.Stop(SIGINT), 0) << Slurp(monitorErr_);

  // Its link history holds every cycle it showed, before, between and after the hand-overs.
  const std::string cycles = Slurp(monitorOut_);
  // Each cycle is one line, so the line feeds give the number of cycles shown in the whole run.
  const auto shownCycles = std::count(cycles.begin(), cycles.end(), '\n');
  // Asked only after the monitor has ended, when the lock is free and the last cycle has been
  // recorded.
  const Outcome summary = Sim({"--json", "history", "--summary"});
  ASSERT_EQ(summary.code, 0) << summary.err;
  const std::string text = summary.out;
  // One line for each of the two devices; the rename in between must not have split one of them in
  // two.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const nlohmann::json line = nlohmann::json::parse(text.substr(start, end - start));
    // The devices were present throughout, so each must have as many samples as there were cycles;
    // a cycle lost or counted twice at a hand-over would make the numbers differ.
    EXPECT_EQ(line["cycles"], shownCycles) << line;
    EXPECT_EQ(line["samples"], shownCycles) << line;
  }
}

}  // namespace
}  // namespace qs
