// The history file's schema and its migrations. The file's `PRAGMA user_version` is the version
// of the schema it holds (0: an empty file); each step takes a file from the version before it to
// its own, and a file is brought up to date in one transaction, so it is never left half migrated.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace qs {

struct HistoryMigration {
  int toVersion;    // the version the step leaves the file at: the step before's plus one
  std::string sql;  // statements run in order
};

// The steps from an empty file to the current schema.
const std::vector<HistoryMigration>& HistoryMigrations();
// The version the last step leaves a file at.
int CurrentHistorySchemaVersion();

enum class MigrationOutcome {
  Done,          // the file is at the last step's version (perhaps it already was)
  NewerVersion,  // the file's version is beyond the last step's: left untouched
  Failed,        // a step failed; the file is as it was (the SQLite result code in `error`)
};

// Brings `db` from its user_version to the last version of `steps`, all steps in one
// transaction.
MigrationOutcome MigrateHistorySchema(sqlite3* db, const std::vector<HistoryMigration>& steps,
                                      int& error);

}  // namespace qs
