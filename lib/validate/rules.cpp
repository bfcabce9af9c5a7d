/*
 * Counts which entries of a folder match a rule's pattern, judges the count against the rule's
 * bounds, and finds the entries no rule accounts for. ValidateRule relies on CountMatches, while
 * FindUnexpectedFiles repeats the same matching to collect names instead of a number, so a change
 * to how patterns match must be made in both. They read through one FolderListing, which keeps
 * each sub-folder it has listed for later rules.
 */
#include "validate/rules.hpp"

#include <map>
#include <set>

#include <fmt/format.h>

#include "fs/list_dir.hpp"
#include "support/paths.hpp"
#include "validate/listing.hpp"

namespace relvet::validate {
namespace {

// Both parts are views into the pattern and must not outlive it.
struct SubPattern {
  std::string_view Folder, File;
};

// Needs a pattern with a '/': without one, both parts would be the whole pattern. Only the first
// slash splits, so "Sample/a/b.mkv" gives "Sample" and "a/b.mkv".
SubPattern SplitAtSlash(std::string_view pattern) {
  size_t slash = pattern.find('/');
  return SubPattern{pattern.substr(0, slash), pattern.substr(slash + 1)};
}

// A matching error never counts: the entry is simply not a match.
bool Matches(std::string_view name, std::string_view pattern, bool regex) {
  auto m = pattern::MatchPattern(name, pattern, regex);
  return m && *m;
}

}  // namespace

Result<int64_t> CountMatches(FolderListing& listing, std::string_view pattern, bool countDirs,
                             bool regex) {
  const auto& entries = listing.Entries();
  if (!entries) return std::unexpected(Wrap("failed to read directory", entries.error()));
  int64_t count = 0;
  // A '/' names files inside sub-folders, with or without a brace group: "Sample/*.mkv"
  // counts what "Sample/*.{mkv}" counts.
  if (pattern.find('/') != std::string_view::npos) {
    SubPattern sub = SplitAtSlash(pattern);
    for (const fs::DirEntry& e : *entries) {
      if (!e.IsDir || !Matches(e.Name, sub.Folder, regex)) continue;
      const auto* inner = listing.SubFolder(e.Name);
      // A sub-folder that cannot be read adds nothing to the count and raises no error.
      if (inner == nullptr) continue;
      for (const fs::DirEntry& f : *inner) {
        if (!f.IsDir && Matches(f.Name, sub.File, regex)) ++count;
      }
    }
    return count;
  }
  for (const fs::DirEntry& e : *entries) {
    if (e.IsDir == countDirs && Matches(e.Name, pattern, regex)) ++count;
  }
  return count;
}

RuleResult ValidateRule(FolderListing& listing, const Rule& rule) {
  // Starts out invalid, so the early return on a listing error needs to set only the error.
  RuleResult result{rule, 0, false, std::nullopt, rule.Description};
  auto count = CountMatches(listing, rule.Pattern, rule.Type == "dir", rule.Regex);
  if (!count) {
    result.Error = count.error();
    return result;
  }
  result.Matched = *count;
  // A bound of zero or less is not checked. With Min 1 and Max 0, no match fails on the minimum,
  // while 1 or 500 matches pass.
  if (rule.Min > 0 && *count < rule.Min) {
    result.Error =
        Error{fmt::format("found {} matches, but minimum required is {}", *count, rule.Min), 0};
  } else if (rule.Max > 0 && *count > rule.Max) {
    result.Error =
        Error{fmt::format("found {} matches, but maximum allowed is {}", *count, rule.Max), 0};
  } else {
    result.Valid = true;
  }
  return result;
}

Result<std::vector<std::string>> FindUnexpectedFiles(FolderListing& listing,
                                                     std::span<const preset::Rule> rules) {
  const auto& entries = listing.Entries();
  if (!entries) return std::unexpected(Wrap("failed to read directory", entries.error()));

  std::set<std::string, std::less<>> expected;
  // Sub-folders named by a rule with '/', each with the file names its rules accept.
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> subFolders;
  for (const preset::Rule& rule : rules) {
    bool dirs = rule.Type == "dir";
    if (rule.Pattern.find('/') == std::string::npos) {
      for (const fs::DirEntry& e : *entries) {
        if (e.IsDir == dirs && Matches(e.Name, rule.Pattern, rule.Regex)) expected.insert(e.Name);
      }
      continue;
    }
    SubPattern sub = SplitAtSlash(rule.Pattern);
    for (const fs::DirEntry& e : *entries) {
      if (!e.IsDir || !Matches(e.Name, sub.Folder, rule.Regex)) continue;
      // The key is created before the sub-folder is read, so the folder itself counts as expected
      // even when it is unreadable or none of its files match.
      auto& files = subFolders[e.Name];
      const auto* inner = listing.SubFolder(e.Name);
      if (inner == nullptr) continue;
      for (const fs::DirEntry& f : *inner) {
        if (!f.IsDir && Matches(f.Name, sub.File, rule.Regex)) files.insert(f.Name);
      }
    }
  }

  std::vector<std::string> unexpected;
  for (const fs::DirEntry& e : *entries) {
    if (!e.IsDir) {
      if (!expected.contains(e.Name)) unexpected.push_back(e.Name);
      continue;
    }
    // This lookup comes before the one in expected: once a rule with '/' names a folder, its
    // contents are checked even if another rule accepts the folder by name.
    auto sub = subFolders.find(e.Name);
    if (sub == subFolders.end()) {
      // A folder accepted by name keeps whatever it holds; any other is reported whole.
      if (!expected.contains(e.Name)) unexpected.push_back(e.Name);
      continue;
    }
    const auto* inner = listing.SubFolder(e.Name);
    if (inner == nullptr) continue;
    for (const fs::DirEntry& f : *inner) {
      // A folder nested inside a sub-folder is always reported, since rules with '/' accept files
      // only.
      if (f.IsDir || !sub->second.contains(f.Name)) {
        unexpected.push_back(e.Name + "/" + f.Name);
      }
    }
  }
  return unexpected;
}

}  // namespace relvet::validate
