// The monitor killed with SIGKILL at random moments, twenty times over one data folder: each time
// the database and the link history are whole, every device of a cycle the monitor finished is on
// disk, and a name the user gave is kept. The seed is printed so a failing run can be repeated
// (QS_KILL_SEED).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "protocol/field_text.h"
#include "protocol/mac_text.h"
#include "tests/support/cli_fixture.h"
#include "tests/support/stored_database.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using test::ReadStoredDatabase;
using test::Slurp;
using test::StoredDatabase;

constexpr int kKills = 20;
constexpr int kLongestRunMs = 4000;  // beyond the first cycles, which name the devices

class MonitorKillTest : public test::CliFixture {
 protected:
  MonitorKillTest() : CliFixture("quillstream-kill-test-") {}

  // The database's entries, name by MAC text, or why it cannot be read.
  ::testing::AssertionResult StoredNames(std::map<std::string, std::string>& names) const {
    const fs::path path = data_ / "Quillstream Utility.data";
    names.clear();
    if (!fs::exists(path)) return ::testing::AssertionSuccess();
    const StoredDatabase stored = ReadStoredDatabase(path);
    if (!stored.complete)
      return ::testing::AssertionFailure()
             << "the database does not read whole (" << fs::file_size(path) << " bytes)";
    for (int i = 0; i < stored.database->count; ++i)
      names[MacText(stored.database->entries[i].mac)] = FieldText(stored.database->entries[i].name);
    return ::testing::AssertionSuccess();
  }

  // Whether the link history (when there is one) passes SQLite's integrity check.
  ::testing::AssertionResult HistoryWhole() const {
    const fs::path path = data_ / "history.sqlite";
    if (!fs::exists(path)) return ::testing::AssertionSuccess();
    sqlite3* db = nullptr;
    std::string result = "cannot be opened";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      else
        result = sqlite3_errmsg(db);
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    if (result == "ok") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "history.sqlite: " << result;
  }
};

TEST_F(MonitorKillTest, AKillAtAnyMomentLosesAtMostTheLastCycle) {
  const char* given = std::getenv("QS_KILL_SEED");
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                         : std::random_device{}();
  SCOPED_TRACE("QS_KILL_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, kLongestRunMs);

  bool renamed = false;
  for (int kill = 1; kill <= kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const fs::path out = root_ / "monitor.out", err = root_ / "monitor.err";
    test::Process monitor = Start(OnSimulator({"--json", "monitor", "--history"}), {{}, out, err});
    ASSERT_TRUE(monitor.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    monitor.Stop(SIGKILL);

    const std::string printed = Slurp(out);
    const bool cycleFinished = printed.find('\n') != std::string::npos;
    std::map<std::string, std::string> names;
    ASSERT_TRUE(StoredNames(names)) << Slurp(err);
    ASSERT_TRUE(HistoryWhole());
    // A printed cycle was saved before it was printed: all five devices have entries.
    if (cycleFinished || renamed) {
      ASSERT_EQ(names.size(), 5u) << printed;
    }
    if (renamed) {
      EXPECT_EQ(names["00:50:C2:4A:10:04"], "Living room");
    }
    if (names.size() == 5 && !renamed) {
      const test::Outcome rename =
          Cli({"--data-dir", data_.string(), "rename", "00:50:C2:4A:10:04", "Living room"});
      ASSERT_EQ(rename.code, 0) << rename.err;
      renamed = true;
    }
  }
  EXPECT_TRUE(renamed) << "no run lasted long enough to name the devices";
}

}  // namespace
}  // namespace qs
