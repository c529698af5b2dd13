#include "history/history_schema.h"

#include <sqlite3.h>

namespace qs {

namespace {

// Version 1. Adapters and devices are numbered once; the other tables refer to them by number.
// Times are unix milliseconds: a cycle's end, or a bucket's start. Each level (raw, 5-minute,
// hourly) has a table of cycles with the adapter's local average and a table of device samples,
// both keyed by time first so that pruning the oldest rows reads them in order; the device tables
// have an index by device and time for the queries. Buckets keep the sum of the rates, not the
// mean, so that a cycle can be added to them in place.
constexpr char kVersion1[] = R"sql(
CREATE TABLE adapters (
  id INTEGER PRIMARY KEY,
  slot INTEGER NOT NULL,
  nic_mac TEXT NOT NULL,
  UNIQUE (slot, nic_mac));
CREATE TABLE devices (
  id INTEGER PRIMARY KEY,
  mac TEXT NOT NULL UNIQUE);
CREATE TABLE cycles (
  time_ms INTEGER NOT NULL,
  adapter INTEGER NOT NULL REFERENCES adapters (id),
  local_average REAL NOT NULL,
  local_fails INTEGER NOT NULL,
  local_drops INTEGER NOT NULL,
  PRIMARY KEY (time_ms, adapter)) WITHOUT ROWID;
CREATE TABLE samples (
  time_ms INTEGER NOT NULL,
  device INTEGER NOT NULL REFERENCES devices (id),
  adapter INTEGER NOT NULL REFERENCES adapters (id),
  rate REAL NOT NULL,
  lowest REAL NOT NULL,
  highest REAL NOT NULL,
  fails INTEGER NOT NULL,
  drops INTEGER NOT NULL,
  misses INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  PRIMARY KEY (time_ms, device, adapter)) WITHOUT ROWID;
CREATE INDEX samples_by_device ON samples (device, time_ms);
CREATE TABLE five_minute_cycles (
  start_ms INTEGER NOT NULL,
  adapter INTEGER NOT NULL REFERENCES adapters (id),
  cycles INTEGER NOT NULL,
  low REAL NOT NULL,
  rate_sum REAL NOT NULL,
  high REAL NOT NULL,
  PRIMARY KEY (start_ms, adapter)) WITHOUT ROWID;
CREATE TABLE five_minute (
  start_ms INTEGER NOT NULL,
  device INTEGER NOT NULL REFERENCES devices (id),
  samples INTEGER NOT NULL,
  low REAL NOT NULL,
  rate_sum REAL NOT NULL,
  high REAL NOT NULL,
  fails INTEGER NOT NULL,
  drops INTEGER NOT NULL,
  PRIMARY KEY (start_ms, device)) WITHOUT ROWID;
CREATE INDEX five_minute_by_device ON five_minute (device, start_ms);
CREATE TABLE hourly_cycles (
  start_ms INTEGER NOT NULL,
  adapter INTEGER NOT NULL REFERENCES adapters (id),
  cycles INTEGER NOT NULL,
  low REAL NOT NULL,
  rate_sum REAL NOT NULL,
  high REAL NOT NULL,
  PRIMARY KEY (start_ms, adapter)) WITHOUT ROWID;
CREATE TABLE hourly (
  start_ms INTEGER NOT NULL,
  device INTEGER NOT NULL REFERENCES devices (id),
  samples INTEGER NOT NULL,
  low REAL NOT NULL,
  rate_sum REAL NOT NULL,
  high REAL NOT NULL,
  fails INTEGER NOT NULL,
  drops INTEGER NOT NULL,
  PRIMARY KEY (start_ms, device)) WITHOUT ROWID;
CREATE INDEX hourly_by_device ON hourly (device, start_ms);
)sql";

// Version 2: HomePlug AV devices have a TX and an RX rate. Their samples keep both beside `rate`
// (which holds the TX rate, the rate towards the device as for a 1.0 device), the buckets their
// sums; both are NULL for 1.0 devices, so every 1.0 row reads as before.
constexpr char kVersion2[] = R"sql(
ALTER TABLE samples ADD COLUMN tx_rate REAL;
ALTER TABLE samples ADD COLUMN rx_rate REAL;
ALTER TABLE five_minute ADD COLUMN tx_sum REAL;
ALTER TABLE five_minute ADD COLUMN rx_sum REAL;
ALTER TABLE hourly ADD COLUMN tx_sum REAL;
ALTER TABLE hourly ADD COLUMN rx_sum REAL;
)sql";

int UserVersion(sqlite3* db, int& error) {
  sqlite3_stmt* statement = nullptr;
  error = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
  int version = -1;
  if (error == SQLITE_OK) {
    error = sqlite3_step(statement);
    if (error == SQLITE_ROW) {
      version = sqlite3_column_int(statement, 0);
      error = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return version;
}

}  // namespace

const std::vector<HistoryMigration>& HistoryMigrations() {
  static const std::vector<HistoryMigration> steps = {{1, kVersion1}, {2, kVersion2}};
  return steps;
}

int CurrentHistorySchemaVersion() {
  return HistoryMigrations().back().toVersion;
}

MigrationOutcome MigrateHistorySchema(sqlite3* db, const std::vector<HistoryMigration>& steps,
                                      int& error) {
  const int last = steps.empty() ? 0 : steps.back().toVersion;
  // Read and written under one write lock, so two programs opening a new file at once do not
  // both create the tables.
  error = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (error != SQLITE_OK) return MigrationOutcome::Failed;
  int version = UserVersion(db, error);
  if (error == SQLITE_OK && version > last) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return MigrationOutcome::NewerVersion;
  }
  for (const HistoryMigration& step : steps) {
    if (error != SQLITE_OK) break;
    if (step.toVersion <= version) continue;
    error = sqlite3_exec(db, step.sql.c_str(), nullptr, nullptr, nullptr);
    if (error != SQLITE_OK) break;
    const std::string set = "PRAGMA user_version = " + std::to_string(step.toVersion);
    error = sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr);
    version = step.toVersion;
  }
  if (error == SQLITE_OK) error = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (error == SQLITE_OK) return MigrationOutcome::Done;
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return MigrationOutcome::Failed;
}

}  // namespace qs
