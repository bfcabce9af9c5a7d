#include "state/schema.hpp"

#include <fmt/format.h>

#include <iterator>

#include "state/sql.hpp"
#include "state/store.hpp"

namespace relvet::state {
namespace {

struct StepContext {
  const std::string& Host;
  int64_t Now;
};

// Version 1, the first layout. Files rows carry no rowid and short column names cost
// nothing per row, so a file recorded stays near its path's length plus a few integers.
Status CreateFirstLayout(sqlite3* db, const StepContext& context) {
  if (auto st = Exec(db, fmt::format("PRAGMA application_id = {};", kApplicationId).c_str()); !st) {
    return st;
  }
  if (auto st = Exec(db,
                     "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
                     "CREATE TABLE releases("
                     "  id INTEGER PRIMARY KEY,"
                     "  host TEXT NOT NULL,"
                     "  path TEXT NOT NULL UNIQUE,"
                     "  category TEXT NOT NULL,"
                     "  passed INTEGER NOT NULL,"
                     "  sfv_passed INTEGER, sfv_total INTEGER,"
                     "  zip_passed INTEGER, zip_total INTEGER,"
                     "  checked_at INTEGER NOT NULL,"
                     "  full_read_at INTEGER,"
                     "  listing INTEGER NOT NULL,"
                     "  parent INTEGER REFERENCES releases(id) ON DELETE CASCADE,"
                     "  position INTEGER);"
                     "CREATE INDEX releases_parent ON releases(parent);"
                     "CREATE TABLE files("
                     "  release INTEGER NOT NULL REFERENCES releases(id) ON DELETE CASCADE,"
                     "  path TEXT NOT NULL,"
                     "  size INTEGER NOT NULL,"
                     "  modified_ns INTEGER NOT NULL,"
                     "  inode INTEGER NOT NULL,"
                     "  device INTEGER NOT NULL,"
                     "  crc32 INTEGER NOT NULL,"
                     "  read_at INTEGER NOT NULL,"
                     "  passed INTEGER NOT NULL,"
                     "  PRIMARY KEY(release, path)) WITHOUT ROWID;");
      !st) {
    return st;
  }
  auto insert = Prepare(db, "INSERT INTO meta(key, value) VALUES('host', ?1), ('created_at', ?2)");
  if (!insert) return std::unexpected(insert.error());
  sqlite3_bind_text(insert->get(), 1, context.Host.data(), static_cast<int>(context.Host.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(insert->get(), 2, std::to_string(context.Now).c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(insert->get()) != SQLITE_DONE) return std::unexpected(SQLiteError(db));
  return {};
}

using Step = Status (*)(sqlite3* db, const StepContext& context);

// Step i takes a file from version i - 1 to version i; a new layout adds one step at the end.
constexpr Step kSteps[] = {CreateFirstLayout};
static_assert(std::size(kSteps) == kSchemaVersion);

}  // namespace

Status Migrate(sqlite3* db, int from, const std::string& host, int64_t now) {
  const StepContext context{host, now};
  for (int version = from + 1; version <= kSchemaVersion; ++version) {
    if (auto st = Exec(db, "BEGIN IMMEDIATE"); !st) return st;
    Status st = kSteps[version - 1](db, context);
    if (st) st = Exec(db, fmt::format("PRAGMA user_version = {}", version).c_str());
    if (st) st = Exec(db, "COMMIT");
    if (!st) {
      // The step's own error says what went wrong; the rollback only undoes it.
      (void)Exec(db, "ROLLBACK");
      return st;
    }
  }
  return {};
}

}  // namespace relvet::state
