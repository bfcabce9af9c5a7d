#pragma once
// One release folder checked whole: its category's preset rules, every SFV file and every
// ZIP archive in it (sub-folders included), its archive volume sets, the files its SFV files
// should list, and the releases nested in it, each checked as a release of its own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/observer.hpp"
#include "folders/discover.hpp"
#include "fs/list_dir.hpp"
#include "preset/preset.hpp"
#include "release/volumes.hpp"
#include "sfv/types.hpp"
#include "support/error.hpp"
#include "support/output_format.hpp"
#include "validate/types.hpp"
#include "zipcheck/types.hpp"

namespace relvet::release {

struct ReleaseOptions {
  std::string PresetPath;      // empty: the default preset file
  std::string ForcedCategory;  // --overwrite; empty: detect it from the folder name
  engine::EngineOptions Engine;
  bool Verbose = false;
  bool Quiet = false;
  bool Recursive = false;
  OutputFormat Format = OutputFormat::Text;
  bool UsesState = false;  // check --state: reports say what the state file found
};

// A folder to check, with the category its name reads as (empty when none): each name is
// read once per run.
struct ReleaseFolder {
  std::string Path;
  std::string Category;
};

ReleaseFolder ReadFolderName(const std::string& path);

// Whether SFV files leave the file at this path inside a release unlisted by custom (in a
// Sample or Proof folder, an .nfo, .diz, .m3u or .jpg); the SFV files themselves are not.
bool UnlistedByCustom(std::string_view inside);

// The files of a release, in walk order (names in byte order, depth first), the sub-folders
// that could not be searched and the nested releases, whose contents are their own.
struct ReleaseFiles {
  std::vector<std::string> SFV;
  std::vector<std::string> ZIP;
  std::vector<std::string> Files;  // every file outside Sample/ and Proof/ folders
  std::vector<VolumeSet> VolumeSets;
  std::vector<ReleaseFolder> Nested;
  std::vector<folders::UnreadFolder> Unread;
};

// Folders are listed through cache when there is one.
ReleaseFiles FindReleaseFiles(const std::string& folder, fs::ListingCache* cache = nullptr);

// The releases below root for -r (root included), in walk order: folders whose names read as
// a release (not searched further: what is inside is their own check's), and folders of no
// category that hold SFV files, archives or volumes (searched for the releases in them only).
struct ReleaseSearch {
  std::vector<ReleaseFolder> Found;
  std::vector<folders::UnreadFolder> Unread;
};

// The names of a folder's sub-folders are read on up to `threads` threads side by side (an
// archive of ten thousand releases is ten thousand names to read); 1: on this thread.
ReleaseSearch SearchReleases(const std::string& root, size_t threads = 1);

struct SFVCheck {
  std::string Path;
  // The check's outcome, or why the SFV file could not be checked.
  Result<sfv::ValidationResult> Outcome;
};

struct CheckCount {
  int64_t Passed = 0;
  int64_t Total = 0;
};

// A release shown from the state file without reading a byte (check --state --changed): the
// counts of the check that last read it, and when that was.
struct Remembered {
  std::optional<CheckCount> SFV;
  std::optional<CheckCount> ZIP;
  int64_t ReadAt = 0;  // seconds since the epoch
};

// A file read again whose size or time changed since it was last read, and when that was.
struct ChangedFile {
  std::string Path;  // absolute
  int64_t LastRead = 0;
};

struct UnreadFile {
  std::string Path;  // absolute
  std::string Reason;
};

struct ReleaseResult {
  std::string FolderPath;                           // absolute
  std::string Category;                             // empty when the name reads as no category
  std::optional<validate::ValidationResult> Rules;  // absent without a category
  std::vector<SFVCheck> SFV;
  std::vector<zipcheck::ZIPValidationResult> ZIP;  // an unlisted archive holds its error
  std::vector<VolumeSet> VolumeSets;
  std::vector<std::string> Unlisted;  // files the SFV files should list but do not
  std::vector<folders::UnreadFolder> Unread;
  // The releases inside it, in walk order; each fails it when it fails.
  std::vector<ReleaseResult> Nested;
  // A folder of no category, checked without -r, whose sub-folders are releases (left
  // unchecked: the category of a release that holds others).
  bool HoldsReleases = false;
  // What the state file adds (check --state): shown unchanged without a read; files whose
  // content changed though their size, time and inode did not (possible bit rot), which fail
  // it; files changed since their last read (a note); files that could not be read.
  std::optional<Remembered> Unchanged;
  std::vector<std::string> Rotted;
  std::vector<ChangedFile> Changed;
  std::vector<UnreadFile> UnreadFiles;
  bool Valid = false;
};

// Checks one release folder and the releases nested in it; the engines report to observer.
// Its folders are listed once, through cache when there is one (it may hold them already).
ReleaseResult CheckRelease(const ReleaseFolder& folder, const preset::PresetConfig& config,
                           const ReleaseOptions& options, engine::ProgressObserver& observer,
                           fs::ListingCache* cache = nullptr);

}  // namespace relvet::release
