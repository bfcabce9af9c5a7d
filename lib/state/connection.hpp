#pragma once
// What a Store holds: the connection and the statements it prepares once and reuses, shared by
// the opening (open.cpp) and the records (store.cpp).
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/sql.hpp"
#include "state/store.hpp"
#include "support/error.hpp"

namespace relvet::state {

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

struct Store::Impl {
  std::unique_ptr<sqlite3, ConnectionCloser> Db;  // declared first: closed after the statements
  std::string Path;
  std::string Host;
  std::string CreatingHost;
  Statement Begin, BeginRead, Commit, Rollback;
  Statement FindId, UpdateRelease, InsertRelease, Place, Unplace, DropUnplaced, DropFiles,
      InsertFile;
  Statement Find, Within, Files, Nested, All, Forget, CountReleases;

  Error Failure() const { return SQLiteError(Db.get()); }

  // Steps a statement that returns no rows.
  Status Run(const Statement& stmt) const {
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) return std::unexpected(Failure());
    return {};
  }

  Status RunReset(const Statement& stmt) const {
    const ResetOnExit use(stmt);
    return Run(stmt);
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

  // Runs work on each path inside one read of the file, its results in their order: each
  // look-up on its own would take the file's locks and check it for changes again, which
  // costs more than the look-up itself. When the read cannot be begun, each runs on its own
  // and reports what fails.
  template <class Work>
  auto EachInOneRead(const std::vector<const std::string*>& paths, Work work) const {
    const bool together = RunReset(BeginRead).has_value();
    std::vector<decltype(work(*paths.front()))> out;
    out.reserve(paths.size());
    for (const std::string* path : paths) out.push_back(work(*path));
    if (together && !sqlite3_get_autocommit(Db.get())) (void)RunReset(Commit);
    return out;
  }

  struct Placed {
    int64_t Id = 0;
    std::optional<int64_t> Parent, Position;
  };
  // The row of the release at path, if there is one.
  Result<std::optional<Placed>> FindPlaced(const std::string& path) const;
  // The id of the inserted or updated row. parent is the path of the release that holds it,
  // or empty.
  Result<int64_t> UpsertRelease(const ReleaseRecord& r, const std::string& parent,
                                std::optional<int64_t> position) const;
  Status SaveLocked(const SavedRelease& saved) const;
  Result<std::vector<ReleaseRecord>> ReadReleases(const Statement& stmt) const;
  // Prepares every statement, once the file has its layout.
  Status PrepareAll();
};

}  // namespace relvet::state
