#include "validate/rules.hpp"

#include <map>
#include <set>

#include <fmt/format.h>

#include "fs/list_dir.hpp"
#include "support/paths.hpp"
#include "validate/listing.hpp"

namespace relvet::validate {
namespace {

struct SubPattern {
  std::string_view folder, file;
};

SubPattern splitAtSlash(std::string_view pattern) {
  size_t slash = pattern.find('/');
  return SubPattern{pattern.substr(0, slash), pattern.substr(slash + 1)};
}

// A matching error never counts: the entry is simply not a match.
bool matches(std::string_view name, std::string_view pattern, bool regex) {
  auto m = matchPattern(name, pattern, regex);
  return m && *m;
}

}  // namespace

Result<int64_t> countMatches(FolderListing& listing, std::string_view pattern, bool countDirs,
                             bool regex) {
  const auto& entries = listing.entries();
  if (!entries) return std::unexpected(wrap("failed to read directory", entries.error()));
  int64_t count = 0;
  if (pattern.find('/') != std::string_view::npos && pattern.find('{') != std::string_view::npos) {
    SubPattern sub = splitAtSlash(pattern);
    for (const fs::DirEntry& e : *entries) {
      if (!e.isDir || !matches(e.name, sub.folder, regex)) continue;
      const auto* inner = listing.subFolder(e.name);
      if (inner == nullptr) continue;
      for (const fs::DirEntry& f : *inner) {
        if (!f.isDir && matches(f.name, sub.file, regex)) ++count;
      }
    }
    return count;
  }
  for (const fs::DirEntry& e : *entries) {
    if (e.isDir == countDirs && matches(e.name, pattern, regex)) ++count;
  }
  return count;
}

Result<int64_t> countMatches(const std::string& folderPath, std::string_view pattern,
                             bool countDirs, bool regex) {
  FolderListing listing(folderPath);
  return countMatches(listing, pattern, countDirs, regex);
}

RuleResult validateRule(FolderListing& listing, const Rule& rule) {
  RuleResult result{rule, 0, false, std::nullopt, rule.Description};
  auto count = countMatches(listing, rule.Pattern, rule.Type == "dir", rule.Regex);
  if (!count) {
    result.Error = count.error();
    return result;
  }
  result.Matched = *count;
  if (rule.Min > 0 && *count < rule.Min) {
    result.Error = Error{
        fmt::format("found {} matches, but minimum required is {}", *count, rule.Min), 0};
  } else if (rule.Max > 0 && *count > rule.Max) {
    result.Error =
        Error{fmt::format("found {} matches, but maximum allowed is {}", *count, rule.Max), 0};
  } else {
    result.Valid = true;
  }
  return result;
}

RuleResult validateRule(const std::string& folderPath, const Rule& rule) {
  FolderListing listing(folderPath);
  return validateRule(listing, rule);
}

Result<std::vector<std::string>> findUnexpectedFiles(FolderListing& listing,
                                                     std::span<const preset::Rule> rules) {
  const auto& entries = listing.entries();
  if (!entries) return std::unexpected(wrap("failed to read directory", entries.error()));

  std::set<std::string, std::less<>> expected;
  // Sub-folders named by a rule with '/', each with the file names its rules accept.
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> subFolders;
  for (const preset::Rule& rule : rules) {
    bool dirs = rule.Type == "dir";
    if (rule.Pattern.find('/') == std::string::npos) {
      for (const fs::DirEntry& e : *entries) {
        if (e.isDir == dirs && matches(e.name, rule.Pattern, rule.Regex)) expected.insert(e.name);
      }
      continue;
    }
    SubPattern sub = splitAtSlash(rule.Pattern);
    for (const fs::DirEntry& e : *entries) {
      if (!e.isDir || !matches(e.name, sub.folder, rule.Regex)) continue;
      auto& files = subFolders[e.name];
      const auto* inner = listing.subFolder(e.name);
      if (inner == nullptr) continue;
      for (const fs::DirEntry& f : *inner) {
        if (!f.isDir && matches(f.name, sub.file, rule.Regex)) files.insert(f.name);
      }
    }
  }

  std::vector<std::string> unexpected;
  for (const fs::DirEntry& e : *entries) {
    if (!e.isDir) {
      if (!expected.contains(e.name)) unexpected.push_back(e.name);
      continue;
    }
    auto sub = subFolders.find(e.name);
    if (sub == subFolders.end()) {
      // A folder accepted by name keeps whatever it holds; any other is reported whole.
      if (!expected.contains(e.name)) unexpected.push_back(e.name);
      continue;
    }
    const auto* inner = listing.subFolder(e.name);
    if (inner == nullptr) continue;
    for (const fs::DirEntry& f : *inner) {
      if (f.isDir || !sub->second.contains(f.name)) {
        unexpected.push_back(e.name + "/" + f.name);
      }
    }
  }
  return unexpected;
}

Result<std::vector<std::string>> findUnexpectedFiles(const std::string& folderPath,
                                                     std::span<const preset::Rule> rules) {
  FolderListing listing(folderPath);
  return findUnexpectedFiles(listing, rules);
}

}  // namespace relvet::validate
