#pragma once
// Evaluating a category's rules against one release folder.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/pattern.hpp"
#include "preset/preset.hpp"
#include "support/error.hpp"
#include "validate/listing.hpp"

namespace relvet::validate {

using preset::Rule;

struct RuleResult {
  preset::Rule Rule;
  int64_t Matched = 0;  // 0 when the folder could not be listed
  bool Valid = false;
  std::optional<::relvet::Error> Error;  // set exactly when not valid
  std::string Description;
};

// Entries of the folder matching the pattern: folders when countDirs is set, other entries
// otherwise; a pattern with both '/' and '{' counts files inside the matching sub-folders.
Result<int64_t> CountMatches(FolderListing& listing, std::string_view pattern, bool countDirs,
                             bool regex);

// Counts the rule's matches and checks them against its bounds. Never fails as a call.
RuleResult ValidateRule(FolderListing& listing, const Rule& rule);

// Entries that no rule accounts for: top-level names, and "Sub/name" inside sub-folders that
// a rule with '/' expects, in byte order of names.
Result<std::vector<std::string>> FindUnexpectedFiles(FolderListing& listing,
                                                     std::span<const preset::Rule> rules);

}  // namespace relvet::validate
