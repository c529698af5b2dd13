// The history file: what a recorded cycle leaves in the raw table and in its buckets, the points
// a query makes of them with the absences as gaps, pruning by retention in bounded steps, the
// file's mode, and files that cannot be used: damaged, locked, newer; the schema's migrations.
#include "history/history_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "history/history_query.h"
#include "history/history_schema.h"
#include "tests/support/e2e_harness.h"
#include "tests/support/fixture.h"

namespace qs {
namespace {

constexpr int64_t kStart = 1767225600000;  // 2026-01-01 00:00 UTC, a whole hour
constexpr int64_t kMinute = 60 * 1000;
const MacAddress kA = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x0A};
const MacAddress kB = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x0B};

HistoryCycle CycleAt(int64_t timeMs, std::vector<HistorySample> devices) {
  HistoryCycle cycle;
  cycle.timeMs = timeMs;
  cycle.adapterIndex = 0;
  cycle.nicMac = {0x02, 0, 0, 0, 0, 1};
  cycle.localAverage = 12.5;
  cycle.devices = std::move(devices);
  return cycle;
}

HistorySample Sample(const MacAddress& mac, double rate, uint32_t fails = 0, uint32_t drops = 0) {
  return {mac, rate, rate - 1, rate + 1, fails, drops, 0, 1};
}

// Runs one SQL statement on the file with a connection of the test's own; its first value.
std::string Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string value;
  sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int, char** values, char**) {
        if (values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
        return 0;
      },
      &value, nullptr);
  sqlite3_close(db);
  return value;
}

class HistoryStoreTest : public test::Fixture {
 protected:
  HistoryStore store;
};

TEST_F(HistoryStoreTest, ACycleLandsInTheRawTableAndInItsBuckets) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  // Device A every minute for two hours at 10, 11, ... 19 Mbps over and over; B only in the
  // first 7 minutes, with fails and drops rising.
  for (int minute = 0; minute < 120; ++minute) {
    std::vector<HistorySample> devices = {Sample(kA, 10 + minute % 10)};
    if (minute < 7) devices.push_back(Sample(kB, 5, minute, 2 * minute));
    ASSERT_EQ(store.Record(CycleAt(kStart + minute * kMinute, devices)), HistoryProblem::None);
  }

  const std::vector<HistoryRow> raw =
      store.DeviceRows(HistoryResolution::kRaw, kA, kStart, kStart + 10 * kMinute);
  ASSERT_EQ(raw.size(), 10u);
  EXPECT_EQ(raw[3].timeMs, kStart + 3 * kMinute);
  EXPECT_DOUBLE_EQ(raw[3].rate, 13);
  EXPECT_EQ(raw[3].samples, 1);

  // The first five minutes of B, then the two minutes of the second bucket.
  const std::vector<HistoryRow> fiveB =
      store.DeviceRows(HistoryResolution::kFiveMinute, kB, kStart, kStart + kHourMs);
  ASSERT_EQ(fiveB.size(), 2u);
  EXPECT_EQ(fiveB[0].samples, 5);
  EXPECT_EQ(fiveB[0].fails, 4u);
  EXPECT_EQ(fiveB[0].drops, 8u);
  EXPECT_EQ(fiveB[1].timeMs, kStart + kFiveMinuteMs);
  EXPECT_EQ(fiveB[1].samples, 2);
  EXPECT_EQ(fiveB[1].fails, 6u);

  // A bucket of minutes 5..9: 15..19 Mbps; an hour holds 10..19 six times.
  const std::vector<HistoryRow> fiveA =
      store.DeviceRows(HistoryResolution::kFiveMinute, kA, kStart, kStart + kHourMs);
  ASSERT_EQ(fiveA.size(), 12u);
  EXPECT_DOUBLE_EQ(fiveA[1].low, 15);
  EXPECT_DOUBLE_EQ(fiveA[1].rate, 17);
  EXPECT_DOUBLE_EQ(fiveA[1].high, 19);
  const std::vector<HistoryRow> hourly =
      store.DeviceRows(HistoryResolution::kHourly, kA, kStart, kStart + 2 * kHourMs);
  ASSERT_EQ(hourly.size(), 2u);
  EXPECT_EQ(hourly[1].samples, 60);
  EXPECT_DOUBLE_EQ(hourly[1].rate, 14.5);
  EXPECT_DOUBLE_EQ(hourly[1].low, 10);

  // A bucket that began before the span still reaches into it.
  EXPECT_EQ(
      store.DeviceRows(HistoryResolution::kHourly, kA, kStart + 30 * kMinute, kStart + 40 * kMinute)
          .size(),
      1u);
  const std::vector<HistoryCycleCount> cycles =
      store.Cycles(HistoryResolution::kFiveMinute, kStart, kStart + 2 * kHourMs);
  ASSERT_EQ(cycles.size(), 24u);
  EXPECT_EQ(cycles[0].cycles, 5);
  EXPECT_EQ(store.Devices(HistoryResolution::kRaw, kStart, kStart + kHourMs),
            (std::vector<MacAddress>{kA, kB}));
  EXPECT_EQ(store.Devices(HistoryResolution::kRaw, kStart + kHourMs, kStart + 2 * kHourMs),
            (std::vector<MacAddress>{kA}));
}

TEST_F(HistoryStoreTest, AbsencesAreGapsAtEveryResolution) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  // A cycle every minute for a day; B is absent from minute 10 to 29 and after minute 1000.
  for (int minute = 0; minute < 24 * 60; ++minute) {
    std::vector<HistorySample> devices = {Sample(kA, 10)};
    if ((minute < 10 || minute >= 30) && minute <= 1000) devices.push_back(Sample(kB, 7));
    ASSERT_EQ(store.Record(CycleAt(kStart + minute * kMinute, devices)), HistoryProblem::None);
  }
  const auto gaps = [](const std::vector<HistoryPoint>& points) {
    std::vector<int64_t> times;
    for (const HistoryPoint& point : points)
      if (point.samples == 0) times.push_back(point.timeMs);
    return times;
  };

  // Raw: the gap starts at the first cycle B missed; a single missed cycle is no gap.
  std::vector<HistoryPoint> raw = QueryDeviceHistory(store, kB, kStart, kStart + kDayMs);
  EXPECT_EQ(gaps(raw), (std::vector<int64_t>{kStart + 10 * kMinute, kStart + 1001 * kMinute}));
  EXPECT_FALSE(raw.front().aggregated);
  EXPECT_TRUE(gaps(QueryDeviceHistory(store, kA, kStart, kStart + kDayMs)).empty());

  // Two days: 5-minute buckets; B's buckets 10-14, 15-19, 20-24 and 25-29 are missing.
  std::vector<HistoryPoint> buckets = QueryDeviceHistory(store, kB, kStart, kStart + 2 * kDayMs);
  EXPECT_EQ(gaps(buckets), (std::vector<int64_t>{kStart + 10 * kMinute, kStart + 1005 * kMinute}));
  EXPECT_TRUE(buckets.front().aggregated);
  EXPECT_EQ(buckets.front().samples, 5);
  // 91 days: hourly; the whole hour 0 holds B in 40 cycles, so only the end is a gap.
  std::vector<HistoryPoint> hours = QueryDeviceHistory(store, kB, kStart, kStart + 91 * kDayMs);
  EXPECT_EQ(gaps(hours), (std::vector<int64_t>{kStart + 17 * kHourMs}));
  EXPECT_EQ(hours.front().samples, 40);
}

TEST_F(HistoryStoreTest, ResolutionFollowsTheSpan) {
  const std::pair<int64_t, HistoryResolution> cases[] = {
      {kHourMs, HistoryResolution::kRaw},
      {kDayMs, HistoryResolution::kRaw},
      {kDayMs + 1, HistoryResolution::kFiveMinute},
      {90 * kDayMs, HistoryResolution::kFiveMinute},
      {90 * kDayMs + 1, HistoryResolution::kHourly},
  };
  for (const auto& [span, resolution] : cases) EXPECT_EQ(ResolutionForSpan(span), resolution);
}

TEST_F(HistoryStoreTest, PruningKeepsEachLevelForItsRetentionABoundedStepAtATime) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  // Two devices in a cycle every 6 hours for 3 years, pruning left for later.
  constexpr int64_t kStep = 6 * kHourMs;
  const int64_t end = kStart + 3 * 365 * kDayMs;
  for (int64_t t = kStart; t < end; t += kStep)
    ASSERT_EQ(store.Record(CycleAt(t, {Sample(kA, 10), Sample(kB, 20)}), 0), HistoryProblem::None);

  const int64_t now = end - kStep;
  int deleted = 0;
  int steps = 0;
  do {
    ASSERT_EQ(store.Prune(now, 16, &deleted), HistoryProblem::None);
    // Per level at most 16 times, each with one cycle row and two device rows.
    EXPECT_LE(deleted, 3 * 16 * 3);
    ++steps;
  } while (deleted > 0 && steps < 100000);

  const auto oldest = [&](HistoryResolution resolution) {
    return store.Cycles(resolution, 0, end).front().timeMs;
  };
  EXPECT_EQ(oldest(HistoryResolution::kRaw), now - kRawRetentionMs);
  // A bucket goes once it ended before the retention began.
  const int64_t fiveMinuteCut = now - kFiveMinuteRetentionMs - kFiveMinuteMs;
  EXPECT_GE(oldest(HistoryResolution::kFiveMinute), fiveMinuteCut);
  EXPECT_LT(oldest(HistoryResolution::kFiveMinute), fiveMinuteCut + kStep);
  const int64_t hourlyCut = now - kHourlyRetentionMs - kHourMs;
  EXPECT_GE(oldest(HistoryResolution::kHourly), hourlyCut);
  EXPECT_LT(oldest(HistoryResolution::kHourly), hourlyCut + kStep);
  EXPECT_EQ(store.DeviceRows(HistoryResolution::kRaw, kB, 0, end).size(),
            store.Cycles(HistoryResolution::kRaw, 0, end).size());
}

TEST_F(HistoryStoreTest, ANewFileIsPrivateInWalModeAtTheCurrentVersion) {
  ::umask(0022);
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  ASSERT_EQ(store.Record(CycleAt(kStart, {Sample(kA, 10)})), HistoryProblem::None);
  for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"}) {
    struct stat info {};
    ASSERT_EQ(::stat(name, &info), 0) << name;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
  }
  EXPECT_EQ(Sql(kHistoryFileName, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Sql(kHistoryFileName, "PRAGMA user_version"),
            std::to_string(CurrentHistorySchemaVersion()));
  // A symbolic link under the name is not followed.
  store.Close();
  std::filesystem::create_symlink("history.sqlite", "linked.sqlite");
  EXPECT_NE(store.Open("linked.sqlite", HistoryStore::Access::ReadWrite), HistoryProblem::None);
}

TEST_F(HistoryStoreTest, AFileThatCannotBeUsedIsAProblemAndIsLeftAsItIs) {
  struct Case {
    const char* what;
    std::string content;  // the file's bytes; empty: made by SQLite from `sql`
    const char* sql;
    HistoryProblem problem;
  };
  const std::string page(4096, 'x');
  const Case cases[] = {
      {"not a database", "SQLite format 3" + page, "", HistoryProblem::Damaged},
      {"text", "time,rate\n1,2\n", "", HistoryProblem::Damaged},
      {"newer version", "", "PRAGMA user_version = 99; CREATE TABLE later (x)",
       HistoryProblem::NewerVersion},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(kHistoryFileName);
    if (!c.content.empty())
      std::ofstream(kHistoryFileName, std::ios::binary) << c.content;
    else
      Sql(kHistoryFileName, c.sql);
    ::chmod(kHistoryFileName, 0600);
    const std::string before = test::Slurp(kHistoryFileName);
    for (HistoryStore::Access access :
         {HistoryStore::Access::ReadWrite, HistoryStore::Access::ReadOnly}) {
      EXPECT_EQ(store.Open(kHistoryFileName, access), c.problem) << c.what;
      EXPECT_FALSE(store.IsOpen()) << c.what;
    }
    EXPECT_TRUE(test::Slurp(kHistoryFileName) == before) << c.what;
    EXPECT_FALSE(std::filesystem::exists("history.sqlite-wal")) << c.what;
  }
  // Reading where nothing was recorded yet.
  std::filesystem::remove(kHistoryFileName);
  EXPECT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadOnly), HistoryProblem::Missing);
  EXPECT_FALSE(std::filesystem::exists(kHistoryFileName));
}

TEST_F(HistoryStoreTest, AFileAnotherProgramHoldsLockedIsAProblem) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  ASSERT_EQ(store.Record(CycleAt(kStart, {Sample(kA, 10)})), HistoryProblem::None);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(kHistoryFileName, &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(store.Record(CycleAt(kStart + kMinute, {Sample(kA, 11)})), HistoryProblem::Locked);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Nothing of the refused cycle was kept.
  EXPECT_EQ(store.DeviceRows(HistoryResolution::kHourly, kA, kStart, kStart + kHourMs)[0].samples,
            1);
}

// A history file that is not private to the user (planted by another user, or opened up to
// others) is refused for reading and writing, with the reason, and left exactly as it is.
TEST_F(HistoryStoreTest, AFileNotPrivateToTheUserIsRefused) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  ASSERT_EQ(store.Record(CycleAt(kStart, {Sample(kA, 10)})), HistoryProblem::None);
  store.Close();
  Sql(kHistoryFileName, "PRAGMA wal_checkpoint(TRUNCATE)");
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    mode_t mode;
    bool anotherUser;
    const char* reason;
  };
  const Case cases[] = {
      {"readable by all", 0644, false, "other users have permissions on it (mode 0644)"},
      {"group may write", 0620, false, "other users have permissions on it (mode 0620)"},
      {"others may read", 0604, false, "other users have permissions on it (mode 0604)"},
      {"another user's", 0600, true, "it belongs to another user (uid 65534)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.anotherUser && ::geteuid() != 0) {
      std::printf("SKIPPED: %s needs root to give the file away\n", c.what);
      continue;
    }
    ASSERT_EQ(::chmod(kHistoryFileName, c.mode), 0);
    if (c.anotherUser) {
      ASSERT_EQ(::chown(kHistoryFileName, kNobody, kNobody), 0);
    }
    const std::string before = test::Slurp(kHistoryFileName);
    for (HistoryStore::Access access :
         {HistoryStore::Access::ReadWrite, HistoryStore::Access::ReadOnly}) {
      EXPECT_EQ(store.Open(kHistoryFileName, access), HistoryProblem::NotPrivate);
      EXPECT_EQ(store.LastError(), c.reason);
      EXPECT_FALSE(store.IsOpen());
    }
    EXPECT_TRUE(test::Slurp(kHistoryFileName) == before);
    EXPECT_FALSE(std::filesystem::exists("history.sqlite-wal"));
    if (c.anotherUser) {
      ASSERT_EQ(::chown(kHistoryFileName, ::geteuid(), ::getegid()), 0);
    }
  }
  // Private again, it is used.
  ASSERT_EQ(::chmod(kHistoryFileName, 0600), 0);
  EXPECT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
}

// SQLite takes up the -wal and -shm files beside the file whoever made them: one planted by
// another user, opened up to others or not a regular file is refused, naming it, for reading and
// writing, and left exactly as it is. The program's own private ones are used.
TEST_F(HistoryStoreTest, AWalOrShmFileNotPrivateToTheUserIsRefused) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  ASSERT_EQ(store.Record(CycleAt(kStart, {Sample(kA, 10)})), HistoryProblem::None);
  store.Close();
  struct Case {
    const char* file;
    mode_t mode;
    bool anotherUser;
    bool link;
    std::string reason;
  };
  const Case cases[] = {
      {"history.sqlite-wal", 0666, true, false,
       "history.sqlite-wal: it belongs to another user (uid 65534)"},
      {"history.sqlite-wal", 0644, false, false,
       "history.sqlite-wal: other users have permissions on it (mode 0644)"},
      {"history.sqlite-shm", 0660, false, false,
       "history.sqlite-shm: other users have permissions on it (mode 0660)"},
      {"history.sqlite-shm", 0600, true, false,
       "history.sqlite-shm: it belongs to another user (uid 65534)"},
      {"history.sqlite-wal", 0600, false, true, "history.sqlite-wal: it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.reason);
    if (c.anotherUser && ::geteuid() != 0) {
      std::printf("SKIPPED: %s needs root to give the file away\n", c.reason.c_str());
      continue;
    }
    std::filesystem::remove("history.sqlite-wal");
    std::filesystem::remove("history.sqlite-shm");
    if (c.link) {
      std::ofstream("elsewhere") << "planted";
      std::filesystem::create_symlink("elsewhere", c.file);
    } else {
      std::ofstream(c.file) << "planted";
      ASSERT_EQ(::chmod(c.file, c.mode), 0);
      if (c.anotherUser) {
        ASSERT_EQ(::chown(c.file, 65534, 65534), 0);
      }
    }
    for (HistoryStore::Access access :
         {HistoryStore::Access::ReadWrite, HistoryStore::Access::ReadOnly}) {
      EXPECT_EQ(store.Open(kHistoryFileName, access), HistoryProblem::NotPrivate);
      EXPECT_EQ(store.LastError(), c.reason);
      EXPECT_FALSE(store.IsOpen());
    }
    EXPECT_EQ(test::Slurp(c.link ? "elsewhere" : c.file), "planted");
  }
  // Removed, the store makes its own again and finds what was recorded.
  std::filesystem::remove("history.sqlite-wal");
  std::filesystem::remove("history.sqlite-shm");
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  ASSERT_EQ(store.Record(CycleAt(kStart + kMinute, {Sample(kA, 11)})), HistoryProblem::None);
  EXPECT_EQ(store.DeviceRows(HistoryResolution::kRaw, kA, kStart, kStart + kHourMs).size(), 2u);
  struct stat info {};
  ASSERT_EQ(::stat("history.sqlite-wal", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Two programs that open a new file at once (the window's recorder and another writer) end in
// one file: the second never puts a file of its own in place of the first's, whose connection
// would then write into a file that is gone while sharing the -wal of the new one.
TEST_F(HistoryStoreTest, TwoWritersCreatingTheFileAtOnceShareIt) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    for (const char* name : {"history.sqlite", "history.sqlite-wal", "history.sqlite-shm"})
      std::filesystem::remove(name);
    HistoryProblem problems[2] = {HistoryProblem::Failed, HistoryProblem::Failed};
    auto write = [&problems](int writer) {
      HistoryStore own;
      problems[writer] = own.Open(kHistoryFileName, HistoryStore::Access::ReadWrite);
      if (problems[writer] == HistoryProblem::None)
        problems[writer] = own.Record(CycleAt(kStart + writer * kMinute, {Sample(kA, 10)}));
    };
    std::thread other(write, 1);
    write(0);
    other.join();
    EXPECT_EQ(problems[0], HistoryProblem::None);
    EXPECT_EQ(problems[1], HistoryProblem::None);
    ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadOnly), HistoryProblem::None);
    EXPECT_EQ(store.DeviceRows(HistoryResolution::kRaw, kA, kStart, kStart + kHourMs).size(), 2u);
    store.Close();
  }
}

// A version 1 file with one sample, then a second step that adds a column.
TEST_F(HistoryStoreTest, MigrationTakesAnOlderFileUpInOneTransaction) {
  ASSERT_EQ(store.Open(kHistoryFileName, HistoryStore::Access::ReadWrite), HistoryProblem::None);
  ASSERT_EQ(store.Record(CycleAt(kStart, {Sample(kA, 10)})), HistoryProblem::None);
  store.Close();
  std::vector<HistoryMigration> steps = HistoryMigrations();
  const int current = steps.back().toVersion;
  const std::string columns =
      Sql(kHistoryFileName, "SELECT count(*) FROM pragma_table_info('samples')");

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(kHistoryFileName, &db), SQLITE_OK);
  int error = SQLITE_OK;
  // A failing step leaves the file at its version with nothing of the step before it.
  std::vector<HistoryMigration> failing = steps;
  failing.push_back({current + 1, "ALTER TABLE samples ADD COLUMN snr REAL"});
  failing.push_back({current + 2, "CREATE TABLE broken ("});
  EXPECT_EQ(MigrateHistorySchema(db, failing, error), MigrationOutcome::Failed);
  EXPECT_NE(error, SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(Sql(kHistoryFileName, "PRAGMA user_version"), std::to_string(current));
  EXPECT_EQ(Sql(kHistoryFileName, "SELECT count(*) FROM pragma_table_info('samples')"), columns);

  ASSERT_EQ(sqlite3_open(kHistoryFileName, &db), SQLITE_OK);
  steps.push_back({current + 1, "ALTER TABLE samples ADD COLUMN snr REAL"});
  EXPECT_EQ(MigrateHistorySchema(db, steps, error), MigrationOutcome::Done);
  // Run again it has nothing to do; against the earlier list the file is newer.
  EXPECT_EQ(MigrateHistorySchema(db, steps, error), MigrationOutcome::Done);
  EXPECT_EQ(MigrateHistorySchema(db, HistoryMigrations(), error), MigrationOutcome::NewerVersion);
  sqlite3_close(db);
  EXPECT_EQ(Sql(kHistoryFileName, "PRAGMA user_version"), std::to_string(current + 1));
  EXPECT_EQ(Sql(kHistoryFileName, "SELECT rate FROM samples"), "10.0");
}

}  // namespace
}  // namespace qs
