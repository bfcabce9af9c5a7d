#include "state/store.hpp"

#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

#include "state/schema.hpp"
#include "state/sql.hpp"

namespace relvet::state {
namespace {

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// Unsigned values (inodes, the listing fingerprint) are kept as the int64 of the same bits.
int64_t AsStored(uint64_t v) { return std::bit_cast<int64_t>(v); }
uint64_t FromStored(int64_t v) { return std::bit_cast<uint64_t>(v); }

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

// Resets a reused statement and its bindings when the call that ran it ends, whatever way.
class Using {
 public:
  explicit Using(const Statement& stmt) : stmt_(stmt.get()) {}
  ~Using() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  Using(const Using&) = delete;
  Using& operator=(const Using&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

void BindText(sqlite3_stmt* stmt, int i, const std::string& s) {
  sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

void BindCounts(sqlite3_stmt* stmt, int i, const std::optional<Counts>& c) {
  if (c) {
    sqlite3_bind_int64(stmt, i, c->Passed);
    sqlite3_bind_int64(stmt, i + 1, c->Total);
  } else {
    sqlite3_bind_null(stmt, i);
    sqlite3_bind_null(stmt, i + 1);
  }
}

std::string ColumnText(sqlite3_stmt* stmt, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(stmt, i));
}

std::optional<Counts> ColumnCounts(sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
  return Counts{sqlite3_column_int64(stmt, i), sqlite3_column_int64(stmt, i + 1)};
}

// The columns ReadRelease reads, from releases r and the parent p joined to it.
constexpr const char* kReleaseColumns =
    "SELECT r.host, r.path, r.category, r.passed, r.sfv_passed, r.sfv_total, r.zip_passed, "
    "r.zip_total, r.checked_at, r.full_read_at, r.listing, p.path "
    "FROM releases r LEFT JOIN releases p ON p.id = r.parent ";

ReleaseRecord ReadRelease(sqlite3_stmt* stmt) {
  ReleaseRecord r;
  r.Host = ColumnText(stmt, 0);
  r.Path = ColumnText(stmt, 1);
  r.Category = ColumnText(stmt, 2);
  r.Passed = sqlite3_column_int64(stmt, 3) != 0;
  r.SFV = ColumnCounts(stmt, 4);
  r.ZIP = ColumnCounts(stmt, 6);
  r.CheckedAt = sqlite3_column_int64(stmt, 8);
  r.FullReadAt = sqlite3_column_int64(stmt, 9);  // NULL reads as 0: never
  r.Listing = FromStored(sqlite3_column_int64(stmt, 10));
  r.Parent = ColumnText(stmt, 11);
  return r;
}

}  // namespace

struct Store::Impl {
  std::unique_ptr<sqlite3, ConnectionCloser> Db;  // declared first: closed after the statements
  std::string Path;
  std::string Host;
  std::string CreatingHost;
  Statement Begin, Commit, Rollback;
  Statement Upsert, Unplace, DropUnplaced, DropFiles, InsertFile;
  Statement Find, Files, Nested, All, Forget, CountReleases;

  Error Failure() const { return SQLiteError(Db.get()); }

  // Steps a statement that returns no rows.
  Status Run(const Statement& stmt) const {
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) return std::unexpected(Failure());
    return {};
  }

  Status RunReset(const Statement& stmt) const {
    const Using use(stmt);
    return Run(stmt);
  }

  // The id of the upserted row. parent is the path of the release that holds it, or empty.
  Result<int64_t> UpsertRelease(const ReleaseRecord& r, const std::string& parent,
                                std::optional<int64_t> position) const {
    sqlite3_stmt* s = Upsert.get();
    const Using use(Upsert);
    BindText(s, 1, Host);
    BindText(s, 2, r.Path);
    BindText(s, 3, r.Category);
    sqlite3_bind_int64(s, 4, r.Passed ? 1 : 0);
    BindCounts(s, 5, r.SFV);
    BindCounts(s, 7, r.ZIP);
    sqlite3_bind_int64(s, 9, r.CheckedAt);
    if (r.FullReadAt != 0) sqlite3_bind_int64(s, 10, r.FullReadAt);
    sqlite3_bind_int64(s, 11, AsStored(r.Listing));
    if (!parent.empty()) BindText(s, 12, parent);
    if (position) sqlite3_bind_int64(s, 13, *position);
    if (sqlite3_step(s) != SQLITE_ROW) return std::unexpected(Failure());
    const int64_t id = sqlite3_column_int64(s, 0);
    if (sqlite3_step(s) != SQLITE_DONE) return std::unexpected(Failure());
    return id;
  }

  Status SaveLocked(const SavedRelease& saved) const {
    const auto id = UpsertRelease(saved.Release, saved.Release.Parent, std::nullopt);
    if (!id) return std::unexpected(id.error());
    // The nested releases saved now take positions; the ones left without are no longer there.
    {
      const Using use(Unplace);
      sqlite3_bind_int64(Unplace.get(), 1, *id);
      if (auto st = Run(Unplace); !st) return st;
    }
    for (size_t i = 0; i < saved.Nested.size(); ++i) {
      const auto nested =
          UpsertRelease(saved.Nested[i], saved.Release.Path, static_cast<int64_t>(i));
      if (!nested) return std::unexpected(nested.error());
    }
    {
      const Using use(DropUnplaced);
      sqlite3_bind_int64(DropUnplaced.get(), 1, *id);
      if (auto st = Run(DropUnplaced); !st) return st;
    }
    if (!saved.Files) return {};
    {
      const Using use(DropFiles);
      sqlite3_bind_int64(DropFiles.get(), 1, *id);
      if (auto st = Run(DropFiles); !st) return st;
    }
    sqlite3_stmt* s = InsertFile.get();
    for (const FileRecord& f : *saved.Files) {
      const Using use(InsertFile);
      sqlite3_bind_int64(s, 1, *id);
      BindText(s, 2, f.Path);
      sqlite3_bind_int64(s, 3, f.Size);
      sqlite3_bind_int64(s, 4, f.ModifiedNs);
      sqlite3_bind_int64(s, 5, AsStored(f.Inode));
      sqlite3_bind_int64(s, 6, AsStored(f.Device));
      sqlite3_bind_int64(s, 7, f.CRC32);
      sqlite3_bind_int64(s, 8, f.ReadAt);
      sqlite3_bind_int64(s, 9, f.Passed ? 1 : 0);
      if (auto st = Run(InsertFile); !st) return st;
    }
    return {};
  }

  // Runs work inside one write transaction, rolled back when it fails.
  template <class Work>
  auto InTransaction(Work work) const -> decltype(work()) {
    if (auto st = RunReset(Begin); !st) return std::unexpected(st.error());
    auto result = work();
    if (result) {
      if (auto st = RunReset(Commit); !st) result = std::unexpected(st.error());
    }
    if (!result && !sqlite3_get_autocommit(Db.get())) (void)RunReset(Rollback);
    return result;
  }

  Result<std::vector<ReleaseRecord>> ReadReleases(const Statement& stmt) const {
    std::vector<ReleaseRecord> out;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) out.push_back(ReadRelease(stmt.get()));
    if (rc != SQLITE_DONE) return std::unexpected(Failure());
    return out;
  }

  Status PrepareAll() {
    const std::pair<Statement*, const char*> statements[] = {
        {&Begin, "BEGIN IMMEDIATE"},
        {&Commit, "COMMIT"},
        {&Rollback, "ROLLBACK"},
        {&Upsert,
         "INSERT INTO releases(host, path, category, passed, sfv_passed, sfv_total, zip_passed, "
         "zip_total, checked_at, full_read_at, listing, parent, position) "
         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
         "(SELECT id FROM releases WHERE path = ?12), ?13) "
         "ON CONFLICT(path) DO UPDATE SET host = excluded.host, category = excluded.category, "
         "passed = excluded.passed, sfv_passed = excluded.sfv_passed, "
         "sfv_total = excluded.sfv_total, zip_passed = excluded.zip_passed, "
         "zip_total = excluded.zip_total, checked_at = excluded.checked_at, "
         "full_read_at = excluded.full_read_at, listing = excluded.listing, "
         "parent = excluded.parent, "
         // A nested release checked on its own keeps its place in the release that holds it.
         "position = CASE WHEN excluded.position IS NULL AND excluded.parent IS parent "
         "THEN position ELSE excluded.position END "
         "RETURNING id"},
        {&Unplace, "UPDATE releases SET position = NULL WHERE parent = ?1"},
        {&DropUnplaced, "DELETE FROM releases WHERE parent = ?1 AND position IS NULL"},
        {&DropFiles, "DELETE FROM files WHERE release = ?1"},
        {&InsertFile, "INSERT INTO files VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
        {&Find, nullptr},
        {&Files,
         "SELECT path, size, modified_ns, inode, device, crc32, read_at, passed FROM files "
         "WHERE release = (SELECT id FROM releases WHERE path = ?1) ORDER BY path"},
        {&Nested, nullptr},
        {&All, nullptr},
        {&Forget, "DELETE FROM releases WHERE path = ?1"},
        {&CountReleases, "SELECT count(*) FROM releases"},
    };
    const std::string find = std::string(kReleaseColumns) + "WHERE r.path = ?1";
    const std::string nested =
        std::string(kReleaseColumns) + "WHERE p.path = ?1 ORDER BY r.position";
    const std::string all = std::string(kReleaseColumns) + "ORDER BY r.path";
    for (const auto& [stmt, sql] : statements) {
      const std::string text = stmt == &Find     ? find
                               : stmt == &Nested ? nested
                               : stmt == &All    ? all
                                                 : sql;
      auto prepared = Prepare(Db.get(), text);
      if (!prepared) return std::unexpected(prepared.error());
      *stmt = std::move(*prepared);
    }
    return {};
  }
};

namespace {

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

  // Exclusive locking: the lock taken by the empty transaction is kept until the connection
  // closes, so a second run waits here instead of mixing its saves with this one's.
  for (const char* sql :
       {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
        "PRAGMA foreign_keys=ON", "BEGIN EXCLUSIVE; COMMIT;"}) {
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      return fail(reason(rc));
    }
  }

  auto tables = QueryInt(db, "SELECT count(*) FROM sqlite_schema");
  auto application = QueryInt(db, "PRAGMA application_id");
  auto version = QueryInt(db, "PRAGMA user_version");
  if (!tables || !application || !version) return fail(sqlite3_errmsg(db));
  int from = static_cast<int>(*version);
  if (*tables == 0) {
    from = 0;  // a new or empty file: lay it out from scratch
  } else if (*application != kApplicationId) {
    return fail("not a relvet state file");
  } else if (*version > kSchemaVersion) {
    return fail(fmt::format("schema version {} is newer than this relvet reads ({}): update relvet",
                            *version, kSchemaVersion));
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

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

const std::string& Store::Path() const { return impl_->Path; }
const std::string& Store::Host() const { return impl_->Host; }
const std::string& Store::CreatingHost() const { return impl_->CreatingHost; }

Result<std::optional<ReleaseRecord>> Store::FindRelease(const std::string& path) {
  const Using use(impl_->Find);
  BindText(impl_->Find.get(), 1, path);
  auto found = impl_->ReadReleases(impl_->Find);
  if (!found) return std::unexpected(Wrap("failed to read release " + path, found.error()));
  if (found->empty()) return std::nullopt;
  return std::move(found->front());
}

Result<std::vector<FileRecord>> Store::FilesOf(const std::string& path) {
  sqlite3_stmt* s = impl_->Files.get();
  const Using use(impl_->Files);
  BindText(s, 1, path);
  std::vector<FileRecord> out;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    FileRecord f;
    f.Path = ColumnText(s, 0);
    f.Size = sqlite3_column_int64(s, 1);
    f.ModifiedNs = sqlite3_column_int64(s, 2);
    f.Inode = FromStored(sqlite3_column_int64(s, 3));
    f.Device = FromStored(sqlite3_column_int64(s, 4));
    f.CRC32 = static_cast<uint32_t>(sqlite3_column_int64(s, 5));
    f.ReadAt = sqlite3_column_int64(s, 6);
    f.Passed = sqlite3_column_int64(s, 7) != 0;
    out.push_back(std::move(f));
  }
  if (rc != SQLITE_DONE) {
    return std::unexpected(Wrap("failed to read the files of " + path, impl_->Failure()));
  }
  return out;
}

Result<std::vector<ReleaseRecord>> Store::NestedIn(const std::string& path) {
  const Using use(impl_->Nested);
  BindText(impl_->Nested.get(), 1, path);
  auto nested = impl_->ReadReleases(impl_->Nested);
  if (!nested)
    return std::unexpected(Wrap("failed to read the releases in " + path, nested.error()));
  return nested;
}

Status Store::Save(const SavedRelease& release) {
  const Status st = impl_->InTransaction([&] { return impl_->SaveLocked(release); });
  if (!st)
    return std::unexpected(Wrap("failed to save release " + release.Release.Path, st.error()));
  return {};
}

Result<std::vector<ReleaseRecord>> Store::AllReleases() {
  const Using use(impl_->All);
  auto all = impl_->ReadReleases(impl_->All);
  if (!all) return std::unexpected(Wrap("failed to read the releases", all.error()));
  return all;
}

Result<int64_t> Store::Forget(const std::vector<std::string>& paths) {
  auto count = [this]() -> Result<int64_t> {
    const Using use(impl_->CountReleases);
    if (sqlite3_step(impl_->CountReleases.get()) != SQLITE_ROW) {
      return std::unexpected(impl_->Failure());
    }
    return sqlite3_column_int64(impl_->CountReleases.get(), 0);
  };
  auto removed = impl_->InTransaction([&]() -> Result<int64_t> {
    // Counted, not summed from the deletes: the nested releases go by cascade.
    const auto before = count();
    if (!before) return before;
    for (const std::string& path : paths) {
      const Using use(impl_->Forget);
      BindText(impl_->Forget.get(), 1, path);
      if (auto st = impl_->Run(impl_->Forget); !st) return std::unexpected(st.error());
    }
    const auto after = count();
    if (!after) return after;
    return *before - *after;
  });
  if (!removed) return std::unexpected(Wrap("failed to forget releases", removed.error()));
  return removed;
}

}  // namespace relvet::state
