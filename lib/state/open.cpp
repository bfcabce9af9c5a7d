#include "state/store.hpp"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

#include "state/connection.hpp"
#include "state/schema.hpp"
#include "state/sql.hpp"

namespace relvet::state {
namespace {

std::string ThisHost() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return "unknown";
  return name;
}

// "10 s", "0.2 s": whole seconds from one second up, a fraction below.
std::string WaitText(std::chrono::milliseconds wait) {
  const int64_t ms = wait.count();
  if (ms <= 0) return "0 s";
  if (ms < 1000) {
    std::string s = fmt::format("{:.3f}", static_cast<double>(ms) / 1000.0);
    while (s.back() == '0') s.pop_back();
    return s + " s";
  }
  return fmt::format("{} s", (ms + 500) / 1000);
}

// A statement journal that may spill to disk is kept in 64 KiB chunks, taken from and given
// back to the heap by every statement of a save; glibc then trims the heap each time, which
// costs more than the save itself. Kept in small chunks in memory instead: the journals of a
// save are a few pages. Process-wide, and only possible before SQLite is first used.
void ConfigureSQLiteOnce() {
  static const bool kConfigured = [] {
    sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
    return true;
  }();
  (void)kConfigured;
}

}  // namespace

Result<Store> Store::Open(const std::string& path, const OpenOptions& options) {
  ConfigureSQLiteOnce();
  auto fail = [&](std::string_view reason) {
    return Fail(fmt::format("failed to open state file {}: {}", path, reason));
  };
  if (struct stat st; !options.Create && stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    return fail("no such file");
  }
  auto impl = std::make_unique<Impl>();
  impl->Path = path;
  impl->Host = ThisHost();
  sqlite3* raw = nullptr;
  const int flags =
      SQLITE_OPEN_READWRITE | (options.Create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  impl->Db.reset(raw);  // a failed open still hands back a handle to close
  sqlite3* db = raw;
  // What a failed call came to, as the reason of the open error.
  auto reason = [&](int rc) -> std::string {
    switch (rc & 0xff) {
      case SQLITE_NOTADB:
        return "not a relvet state file";
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return "in use by another run (waited " + WaitText(options.Wait) + ")";
      default:
        return db == nullptr ? sqlite3_errstr(rc) : sqlite3_errmsg(db);
    }
  };
  if (opened != SQLITE_OK) return fail(reason(opened));
  // A file SQLite could open only for reading would fail at the first save.
  if (sqlite3_db_readonly(db, "main") == 1) return fail(sqlite3_errstr(SQLITE_READONLY));
  sqlite3_busy_timeout(db, static_cast<int>(std::max<int64_t>(0, options.Wait.count())));

  // A file that is not ours is only looked at: nothing of it may change before it is known.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // Exclusive locking: the lock taken by the first transaction is kept until the connection
  // closes, so a second run waits here instead of mixing its saves with this one's. The lock
  // is taken before the mode is set: a connection in that mode keeps the shared lock it has
  // while it waits for the exclusive one, so two runs started together would each hold what
  // the other waits for until both waits ran out.
  for (const char* sql :
       {"PRAGMA trusted_schema=OFF", "BEGIN EXCLUSIVE", "PRAGMA locking_mode=EXCLUSIVE"}) {
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      return fail(reason(rc));
    }
  }
  int read = SQLITE_OK;  // why the file could not be read, from the first failure
  auto query = [&](const char* sql) {
    auto value = QueryInt(db, sql);
    if (!value && read == SQLITE_OK) read = sqlite3_errcode(db);
    return value;
  };
  const auto tables = query("SELECT count(*) FROM sqlite_schema");
  const auto application = query("PRAGMA application_id");
  const auto version = query("PRAGMA user_version");
  (void)sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (!tables || !application || !version) return fail(reason(read));
  int from = static_cast<int>(*version);
  if (*tables == 0) {
    from = 0;  // a new or empty file: lay it out from scratch
  } else if (*application != kApplicationId) {
    return fail("not a relvet state file");
  } else if (*version > kSchemaVersion) {
    return fail(fmt::format("schema version {} is newer than this relvet reads ({}): update relvet",
                            *version, kSchemaVersion));
  }
  for (const char* sql :
       {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      return fail(reason(rc));
    }
  }
  if (from < kSchemaVersion) {
    if (auto st = Migrate(db, from, impl->Host, std::time(nullptr)); !st) {
      return fail(st.error().Text());
    }
  }
  {
    auto meta = Prepare(db, "SELECT value FROM meta WHERE key = 'host'");
    if (!meta) return fail(meta.error().Text());
    const int rc = sqlite3_step(meta->get());
    if (rc == SQLITE_ROW) impl->CreatingHost = ColumnText(meta->get(), 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  }
  if (auto st = impl->PrepareAll(); !st) return fail(st.error().Text());
  return Store(std::move(impl));
}

}  // namespace relvet::state
