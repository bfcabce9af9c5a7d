#pragma once
// The few pieces of the SQLite C interface the state file is written with: a statement that
// finalizes itself, and running a statement text with its error as a value.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/error.hpp"

namespace relvet::state {

struct StatementDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// SQLite's own text of the last failure on db.
inline Error SQLiteError(sqlite3* db) { return Error{sqlite3_errmsg(db), 0}; }

// Runs one or more statements that return no rows.
inline Status Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(SQLiteError(db));
  }
  return {};
}

inline Result<Statement> Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt, nullptr) != SQLITE_OK) {
    return std::unexpected(SQLiteError(db));
  }
  return Statement(stmt);
}

// The single integer a statement such as "PRAGMA user_version" answers.
inline Result<int64_t> QueryInt(sqlite3* db, const char* sql) {
  auto stmt = Prepare(db, sql);
  if (!stmt) return std::unexpected(stmt.error());
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_ROW) return std::unexpected(SQLiteError(db));
  return sqlite3_column_int64(stmt->get(), 0);
}

// Resets a reused statement and its bindings when the call that ran it ends, whatever way.
class ResetOnExit {
 public:
  explicit ResetOnExit(const Statement& stmt) : stmt_(stmt.get()) {}
  ~ResetOnExit() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

inline std::string ColumnText(sqlite3_stmt* stmt, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt, i));
}

}  // namespace relvet::state
