#include "validate/rules.hpp"

#include <optional>
#include <vector>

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

  // What the rules accept is marked by place in the listings, which stay as they are for the
  // whole check: no name is copied.
  std::vector<char> expected(entries->size(), 0);
  // Sub-folders named by a rule with '/', each with the marks of the entries its rules accept.
  std::vector<std::optional<std::vector<char>>> named(entries->size());
  for (const preset::Rule& rule : rules) {
    bool dirs = rule.Type == "dir";
    if (rule.Pattern.find('/') == std::string::npos) {
      for (size_t i = 0; i < entries->size(); ++i) {
        const fs::DirEntry& e = (*entries)[i];
        if (e.IsDir == dirs && Matches(e.Name, rule.Pattern, rule.Regex)) expected[i] = 1;
      }
      continue;
    }
    SubPattern sub = SplitAtSlash(rule.Pattern);
    for (size_t i = 0; i < entries->size(); ++i) {
      const fs::DirEntry& e = (*entries)[i];
      if (!e.IsDir || !Matches(e.Name, sub.Folder, rule.Regex)) continue;
      auto& marks = named[i];
      if (!marks) marks.emplace();
      const auto* inner = listing.SubFolder(e.Name);
      if (inner == nullptr) continue;
      marks->resize(inner->size(), 0);
      for (size_t j = 0; j < inner->size(); ++j) {
        const fs::DirEntry& f = (*inner)[j];
        if (!f.IsDir && Matches(f.Name, sub.File, rule.Regex)) (*marks)[j] = 1;
      }
    }
  }

  std::vector<std::string> unexpected;
  for (size_t i = 0; i < entries->size(); ++i) {
    const fs::DirEntry& e = (*entries)[i];
    if (!e.IsDir || !named[i]) {
      // A folder accepted by name keeps whatever it holds; any other is reported whole.
      if (expected[i] == 0) unexpected.push_back(e.Name);
      continue;
    }
    const auto* inner = listing.SubFolder(e.Name);
    if (inner == nullptr) continue;
    const std::vector<char>& marks = *named[i];
    for (size_t j = 0; j < inner->size(); ++j) {
      const fs::DirEntry& f = (*inner)[j];
      if (f.IsDir || j >= marks.size() || marks[j] == 0)
        unexpected.push_back(e.Name + "/" + f.Name);
    }
  }
  return unexpected;
}

}  // namespace relvet::validate
