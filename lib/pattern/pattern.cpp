#include "pattern/pattern.hpp"

#include <re2/re2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pattern/glob.hpp"
#include "text/space.hpp"

namespace relvet::pattern {
namespace {

// Compiling is the costly part of a regex rule and the same few patterns come back for
// every entry of every folder, so compiled expressions are kept per thread.
// Looked up by the pattern's text as it stands: no key is made for a pattern seen before.
struct TextHash {
  using is_transparent = void;  // NOLINT(readability-identifier-naming)
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

Result<const RE2*> Compiled(std::string_view pattern) {
  thread_local std::unordered_map<std::string, std::unique_ptr<RE2>, TextHash, std::equal_to<>>
      cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    if (cache.size() >= 256) cache.clear();
    RE2::Options options;
    options.set_log_errors(false);
    std::string key(pattern);
    auto compiled = std::make_unique<RE2>(key, options);
    it = cache.emplace(std::move(key), std::move(compiled)).first;
  }
  if (!it->second->ok()) return Fail("invalid regex pattern: " + it->second->error());
  return it->second.get();
}

// Expands the first {a,b,...} group and calls fn with each candidate in order until one
// returns true. nullopt when the pattern has no such group; otherwise whether fn said true.
template <class Fn>
std::optional<bool> ForEachAlternative(std::string_view pattern, Fn&& fn) {
  size_t open = pattern.find('{');
  size_t close = pattern.find('}');
  if (open == std::string_view::npos || close == std::string_view::npos || open > close) {
    return std::nullopt;
  }
  std::string_view prefix = pattern.substr(0, open);
  std::string_view group = pattern.substr(open + 1, close - open - 1);
  std::string_view suffix = pattern.substr(close + 1);
  for (;;) {
    size_t comma = group.find(',');
    std::string candidate(prefix);
    candidate += text::TrimSpace(group.substr(0, comma));
    candidate += suffix;
    if (fn(candidate)) return true;
    if (comma == std::string_view::npos) return false;
    group.remove_prefix(comma + 1);
  }
}

// A malformed glob fails on any name, the empty one included.
Status CheckGlob(std::string_view glob) {
  auto m = GlobMatch(glob, "");
  if (!m) return std::unexpected(m.error());
  return {};
}

Status CheckWhole(std::string_view pattern, bool regex) {
  if (regex) {
    auto re = Compiled(pattern);
    if (!re) return std::unexpected(re.error());
    return {};
  }
  // A bad alternative only ever counts as no match, so the whole rule would quietly
  // match less than it says.
  Status bad;
  auto braces = ForEachAlternative(pattern, [&](const std::string& candidate) {
    bad = CheckGlob(candidate);
    return !bad;
  });
  if (braces.has_value()) return bad;
  return CheckGlob(pattern);
}

}  // namespace

Result<bool> MatchPattern(std::string_view name, std::string_view pattern, bool regex) {
  if (regex) {
    auto re = Compiled(pattern);
    if (!re) return std::unexpected(re.error());
    return RE2::PartialMatch(re2::StringPiece(name.data(), name.size()), **re);
  }
  auto braces = ForEachAlternative(pattern, [&](const std::string& candidate) {
    auto m = GlobMatch(candidate, name);
    return m && *m;
  });
  if (braces.has_value()) return *braces;
  return GlobMatch(pattern, name);
}

Status CheckPattern(std::string_view pattern, bool regex) {
  if (auto ok = CheckWhole(pattern, regex); !ok) return ok;
  // Sub-folder rules match the text before the first '/' and the text after it separately.
  size_t slash = pattern.find('/');
  if (slash == std::string_view::npos) return {};
  if (auto ok = CheckWhole(pattern.substr(0, slash), regex); !ok) return ok;
  return CheckWhole(pattern.substr(slash + 1), regex);
}

}  // namespace relvet::pattern
