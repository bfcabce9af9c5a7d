#pragma once
// One release folder checked whole: its category's preset rules, every SFV file and every
// ZIP archive in it (sub-folders included, nested releases left to their own check).
#include <optional>
#include <string>
#include <vector>

#include "engine/observer.hpp"
#include "folders/discover.hpp"
#include "preset/preset.hpp"
#include "sfv/types.hpp"
#include "support/error.hpp"
#include "support/output_format.hpp"
#include "validate/types.hpp"
#include "zipcheck/types.hpp"

namespace relvet::release {

struct ReleaseOptions {
  std::string PresetPath;      // empty: the default preset file
  std::string ForcedCategory;  // --overwrite; empty: detect it from the folder name
  checksum::EngineOptions Engine;
  bool Verbose = false;
  bool Quiet = false;
  bool Recursive = false;
  OutputFormat Format = OutputFormat::Text;
};

// The SFV and ZIP files of a release, in walk order (names in byte order, a folder's own
// files before its sub-folders'), and the sub-folders that could not be searched.
struct ReleaseFiles {
  std::vector<std::string> SFV;
  std::vector<std::string> ZIP;
  std::vector<checksum::UnreadFolder> Unread;
};

ReleaseFiles FindReleaseFiles(const std::string& folder);

struct SFVCheck {
  std::string Path;
  // The check's outcome, or why the SFV file could not be checked.
  Result<checksum::ValidationResult> Outcome;
};

struct ReleaseResult {
  std::string FolderPath;                           // absolute
  std::string Category;                             // empty when the name reads as no category
  std::optional<validate::ValidationResult> Rules;  // absent without a category
  std::vector<SFVCheck> SFV;
  std::vector<checksum::ZIPValidationResult> ZIP;  // an unlisted archive holds its error
  std::vector<checksum::UnreadFolder> Unread;
  bool Valid = false;
};

// Checks one release folder; the engines report to observer.
ReleaseResult CheckRelease(const std::string& folder, const preset::PresetConfig& config,
                           const ReleaseOptions& options, checksum::ProgressObserver& observer);

}  // namespace relvet::release
