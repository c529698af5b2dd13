// One prepared SQLite statement, finalized when it goes out of scope, with the few bindings and
// column reads the history store needs.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qs {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql) {
    code_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~SqliteStatement() { sqlite3_finalize(statement_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // SQLITE_OK after a successful preparation, else the failure's result code.
  int PrepareCode() const { return code_; }

  // Parameters are numbered from 1.
  void Bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
  void Bind(int index, double value) { sqlite3_bind_double(statement_, index, value); }
  // NULL when there is no value.
  void Bind(int index, const std::optional<double>& value) {
    if (value)
      sqlite3_bind_double(statement_, index, *value);
    else
      sqlite3_bind_null(statement_, index);
  }
  void Bind(int index, const std::string& value) {
    sqlite3_bind_text(statement_, index, value.c_str(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
  }

  // SQLITE_ROW, SQLITE_DONE or a failure's result code; a statement that failed to prepare
  // reports its preparation's code.
  int Step() { return statement_ != nullptr ? sqlite3_step(statement_) : code_; }
  // Ready to run again with new bindings.
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

  // Columns are numbered from 0.
  int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
  double Real(int column) const { return sqlite3_column_double(statement_, column); }
  std::string Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
  }
  bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int code_ = SQLITE_OK;
};

}  // namespace qs
