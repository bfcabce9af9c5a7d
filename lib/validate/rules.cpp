#include "validate/rules.hpp"

#include <re2/re2.h>
#include <utf8proc.h>

#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "support/paths.hpp"
#include "validate/dirlist.hpp"
#include "validate/listing.hpp"
#include "validate/glob.hpp"

namespace relvet::validate {
namespace {

// Compiling is the costly part of a regex rule and the same few patterns come back for
// every entry of every folder, so compiled expressions are kept per thread.
Result<const RE2*> compiled(std::string_view pattern) {
  thread_local std::unordered_map<std::string, std::unique_ptr<RE2>> cache;
  std::string key(pattern);
  auto it = cache.find(key);
  if (it == cache.end()) {
    if (cache.size() >= 256) cache.clear();
    RE2::Options options;
    options.set_log_errors(false);
    it = cache.emplace(key, std::make_unique<RE2>(key, options)).first;
  }
  if (!it->second->ok()) return fail("invalid regex pattern: " + it->second->error());
  return it->second.get();
}

bool isWhiteSpace(int32_t cp) {
  return (cp >= 0x09 && cp <= 0x0d) || cp == 0x20 || cp == 0x85 || cp == 0xa0 ||
         cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202f || cp == 0x205f || cp == 0x3000;
}

// Trims Unicode white space from both ends.
std::string_view trimSpace(std::string_view s) {
  size_t start = std::string_view::npos, end = 0, i = 0;
  while (i < s.size()) {
    utf8proc_int32_t cp = -1;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                              static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
    size_t len = n > 0 ? static_cast<size_t>(n) : 1;
    if (n <= 0 || !isWhiteSpace(cp)) {
      if (start == std::string_view::npos) start = i;
      end = i + len;
    }
    i += len;
  }
  if (start == std::string_view::npos) return {};
  return s.substr(start, end - start);
}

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

Result<bool> matchPattern(std::string_view name, std::string_view pattern, bool regex) {
  if (regex) {
    auto re = compiled(pattern);
    if (!re) return std::unexpected(re.error());
    return RE2::PartialMatch(re2::StringPiece(name.data(), name.size()), **re);
  }
  size_t open = pattern.find('{');
  size_t close = pattern.find('}');
  if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
    std::string_view prefix = pattern.substr(0, open);
    std::string_view group = pattern.substr(open + 1, close - open - 1);
    std::string_view suffix = pattern.substr(close + 1);
    for (;;) {
      size_t comma = group.find(',');
      std::string candidate(prefix);
      candidate += trimSpace(group.substr(0, comma));
      candidate += suffix;
      auto m = globMatch(candidate, name);
      if (m && *m) return true;
      if (comma == std::string_view::npos) return false;
      group.remove_prefix(comma + 1);
    }
  }
  return globMatch(pattern, name);
}

Result<int64_t> countMatches(FolderListing& listing, std::string_view pattern, bool countDirs,
                             bool regex) {
  const auto& entries = listing.entries();
  if (!entries) return std::unexpected(wrap("failed to read directory", entries.error()));
  int64_t count = 0;
  if (pattern.find('/') != std::string_view::npos && pattern.find('{') != std::string_view::npos) {
    SubPattern sub = splitAtSlash(pattern);
    for (const DirEntry& e : *entries) {
      if (!e.isDir || !matches(e.name, sub.folder, regex)) continue;
      const auto* inner = listing.subFolder(e.name);
      if (inner == nullptr) continue;
      for (const DirEntry& f : *inner) {
        if (!f.isDir && matches(f.name, sub.file, regex)) ++count;
      }
    }
    return count;
  }
  for (const DirEntry& e : *entries) {
    if (e.isDir == countDirs && matches(e.name, pattern, regex)) ++count;
  }
  return count;
}

Result<int64_t> countMatches(const std::string& folderPath, std::string_view pattern,
                             bool countDirs, bool regex) {
  FolderListing listing(folderPath);
  return countMatches(listing, pattern, countDirs, regex);
}

RuleResult validateRule(FolderListing& listing, const ::relvet::validate::Rule& rule) {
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

RuleResult validateRule(const std::string& folderPath, const ::relvet::validate::Rule& rule) {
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
      for (const DirEntry& e : *entries) {
        if (e.isDir == dirs && matches(e.name, rule.Pattern, rule.Regex)) expected.insert(e.name);
      }
      continue;
    }
    SubPattern sub = splitAtSlash(rule.Pattern);
    for (const DirEntry& e : *entries) {
      if (!e.isDir || !matches(e.name, sub.folder, rule.Regex)) continue;
      auto& files = subFolders[e.name];
      const auto* inner = listing.subFolder(e.name);
      if (inner == nullptr) continue;
      for (const DirEntry& f : *inner) {
        if (!f.isDir && matches(f.name, sub.file, rule.Regex)) files.insert(f.name);
      }
    }
  }

  std::vector<std::string> unexpected;
  for (const DirEntry& e : *entries) {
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
    for (const DirEntry& f : *inner) {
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
