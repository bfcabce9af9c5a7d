#pragma once
// The state file: what earlier check runs read and found, one SQLite database per host. A run
// holds the file for its whole life; every release is saved in a transaction of its own, so
// a run that is killed leaves every release saved before the kill and nothing half-written.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/error.hpp"

namespace relvet::state {

// The layout this build writes; a file of a newer one is refused, an older one migrated.
inline constexpr int kSchemaVersion = 1;

// One file as a run read it in full. Times are seconds since the epoch, but ModifiedNs.
struct FileRecord {
  std::string Path;  // inside its release, '/'-separated
  int64_t Size = 0;
  int64_t ModifiedNs = 0;  // modification time, nanoseconds since the epoch
  uint64_t Inode = 0;
  uint64_t Device = 0;
  uint32_t CRC32 = 0;   // of the whole file
  int64_t ReadAt = 0;   // as FilesOf reads it: the later of its own and its release's full read
  bool Passed = false;  // the read and every check of the file passed
};

struct Counts {
  int64_t Passed = 0;
  int64_t Total = 0;
};

struct ReleaseRecord {
  std::string Path;      // absolute
  std::string Category;  // empty: the name reads as none
  bool Passed = false;
  std::optional<Counts> SFV;  // absent: no SFV file was checked
  std::optional<Counts> ZIP;  // absent: no archive was tested
  int64_t CheckedAt = 0;
  int64_t FullReadAt = 0;  // when every file was last read in full; 0: never
  uint64_t Listing = 0;    // fingerprint of every name, size, time and inode below it
  std::string Parent;      // the release that holds it (a season pack); empty: none
  std::string Host;        // the host that wrote it; set by Save
};

// One release as a run leaves it: its record, the records of the releases nested in it (in
// walk order; they replace the ones recorded before), and, when its files were read, every
// file it holds now (they replace the ones recorded before: a file left out is forgotten).
// A full read that found every file as recorded leaves Files out: the rows stay, and their
// read time becomes the release's FullReadAt.
struct SavedRelease {
  ReleaseRecord Release;
  std::vector<ReleaseRecord> Nested;
  std::optional<std::vector<FileRecord>> Files;  // absent: keep the recorded files
};

// The record of a release, if there is one, and the records below its folder (the releases
// nested in it, at any depth, and any recorded on their own there), in path order.
struct Within {
  std::optional<ReleaseRecord> Release;
  std::vector<ReleaseRecord> Below;
};

struct OpenOptions {
  // How long to wait for another run that holds the file before giving up.
  std::chrono::milliseconds Wait{10000};
  // Create the file when it does not exist (check); otherwise a missing file is an error.
  bool Create = true;
};

class Store {
 public:
  // Opens (or creates) the state file and takes it for this process. The errors read
  // "failed to open state file PATH: REASON", the reasons including "not a relvet state
  // file", "schema version N is newer than this relvet reads (1): update relvet" and "in use
  // by another run (waited 10 s)".
  static Result<Store> Open(const std::string& path, const OpenOptions& options = {});

  Store(Store&&) noexcept;
  Store& operator=(Store&&) noexcept;
  ~Store();

  const std::string& Path() const;
  const std::string& Host() const;  // this host's name, kept with every release it saves
  // The host that created the file, as its meta row keeps it; a file copied to another
  // host still names the one whose releases it holds.
  const std::string& CreatingHost() const;

  // The record of the release at path (top level or nested), or nothing.
  Result<std::optional<ReleaseRecord>> FindRelease(const std::string& path);
  // The records of the releases at these paths, in their order, read in one go.
  std::vector<Result<std::optional<ReleaseRecord>>> FindReleases(
      const std::vector<const std::string*>& paths);
  // The same for each path, each with the records below it, read in one go.
  std::vector<Result<Within>> FindWithin(const std::vector<const std::string*>& paths);
  // The files recorded for the release at path, in path order.
  Result<std::vector<FileRecord>> FilesOf(const std::string& path);
  // The releases recorded as nested in the one at path, in the order they were saved.
  Result<std::vector<ReleaseRecord>> NestedIn(const std::string& path);
  // Saves one release in one transaction.
  Status Save(const SavedRelease& release);

  // Every release recorded, nested ones included, in path order.
  Result<std::vector<ReleaseRecord>> AllReleases();
  // Removes the releases at these paths with their files and the releases nested in them,
  // in one transaction; returns how many records were removed.
  Result<int64_t> Forget(const std::vector<std::string>& paths);

 private:
  struct Impl;
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace relvet::state
