/*
 * Writes release records and their file rows to SQLite through the prepared statements of
 * Store::Impl, and reads them back. A save runs as one write transaction: the release's own row
 * goes first because its id keys everything after it, then the nested releases, then the file
 * rows. Look-ups bind a path, step one of the shared SELECTs and turn its rows into records. Since
 * the statements are reused, a ResetOnExit guards each use, and much of the code counts on the
 * cleared bindings it leaves behind. PrepareAll has to succeed before any other method runs.
 */
#include "state/store.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <bit>
#include <utility>

#include "state/connection.hpp"
#include "state/sql.hpp"

namespace relvet::state {
namespace {

// Unsigned values (inodes, the listing fingerprint) are kept as the int64 of the same bits.
int64_t AsStored(uint64_t v) { return std::bit_cast<int64_t>(v); }
// Undoes AsStored bit for bit: a stored -1 comes back as 18446744073709551615.
uint64_t FromStored(int64_t v) { return std::bit_cast<uint64_t>(v); }

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so s must stay alive
// and unchanged until the statement has been stepped for the last time. An empty string is bound
// as empty text, not as NULL, which the NOT NULL columns would refuse.
void BindText(sqlite3_stmt* stmt, int i, const std::string& s) {
  sqlite3_bind_text(stmt, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
}

// Fills two neighbouring parameters, i and i + 1, so the passed and total columns must stay side
// by side in the SQL. Absent counts become two NULLs, which keeps "not counted" apart from 0 of 0.
void BindCounts(sqlite3_stmt* stmt, int i, const std::optional<Counts>& c) {
  if (c) {
    sqlite3_bind_int64(stmt, i, c->Passed);
    sqlite3_bind_int64(stmt, i + 1, c->Total);
  } else {
    sqlite3_bind_null(stmt, i);
    sqlite3_bind_null(stmt, i + 1);
  }
}

// Testing the first column is enough, because BindCounts writes both columns or neither.
std::optional<Counts> ColumnCounts(sqlite3_stmt* stmt, int i) {
  if (sqlite3_column_type(stmt, i) == SQLITE_NULL) return std::nullopt;
  return Counts{sqlite3_column_int64(stmt, i), sqlite3_column_int64(stmt, i + 1)};
}

// The columns ReadRelease reads, from releases r and the parent p joined to it.
constexpr const char* kReleaseColumns =
    "SELECT r.host, r.path, r.category, r.passed, r.sfv_passed, r.sfv_total, r.zip_passed, "
    "r.zip_total, r.checked_at, r.full_read_at, r.listing, p.path "
    "FROM releases r LEFT JOIN releases p ON p.id = r.parent ";

// The indexes follow the order of kReleaseColumns, so a column added there must be matched here;
// each pair of counts takes two, hence the steps from 4 to 6 to 8. A release without a parent gets
// NULL from the left join, which ColumnText turns into an empty Parent.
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

// Has three outcomes: an error, an empty optional when no row has this path, or the row's id and
// place. The values are copied out before the guard resets FindId, so the caller may run it again
// at once, as UpsertRelease does.
Result<std::optional<Store::Impl::Placed>> Store::Impl::FindPlaced(const std::string& path) const {
  sqlite3_stmt* s = FindId.get();
  const ResetOnExit use(FindId);
  BindText(s, 1, path);
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) return std::unexpected(Failure());
  auto nullable = [&](int i) -> std::optional<int64_t> {
    if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(s, i);
  };
  return Placed{sqlite3_column_int64(s, 0), nullable(1), nullable(2)};
}

// An update of the row's own columns, and of its place only when that changes, so that a
// release saved again rewrites no index: an upsert would rewrite the parent index, and
// RETURNING builds a temporary table on every save.
Result<int64_t> Store::Impl::UpsertRelease(const ReleaseRecord& r, const std::string& parent,
                                           std::optional<int64_t> position) const {
  std::optional<int64_t> parentId;
  if (!parent.empty()) {
    auto holder = FindPlaced(parent);
    if (!holder) return std::unexpected(holder.error());
    // A parent path that has no row is no error: the release is then stored without a parent.
    if (*holder) parentId = (*holder)->Id;
  }
  // An empty value is left unbound, which SQLite reads as NULL. This holds because the previous
  // use of the statement cleared its bindings.
  auto bindNullable = [](sqlite3_stmt* s, int i, std::optional<int64_t> v) {
    if (v) sqlite3_bind_int64(s, i, *v);
  };
  auto found = FindPlaced(r.Path);
  if (!found) return std::unexpected(found.error());
  const bool exists = found->has_value();
  // Parameters 1 to 11 mean the same in both statements, so they are bound once below. From 12 on
  // they differ: the insert takes parent and position, the update takes the row id.
  sqlite3_stmt* s = exists ? UpdateRelease.get() : InsertRelease.get();
  const ResetOnExit use(exists ? UpdateRelease : InsertRelease);
  BindText(s, 1, Host);
  BindText(s, 2, r.Path);
  BindText(s, 3, r.Category);
  sqlite3_bind_int64(s, 4, r.Passed ? 1 : 0);
  BindCounts(s, 5, r.SFV);
  BindCounts(s, 7, r.ZIP);
  sqlite3_bind_int64(s, 9, r.CheckedAt);
  // 0 is stored as NULL, and ReadRelease turns it back into 0.
  if (r.FullReadAt != 0) sqlite3_bind_int64(s, 10, r.FullReadAt);
  sqlite3_bind_int64(s, 11, AsStored(r.Listing));
  if (!exists) {
    bindNullable(s, 12, parentId);
    bindNullable(s, 13, position);
    if (auto st = Run(exists ? UpdateRelease : InsertRelease); !st)
      return std::unexpected(st.error());
    // The id column is an INTEGER PRIMARY KEY and so the rowid itself.
    return sqlite3_last_insert_rowid(Db.get());
  }
  const Placed& old = **found;
  sqlite3_bind_int64(s, 12, old.Id);
  if (auto st = Run(UpdateRelease); !st) return std::unexpected(st.error());
  // A nested release checked on its own keeps its place in the release that holds it.
  if (!position && old.Parent == parentId) position = old.Position;
  // For example, a release at position 2 that is saved alone under the same parent gets its 2 back
  // above, and nothing is written here. Saved with another parent or none, it loses that position
  // and its place is rewritten.
  if (old.Parent != parentId || old.Position != position) {
    const ResetOnExit place(Place);
    bindNullable(Place.get(), 1, parentId);
    bindNullable(Place.get(), 2, position);
    sqlite3_bind_int64(Place.get(), 3, old.Id);
    if (auto st = Run(Place); !st) return std::unexpected(st.error());
  }
  return old.Id;
}

// Must run inside a transaction, as Save does it: it returns at the first failure and leaves it to
// the rollback to undo the rows already written.
Status Store::Impl::SaveLocked(const SavedRelease& saved) const {
  const auto id = UpsertRelease(saved.Release, saved.Release.Parent, std::nullopt);
  if (!id) return std::unexpected(id.error());
  // The nested releases saved now take positions; the ones left without are no longer there.
  {
    // Clears every position under this release, so that a NULL position after the loop marks a
    // release that was not listed. If A, B and C were nested and only A and C are saved now, A
    // gets 0, C gets 1, and B stays NULL and is deleted below.
    const ResetOnExit use(Unplace);
    sqlite3_bind_int64(Unplace.get(), 1, *id);
    if (auto st = Run(Unplace); !st) return st;
  }
  for (size_t i = 0; i < saved.Nested.size(); ++i) {
    // The parent is the path of the release just saved, whatever the nested record's own Parent
    // says. Its row exists by now, so the look-up finds it.
    const auto nested = UpsertRelease(saved.Nested[i], saved.Release.Path, static_cast<int64_t>(i));
    if (!nested) return std::unexpected(nested.error());
  }
  {
    // Has to follow the loop, or the releases still waiting for their position would be deleted as
    // well. The file rows and nested releases of a deleted one go with it by cascade.
    const ResetOnExit use(DropUnplaced);
    sqlite3_bind_int64(DropUnplaced.get(), 1, *id);
    if (auto st = Run(DropUnplaced); !st) return st;
  }
  // Without Files the recorded rows stay as they are. An empty list is different: it deletes them
  // all and inserts none.
  if (!saved.Files) return {};
  {
    const ResetOnExit use(DropFiles);
    sqlite3_bind_int64(DropFiles.get(), 1, *id);
    if (auto st = Run(DropFiles); !st) return st;
  }
  sqlite3_stmt* s = InsertFile.get();
  for (const FileRecord& f : *saved.Files) {
    // Reset on each pass, since a statement that has been stepped takes no new bindings until
    // then. A path listed twice breaks the primary key and fails the whole save.
    const ResetOnExit use(InsertFile);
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

// The caller binds the parameters and holds the guard that resets stmt. No rows give an empty
// vector; a failure half-way discards the rows read so far.
Result<std::vector<ReleaseRecord>> Store::Impl::ReadReleases(const Statement& stmt) const {
  std::vector<ReleaseRecord> out;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) out.push_back(ReadRelease(stmt.get()));
  if (rc != SQLITE_DONE) return std::unexpected(Failure());
  return out;
}

Status Store::Impl::PrepareAll() {
  // Four entries have no text here because theirs is built from kReleaseColumns below.
  const std::pair<Statement*, const char*> statements[] = {
      {&Begin, "BEGIN IMMEDIATE"},
      {&BeginRead, "BEGIN"},
      {&Commit, "COMMIT"},
      {&Rollback, "ROLLBACK"},
      {&FindId, "SELECT id, parent, position FROM releases WHERE path = ?1"},
      // ?2, the path, names the row by id instead: it never changes.
      {&UpdateRelease,
       "UPDATE releases SET host = ?1, category = ?3, passed = ?4, sfv_passed = ?5, "
       "sfv_total = ?6, zip_passed = ?7, zip_total = ?8, checked_at = ?9, full_read_at = ?10, "
       "listing = ?11 WHERE id = ?12 AND path = ?2"},
      {&InsertRelease,
       "INSERT INTO releases(host, path, category, passed, sfv_passed, sfv_total, zip_passed, "
       "zip_total, checked_at, full_read_at, listing, parent, position) "
       "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"},
      {&Place, "UPDATE releases SET parent = ?1, position = ?2 WHERE id = ?3"},
      {&Unplace, "UPDATE releases SET position = NULL WHERE parent = ?1"},
      {&DropUnplaced, "DELETE FROM releases WHERE parent = ?1 AND position IS NULL"},
      {&DropFiles, "DELETE FROM files WHERE release = ?1"},
      {&InsertFile, "INSERT INTO files VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"},
      {&Find, nullptr},
      {&Within, nullptr},
      {&Files,
       // A file row kept by a later full read of its release (Files left out of Save) was
       // read then too.
       "SELECT f.path, f.size, f.modified_ns, f.inode, f.device, f.crc32, "
       "max(f.read_at, coalesce(r.full_read_at, 0)), f.passed "
       "FROM files f JOIN releases r ON r.id = f.release WHERE r.path = ?1 ORDER BY f.path"},
      {&Nested, nullptr},
      {&All, nullptr},
      {&Forget, "DELETE FROM releases WHERE path = ?1"},
      {&CountReleases, "SELECT count(*) FROM releases"},
  };
  const std::string find = std::string(kReleaseColumns) + "WHERE r.path = ?1";
  // The path and every path that starts with it, through the index on path: ?2 is ?1 with '0',
  // the byte after '/', appended. Paths such as "?1.x" fall in the range too.
  const std::string within =
      std::string(kReleaseColumns) + "WHERE r.path >= ?1 AND r.path < ?2 ORDER BY r.path";
  // The filter on p.path also drops releases without a parent. One saved on its own under this
  // parent, and not yet listed by it, has a NULL position and sorts first.
  const std::string nested = std::string(kReleaseColumns) + "WHERE p.path = ?1 ORDER BY r.position";
  const std::string all = std::string(kReleaseColumns) + "ORDER BY r.path";
  for (const auto& [stmt, sql] : statements) {
    // The four null entries are matched by address before sql is used, as making a string from a
    // null pointer is undefined. A further null entry needs its own branch here.
    const std::string text = stmt == &Find     ? find
                             : stmt == &Within ? within
                             : stmt == &Nested ? nested
                             : stmt == &All    ? all
                                               : sql;
    auto prepared = Prepare(Db.get(), text);
    if (!prepared) return std::unexpected(prepared.error());
    *stmt = std::move(*prepared);
  }
  return {};
}

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defined here, where connection.hpp has made Impl a complete
// type, which deleting it requires. A Store that was moved from has no Impl, so its other methods
// must not be called.
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

const std::string& Store::Path() const { return impl_->Path; }
const std::string& Store::Host() const { return impl_->Host; }
// Empty when the file's meta table has no host row.
const std::string& Store::CreatingHost() const { return impl_->CreatingHost; }

Result<std::optional<ReleaseRecord>> Store::FindRelease(const std::string& path) {
  const ResetOnExit use(impl_->Find);
  BindText(impl_->Find.get(), 1, path);
  auto found = impl_->ReadReleases(impl_->Find);
  if (!found) return std::unexpected(Wrap("failed to read release " + path, found.error()));
  if (found->empty()) return std::nullopt;
  // The path column is UNIQUE, so the first row is the only one.
  return std::move(found->front());
}

// The results line up with paths, and a failed look-up fills its own slot with the error without
// stopping the rest. The pointers must not be null.
std::vector<Result<std::optional<ReleaseRecord>>> Store::FindReleases(
    const std::vector<const std::string*>& paths) {
  return impl_->EachInOneRead(paths, [this](const std::string& path) { return FindRelease(path); });
}

std::vector<Result<Within>> Store::FindWithin(const std::vector<const std::string*>& paths) {
  return impl_->EachInOneRead(paths, [this](const std::string& path) -> Result<Within> {
    const ResetOnExit use(impl_->Within);
    // Kept in a named variable because BindText does not copy it. For "/a/b" the range ends before
    // "/a/b0", so it holds "/a/b", "/a/b.x" and "/a/b/c".
    const std::string end = path + '0';
    BindText(impl_->Within.get(), 1, path);
    BindText(impl_->Within.get(), 2, end);
    auto rows = impl_->ReadReleases(impl_->Within);
    if (!rows) return std::unexpected(Wrap("failed to read release " + path, rows.error()));
    Within within;
    for (ReleaseRecord& r : *rows) {
      if (r.Path == path) {
        within.Release = std::move(r);
      } else if (r.Path.size() > path.size() && r.Path[path.size()] == '/') {
        // Only a path with '/' right after the prefix lies below it: "/a/b/c" is kept, while
        // "/a/b.x" is dropped.
        within.Below.push_back(std::move(r));
      }
    }
    return within;
  });
}

// An unknown path and a release without file rows both give an empty list, not an error.
Result<std::vector<FileRecord>> Store::FilesOf(const std::string& path) {
  sqlite3_stmt* s = impl_->Files.get();
  const ResetOnExit use(impl_->Files);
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
    // The query has already taken the later of two times: a row read at 100 whose release was
    // fully read at 250 reports 250.
    f.ReadAt = sqlite3_column_int64(s, 6);
    f.Passed = sqlite3_column_int64(s, 7) != 0;
    out.push_back(std::move(f));
  }
  // The loop ends on a failure as well as on the last row, and only SQLITE_DONE means the list is
  // whole.
  if (rc != SQLITE_DONE) {
    return std::unexpected(Wrap("failed to read the files of " + path, impl_->Failure()));
  }
  return out;
}

Result<std::vector<ReleaseRecord>> Store::NestedIn(const std::string& path) {
  const ResetOnExit use(impl_->Nested);
  BindText(impl_->Nested.get(), 1, path);
  auto nested = impl_->ReadReleases(impl_->Nested);
  if (!nested)
    return std::unexpected(Wrap("failed to read the releases in " + path, nested.error()));
  return nested;
}

// Either everything in release is stored or nothing changes, since InTransaction rolls back when
// SaveLocked or the commit fails.
Status Store::Save(const SavedRelease& release) {
  const Status st = impl_->InTransaction([&] { return impl_->SaveLocked(release); });
  if (!st)
    return std::unexpected(Wrap("failed to save release " + release.Release.Path, st.error()));
  return {};
}

Result<std::vector<ReleaseRecord>> Store::AllReleases() {
  const ResetOnExit use(impl_->All);
  auto all = impl_->ReadReleases(impl_->All);
  if (!all) return std::unexpected(Wrap("failed to read the releases", all.error()));
  return all;
}

// Returns how many releases went, nested ones included: with 10 recorded, forgetting one that
// holds 3 others leaves 6 and returns 4. A path that is unknown or given twice adds nothing.
Result<int64_t> Store::Forget(const std::vector<std::string>& paths) {
  auto count = [this]() -> Result<int64_t> {
    // The counter runs twice per call, so it must be reset after the first count to start afresh
    // for the second.
    const ResetOnExit use(impl_->CountReleases);
    if (sqlite3_step(impl_->CountReleases.get()) != SQLITE_ROW) {
      return std::unexpected(impl_->Failure());
    }
    return sqlite3_column_int64(impl_->CountReleases.get(), 0);
  };
  // Both counts and the deletes share one write transaction, so no other connection's changes can
  // enter the difference. If one delete fails, the earlier ones are undone too.
  auto removed = impl_->InTransaction([&]() -> Result<int64_t> {
    // Counted, not summed from the deletes: the nested releases go by cascade.
    const auto before = count();
    if (!before) return before;
    for (const std::string& path : paths) {
      const ResetOnExit use(impl_->Forget);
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
