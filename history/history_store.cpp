/*
 * Keeps the link history in an SQLite file at three levels of detail: raw cycles, and two sizes of
 * time bucket that are added to in place. Until Open succeeds, Record and Prune report a failure
 * and the queries return empty lists. Record writes one cycle to the three levels and prunes a
 * bounded number of old times in the same transaction, by a clock that ignores jumps in the cycle
 * times. Writing, pruning and the queries draw on one table of levels for table names, bucket
 * lengths and retention. Fail sorts SQLite's result codes into a HistoryProblem and keeps the
 * error text.
 */
#include "history/history_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "history/history_schema.h"
#include "history/sqlite_statement.h"
#include "platform/safe_file.h"
#include "protocol/mac_text.h"

namespace qs {

namespace {

// How long a write waits for another program's lock before the file counts as locked. The store
// runs on the recorder's own thread, so the wait never holds up a scan cycle.
constexpr int kBusyTimeoutMs = 2000;
// How often the switch to WAL mode is tried again while another program holds the write lock.
constexpr int kWalRetryMs = 10;

// The tables of one level of detail.
struct Level {
  HistoryResolution resolution;
  const char* cyclesTable;
  const char* devicesTable;
  // Shared by both tables of the level, so one query pattern serves either. Raw rows hold the
  // cycle's own time here, bucket rows the bucket's start.
  const char* timeColumn;
  int64_t lengthMs;  // a bucket's length; 0 for raw samples
  int64_t retentionMs;
};

// Raw comes first because LevelOf falls back to the first entry. Write takes the bucket tables for
// cycles from here but names the device tables five_minute and hourly itself, so a further level
// needs a change there too.
constexpr Level kLevels[] = {
    {HistoryResolution::kRaw, "cycles", "samples", "time_ms", 0, kRawRetentionMs},
    {HistoryResolution::kFiveMinute, "five_minute_cycles", "five_minute", "start_ms", kFiveMinuteMs,
     kFiveMinuteRetentionMs},
    {HistoryResolution::kHourly, "hourly_cycles", "hourly", "start_ms", kHourMs,
     kHourlyRetentionMs},
};

const Level& LevelOf(HistoryResolution resolution) {
  for (const Level& level : kLevels)
    if (level.resolution == resolution) return level;
  return kLevels[0];
}

// The earliest time a point of `level` may have to reach into [sinceMs, ...): a bucket that
// started before `sinceMs` but ends after it counts.
int64_t FirstTime(const Level& level, int64_t sinceMs) {
  // With sinceMs 1,000,000 and buckets of 300,000 the result is 700,001: a bucket started at
  // 700,000 ends exactly at sinceMs and stays out, one started at 700,001 still covers the last
  // millisecond before its end and comes in.
  return level.lengthMs == 0 ? sinceMs : sinceMs - level.lengthMs + 1;
}

// Rounds down to a multiple of the length: 1,000,000 with a length of 300,000 leaves 100,000 and
// gives 900,000. C++ gives a negative remainder for a negative time, hence the correction: -1
// falls into the bucket at -300,000, not the one at 0.
int64_t BucketStart(int64_t timeMs, int64_t lengthMs) {
  const int64_t rest = timeMs % lengthMs;
  return timeMs - (rest < 0 ? rest + lengthMs : rest);
}

bool Done(int code) {
  return code == SQLITE_DONE || code == SQLITE_OK;
}

// A cycle's device (or the adapter's local average) added to the bucket it falls into.
// An AV device's TX and RX sums grow with it; a 1.0 device's stay NULL.
std::string AddToDeviceBucket(const std::string& table) {
  // The first sample sets low, rate_sum and high to the same rate; later ones merge. Rates 10 and
  // then 14 leave samples 2, low 10, rate_sum 24 and high 14, so a reader gets the mean 12. Fails
  // and drops keep the highest value seen, not a total. The key has no adapter, so a device seen
  // through two adapters shares one bucket. In SQL, NULL plus a number is NULL: a TX or RX sum
  // that starts as NULL stays so.
  return "INSERT INTO " + table +
         " (start_ms, device, samples, low, rate_sum, high, fails, drops, tx_sum, rx_sum) "
         "VALUES (?1, ?2, 1, ?3, ?3, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (start_ms, device) DO UPDATE "
         "SET samples = samples + 1, low = min(low, excluded.low), "
         "rate_sum = rate_sum + excluded.rate_sum, high = max(high, excluded.high), "
         "fails = max(fails, excluded.fails), drops = max(drops, excluded.drops), "
         "tx_sum = tx_sum + excluded.tx_sum, rx_sum = rx_sum + excluded.rx_sum";
}
std::string AddToCycleBucket(const std::string& table) {
  // Unlike the device buckets, these are kept per adapter; Cycles adds the adapters up when it
  // reads.
  return "INSERT INTO " + table +
         " (start_ms, adapter, cycles, low, rate_sum, high) "
         "VALUES (?1, ?2, 1, ?3, ?3, ?3) ON CONFLICT (start_ms, adapter) DO UPDATE SET "
         "cycles = cycles + 1, low = min(low, excluded.low), "
         "rate_sum = rate_sum + excluded.rate_sum, high = max(high, excluded.high)";
}

}  // namespace

std::string HistoryProblemText(HistoryProblem problem) {
  // Stays as it is for Failed, the one case that only breaks. The cases that return a whole
  // sentence do so because the shared ending does not fit them: a locked file, for one, is tried
  // again without a restart.
  const char* cause = "cannot be used";
  switch (problem) {
    case HistoryProblem::None:
      return "";
    case HistoryProblem::Missing:
      return "No link history has been recorded here yet (history.sqlite is missing).";
    case HistoryProblem::Damaged:
      cause = "is damaged or is not a history file";
      break;
    case HistoryProblem::Locked:
      return "The link history file history.sqlite is locked by another program. Monitoring "
             "goes on, and the link history is recorded again as soon as the file is free.";
    case HistoryProblem::ReadOnly:
      cause = "cannot be written";
      break;
    case HistoryProblem::NewerVersion:
      cause = "was written by a newer version of the program";
      break;
    case HistoryProblem::NotPrivate:
      return "The link history file history.sqlite, or its -wal or -shm file beside it, is not "
             "private to you: it belongs to another user, or other users may read or change it. "
             "Monitoring goes on, but the link history is not recorded until the program is "
             "started again; the files are left as they are. Remove the file that is not yours, "
             "or make yours private with: chmod 600 history.sqlite*";
    case HistoryProblem::Failed:
      break;
  }
  return std::string("The link history file history.sqlite ") + cause +
         ". Monitoring goes on, but the link history is not recorded until the program is "
         "started again; the file is left as it is.";
}

HistoryStore::~HistoryStore() {
  Close();
}

void HistoryStore::Close() {
  // sqlite3_close refuses to close a connection that still has unfinalized statements, so no
  // statement on db_ may outlive this call.
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
  // The numbers are row ids of the file just closed; another file may number the same MACs
  // differently. The clock members are left alone, so they carry over to the next Open.
  numbers_.clear();
}

HistoryProblem HistoryStore::Fail(int code) {
  // sqlite3_errmsg describes the latest call on the connection, so call Fail before anything else
  // uses db_. Without a connection only the code's general text is left.
  lastError_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  // The low byte is the primary code; extended codes carry detail above it. SQLITE_BUSY_SNAPSHOT,
  // 517, is 2 * 256 + 5 and so counts as SQLITE_BUSY, 5.
  switch (code & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
      return HistoryProblem::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return HistoryProblem::Locked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return HistoryProblem::ReadOnly;
    default:
      return HistoryProblem::Failed;
  }
}

HistoryProblem HistoryStore::Exec(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return code == SQLITE_OK ? HistoryProblem::None : Fail(code);
}

HistoryProblem HistoryStore::Open(const std::string& path, Access access) {
  Close();
  lastError_.clear();
  struct stat info {};
  // lstat looks at a symbolic link itself rather than its target, so a link fails the regular-file
  // test below instead of being followed.
  if (::lstat(path.c_str(), &info) != 0) {
    // A reader never creates the file: for it, an absent file is an answer, Missing. Only a writer
    // with ENOENT goes on to create one.
    if (errno != ENOENT || access == Access::ReadOnly) {
      lastError_ = std::strerror(errno);
      return errno == ENOENT ? HistoryProblem::Missing : HistoryProblem::Failed;
    }
    // An empty file is an empty database; SQLite would create it with the umask's mode. A file
    // another program created meanwhile is kept and opened, never replaced: a connection to a
    // replaced file would share the -wal and -shm files of the new one.
    if (!CreatePrivateFileIfMissing(path) || ::lstat(path.c_str(), &info) != 0) {
      lastError_ = std::strerror(errno);
      return errno == EACCES || errno == EROFS || errno == EPERM ? HistoryProblem::ReadOnly
                                                                 : HistoryProblem::Failed;
    }
  }
  if (!S_ISREG(info.st_mode)) {
    lastError_ = "not a regular file";
    return HistoryProblem::Damaged;
  } else if (std::string problem = PrivateFileProblem(info); !problem.empty()) {
    lastError_ = problem;
    return HistoryProblem::NotPrivate;
  }
  // SQLite takes up the -wal and -shm files that stand beside the file, whoever made them: one
  // that is not the user's own and private would hand the writes to someone else.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string companion = path + suffix;
    // No companion file is the normal state after a clean close; SQLite makes its own when it
    // needs them.
    if (::lstat(companion.c_str(), &info) != 0) continue;
    const std::string problem =
        S_ISREG(info.st_mode) ? PrivateFileProblem(info) : "it is not a regular file";
    if (problem.empty()) continue;
    // Only the file name goes into the message: "data/history.sqlite-wal" is reported as
    // "history.sqlite-wal".
    const size_t slash = companion.rfind('/');
    lastError_ = companion.substr(slash == std::string::npos ? 0 : slash + 1) + ": " + problem;
    return HistoryProblem::NotPrivate;
  }

  // SQLITE_OPEN_CREATE is left out, so a file that vanishes after the checks makes the open fail
  // instead of being made anew with the umask's mode. NOFOLLOW has SQLite itself refuse a symbolic
  // link.
  const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                    SQLITE_OPEN_NOFOLLOW;
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  // SQLite usually hands back a connection even when opening fails. Fail reads its message, and
  // the Close at the end of Open releases it.
  HistoryProblem problem = code == SQLITE_OK ? HistoryProblem::None : Fail(code);
  if (problem == HistoryProblem::None) {
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // SQLite falls back to reading a file it may not write.
    if (access == Access::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
      lastError_ = "the file is read-only";
      problem = HistoryProblem::ReadOnly;
    }
  }
  // The version is read before anything is written, so a newer file is left exactly as it is.
  int version = 0;
  if (problem == HistoryProblem::None) {
    SqliteStatement read(db_, "PRAGMA user_version");
    const int step = read.Step();
    if (step == SQLITE_ROW)
      version = static_cast<int>(read.Int(0));
    else
      problem = Fail(step);
  }
  if (problem == HistoryProblem::None && version > CurrentHistorySchemaVersion()) {
    lastError_ = "schema version " + std::to_string(version);
    problem = HistoryProblem::NewerVersion;
  }
  // Newer files are already ruled out, so the version is lower here, and a reader may not migrate.
  // Version 0 means the tables were never made, which to the user is the same as no history yet.
  if (problem == HistoryProblem::None && access == Access::ReadOnly &&
      version != CurrentHistorySchemaVersion()) {
    problem = version == 0 ? HistoryProblem::Missing : HistoryProblem::Failed;
    lastError_ = "the file's schema is older; recording brings it up to date";
  }
  if (problem == HistoryProblem::None && access == Access::ReadWrite) {
    // Entering WAL mode turns a read into a write, which SQLite refuses at once rather than wait
    // for another program's write lock (the busy timeout does not apply): another program that
    // opens a new file at the same moment is waited out here for as long.
    problem = Exec("PRAGMA journal_mode = WAL");
    // At most 2000 / 10 = 200 further tries. Any result other than Locked, good or bad, ends the
    // wait.
    for (int waited = 0; problem == HistoryProblem::Locked && waited < kBusyTimeoutMs;
         waited += kWalRetryMs) {
      sqlite3_sleep(kWalRetryMs);
      problem = Exec("PRAGMA journal_mode = WAL");
    }
    // In WAL mode, NORMAL does not sync the log at each commit: a power cut can lose the latest
    // cycles but does not corrupt the file.
    if (problem == HistoryProblem::None) problem = Exec("PRAGMA synchronous = NORMAL");
    int error = SQLITE_OK;
    if (problem == HistoryProblem::None) {
      // The migration reads the version again under the write lock, so NewerVersion can still turn
      // up here if another program upgraded the file after the check above.
      switch (MigrateHistorySchema(db_, HistoryMigrations(), error)) {
        case MigrationOutcome::Done:
          break;
        case MigrationOutcome::NewerVersion:
          problem = HistoryProblem::NewerVersion;
          break;
        case MigrationOutcome::Failed:
          problem = Fail(error);
          break;
      }
    }
  }
  // Seeded by the first successful Open only. A later Open of this store keeps the clocks that
  // Record has advanced.
  if (problem == HistoryProblem::None && !clockSet_) {
    clockSet_ = true;
    lastCycleMs_ = pruneClockMs_ = NewestStoredTime();
  }
  if (problem != HistoryProblem::None) Close();
  return problem;
}

int64_t HistoryStore::NewestStoredTime() {
  // Bucket starts count as well, so a file whose raw rows are all gone still yields a time. With
  // no rows the maximum is NULL and the result 0, which Record takes as an empty file.
  SqliteStatement read(db_,
                       "SELECT max(t) FROM (SELECT max(time_ms) AS t FROM cycles UNION ALL "
                       "SELECT max(start_ms) FROM five_minute_cycles UNION ALL "
                       "SELECT max(start_ms) FROM hourly_cycles)");
  return read.Step() == SQLITE_ROW && !read.IsNull(0) ? read.Int(0) : 0;
}

// Returns the row id that stands for a MAC, or for a slot and MAC pair; a negative slot means a
// device. Ids are cached by key, and the two kinds of key cannot collide, since an adapter's
// starts with its slot and a slash. 0 means failure, as SQLite numbers such rows from 1.
int64_t HistoryStore::NumberOf(const std::string& key, const char* insert, const char* select,
                               int slot) {
  const auto known = numbers_.find(key);
  if (known != numbers_.end()) return known->second;
  // An adapter's key is "slot/NIC MAC"; the MAC text is what the table holds.
  const std::string mac = slot < 0 ? key : key.substr(key.find('/') + 1);
  // The insert yields no row whether it added one or ignored a duplicate, so the loop moves on to
  // the select, which finds the id in both cases.
  for (const char* sql : {insert, select}) {
    SqliteStatement statement(db_, sql);
    statement.Bind(1, mac);
    if (slot >= 0) statement.Bind(2, static_cast<int64_t>(slot));
    const int code = statement.Step();
    if (code == SQLITE_ROW) return numbers_[key] = statement.Int(0);
    if (!Done(code)) {
      Fail(code);
      return 0;
    }
  }
  return 0;
}

// Expects Record's open transaction: it returns at the first error with some rows already written,
// and Record's rollback takes those back.
HistoryProblem HistoryStore::Write(const HistoryCycle& cycle) {
  const int64_t adapter =
      NumberOf(std::to_string(cycle.adapterIndex) + "/" + MacText(cycle.nicMac.data()),
               "INSERT OR IGNORE INTO adapters (nic_mac, slot) VALUES (?1, ?2)",
               "SELECT id FROM adapters WHERE nic_mac = ?1 AND slot = ?2", cycle.adapterIndex);
  if (adapter == 0) return Fail(sqlite3_errcode(db_));

  SqliteStatement addCycle(db_,
                           "INSERT OR REPLACE INTO cycles (time_ms, adapter, local_average, "
                           "local_fails, local_drops) VALUES (?1, ?2, ?3, ?4, ?5)");
  addCycle.Bind(1, cycle.timeMs);
  addCycle.Bind(2, adapter);
  addCycle.Bind(3, cycle.localAverage);
  addCycle.Bind(4, static_cast<int64_t>(cycle.localFails));
  addCycle.Bind(5, static_cast<int64_t>(cycle.localDrops));
  int code = addCycle.Step();
  if (!Done(code)) return Fail(code);
  for (const Level& level : kLevels) {
    // The raw level has no buckets; its row was written just above.
    if (level.lengthMs == 0) continue;
    SqliteStatement bucket(db_, AddToCycleBucket(level.cyclesTable).c_str());
    bucket.Bind(1, BucketStart(cycle.timeMs, level.lengthMs));
    bucket.Bind(2, adapter);
    bucket.Bind(3, cycle.localAverage);
    code = bucket.Step();
    if (!Done(code)) return Fail(code);
  }

  SqliteStatement addSample(db_,
                            "INSERT OR REPLACE INTO samples (time_ms, device, adapter, rate, "
                            "lowest, highest, fails, drops, misses, kind, tx_rate, rx_rate) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  // These statements are prepared once and reused for each device of the cycle.
  SqliteStatement fiveMinute(db_, AddToDeviceBucket("five_minute").c_str());
  SqliteStatement hourly(db_, AddToDeviceBucket("hourly").c_str());
  for (const HistorySample& sample : cycle.devices) {
    // Both stay empty for a device without an entry in avRates and are stored as NULL, which is
    // how a 1.0 device's rows are told apart.
    std::optional<double> txRate, rxRate;
    for (const HistoryAvRates& rates : cycle.avRates) {
      if (rates.device != sample.device) continue;
      txRate = rates.txRate;
      rxRate = rates.rxRate;
    }
    const int64_t device =
        NumberOf(MacText(sample.device.data()), "INSERT OR IGNORE INTO devices (mac) VALUES (?1)",
                 "SELECT id FROM devices WHERE mac = ?1", -1);
    if (device == 0) return Fail(sqlite3_errcode(db_));
    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    addSample.Reset();
    addSample.Bind(1, cycle.timeMs);
    addSample.Bind(2, device);
    addSample.Bind(3, adapter);
    addSample.Bind(4, sample.rate);
    addSample.Bind(5, sample.lowest);
    addSample.Bind(6, sample.highest);
    addSample.Bind(7, static_cast<int64_t>(sample.fails));
    addSample.Bind(8, static_cast<int64_t>(sample.drops));
    addSample.Bind(9, static_cast<int64_t>(sample.misses));
    addSample.Bind(10, static_cast<int64_t>(sample.kind));
    addSample.Bind(11, txRate);
    addSample.Bind(12, rxRate);
    code = addSample.Step();
    if (!Done(code)) return Fail(code);
    for (auto [statement, length] : {std::pair{&fiveMinute, kFiveMinuteMs}, {&hourly, kHourMs}}) {
      statement->Reset();
      statement->Bind(1, BucketStart(cycle.timeMs, length));
      statement->Bind(2, device);
      // Only the cycle's rate enters the buckets, so their low and high are extremes of that rate;
      // the sample's own lowest and highest are kept in the raw row alone.
      statement->Bind(3, sample.rate);
      statement->Bind(4, static_cast<int64_t>(sample.fails));
      statement->Bind(5, static_cast<int64_t>(sample.drops));
      statement->Bind(6, txRate);
      statement->Bind(7, rxRate);
      code = statement->Step();
      if (!Done(code)) return Fail(code);
    }
  }
  return HistoryProblem::None;
}

HistoryProblem HistoryStore::Record(const HistoryCycle& cycle, int pruneBudget) {
  if (db_ == nullptr) return HistoryProblem::Failed;
  // An empty file starts the clock at its first cycle.
  const bool empty = lastCycleMs_ == 0;
  const int64_t step = cycle.timeMs - lastCycleMs_;
  // A step back, or one longer than kDayMs, is out of step. That includes a plain pause of that
  // length between two cycles.
  const bool inStep = empty || (step >= 0 && step <= kDayMs);
  // The prune clock advances by steps between cycles, not to the cycle's time. From 1,000 to 3,000
  // it gains 2,000; a system clock set a year ahead adds nothing, so it cannot make the whole
  // history look expired. The cycle after the jump is measured from the new time and counts
  // normally again.
  const int64_t clock = empty ? cycle.timeMs : pruneClockMs_ + (inStep ? step : 0);
  // Takes the write lock at once, so a file locked by another program shows up here, before any
  // row is written and with nothing to roll back.
  HistoryProblem problem = Exec("BEGIN IMMEDIATE");
  if (problem != HistoryProblem::None) return problem;
  problem = Write(cycle);
  if (problem == HistoryProblem::None) problem = Prune(clock, pruneBudget);
  if (problem == HistoryProblem::None) problem = Exec("COMMIT");
  if (problem != HistoryProblem::None) {
    // Called directly rather than through Exec, so that a rollback that fails in its turn does not
    // overwrite the error text of the real cause.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return problem;
  }
  // The clocks move only after the commit. A dropped cycle leaves them as they were, and the next
  // step is measured from the last cycle recorded.
  pruneClockMs_ = clock;
  lastCycleMs_ = cycle.timeMs;
  clockJumped_ = !inStep;
  return HistoryProblem::None;
}

// Deletes, level by level, what is past its retention, at most `budget` distinct times each, so a
// large backlog shrinks over many cycles instead of holding up one. When given, `deleted` receives
// the number of rows removed, which can be far higher than the budget.
HistoryProblem HistoryStore::Prune(int64_t nowMs, int budget, int* deleted) {
  if (deleted != nullptr) *deleted = 0;
  if (db_ == nullptr) return HistoryProblem::Failed;
  for (const Level& level : kLevels) {
    // The newest of the `budget` oldest times past the retention: everything up to it goes.
    const int64_t cutoff = nowMs - level.retentionMs - level.lengthMs;
    char sql[256];
    // DISTINCT makes the budget count times, not rows, as several adapters can share a time. Only
    // names from kLevels are formatted into the text; values are bound.
    std::snprintf(sql, sizeof sql,
                  "SELECT max(t) FROM (SELECT DISTINCT %s AS t FROM %s WHERE %s < ?1 "
                  "ORDER BY %s LIMIT ?2)",
                  level.timeColumn, level.cyclesTable, level.timeColumn, level.timeColumn);
    SqliteStatement last(db_, sql);
    last.Bind(1, cutoff);
    last.Bind(2, static_cast<int64_t>(budget));
    const int code = last.Step();
    // An aggregate without GROUP BY gives exactly one row, so anything else is an error. NULL in
    // it means nothing is old enough.
    if (code != SQLITE_ROW) return Fail(code);
    if (last.IsNull(0)) continue;
    const int64_t through = last.Int(0);
    for (const char* table : {level.devicesTable, level.cyclesTable}) {
      std::snprintf(sql, sizeof sql, "DELETE FROM %s WHERE %s <= ?1", table, level.timeColumn);
      SqliteStatement remove(db_, sql);
      remove.Bind(1, through);
      const int removed = remove.Step();
      if (!Done(removed)) return Fail(removed);
      if (deleted != nullptr) *deleted += sqlite3_changes(db_);
    }
  }
  return HistoryProblem::None;
}

std::vector<HistoryRow> HistoryStore::DeviceRows(HistoryResolution resolution,
                                                 const MacAddress& device, int64_t sinceMs,
                                                 int64_t untilMs) const {
  std::vector<HistoryRow> rows;
  if (db_ == nullptr) return rows;
  const Level& level = LevelOf(resolution);
  char sql[480];
  // Both queries return the same nine columns, so one loop reads either. A raw sample stands for
  // its own mean, low and high with a count of 1; a bucket's means are its sums divided by its
  // samples, and a NULL sum gives a NULL mean.
  if (level.lengthMs == 0)
    std::snprintf(sql, sizeof sql,
                  "SELECT s.time_ms, s.rate, s.rate, s.rate, s.fails, s.drops, 1, s.tx_rate, "
                  "s.rx_rate FROM samples s JOIN devices d ON d.id = s.device WHERE d.mac = ?1 "
                  "AND s.time_ms >= ?2 AND s.time_ms < ?3 ORDER BY s.time_ms");
  else
    std::snprintf(sql, sizeof sql,
                  "SELECT b.start_ms, b.rate_sum / b.samples, b.low, b.high, b.fails, b.drops, "
                  "b.samples, b.tx_sum / b.samples, b.rx_sum / b.samples FROM %s b JOIN devices "
                  "d ON d.id = b.device WHERE d.mac = ?1 AND b.start_ms >= ?2 AND b.start_ms < "
                  "?3 ORDER BY b.start_ms",
                  level.devicesTable);
  SqliteStatement read(db_, sql);
  read.Bind(1, MacText(device.data()));
  // For buckets this lies before sinceMs, so the first row's time may be earlier than the caller
  // asked for.
  read.Bind(2, FirstTime(level, sinceMs));
  read.Bind(3, untilMs);
  auto optionalReal = [&read](int column) {
    return read.IsNull(column) ? std::nullopt : std::optional<double>(read.Real(column));
  };
  // Whatever is not a row ends the loop, so a read that fails midway returns the rows fetched so
  // far.
  while (read.Step() == SQLITE_ROW)
    rows.push_back({read.Int(0), read.Real(1), read.Real(2), read.Real(3),
                    static_cast<uint32_t>(read.Int(4)), static_cast<uint32_t>(read.Int(5)),
                    static_cast<int>(read.Int(6)), optionalReal(7), optionalReal(8)});
  return rows;
}

std::vector<HistoryCycleCount> HistoryStore::Cycles(HistoryResolution resolution, int64_t sinceMs,
                                                    int64_t untilMs) const {
  std::vector<HistoryCycleCount> cycles;
  if (db_ == nullptr) return cycles;
  const Level& level = LevelOf(resolution);
  char sql[300];
  // Grouping by time merges the adapters: buckets of 3 and 2 cycles with the same start come back
  // as one entry of 5. A raw row is one cycle, so there the rows are counted.
  std::snprintf(
      sql, sizeof sql, "SELECT %s, %s FROM %s WHERE %s >= ?1 AND %s < ?2 GROUP BY %s ORDER BY %s",
      level.timeColumn, level.lengthMs == 0 ? "count(*)" : "sum(cycles)", level.cyclesTable,
      level.timeColumn, level.timeColumn, level.timeColumn, level.timeColumn);
  SqliteStatement read(db_, sql);
  read.Bind(1, FirstTime(level, sinceMs));
  read.Bind(2, untilMs);
  while (read.Step() == SQLITE_ROW) cycles.push_back({read.Int(0), static_cast<int>(read.Int(1))});
  return cycles;
}

std::vector<MacAddress> HistoryStore::Devices(HistoryResolution resolution, int64_t sinceMs,
                                              int64_t untilMs) const {
  std::vector<MacAddress> devices;
  if (db_ == nullptr) return devices;
  const Level& level = LevelOf(resolution);
  char sql[300];
  // Looks for devices with at least one row in the range; the order is that of the MAC text.
  std::snprintf(sql, sizeof sql,
                "SELECT mac FROM devices WHERE id IN (SELECT DISTINCT device FROM %s WHERE %s >= "
                "?1 AND %s < ?2) ORDER BY mac",
                level.devicesTable, level.timeColumn, level.timeColumn);
  SqliteStatement read(db_, sql);
  read.Bind(1, FirstTime(level, sinceMs));
  read.Bind(2, untilMs);
  while (read.Step() == SQLITE_ROW) {
    MacAddress mac{};
    // Text that does not parse as a MAC is left out of the result instead of failing the query.
    if (ParseMacText(read.Text(0), mac.data())) devices.push_back(mac);
  }
  return devices;
}

}  // namespace qs
