#include "selfupdate/semver.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace relvet::selfupdate {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

bool isIdentChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t pos = s.find(sep, start);
    parts.push_back(s.substr(start, pos - start));
    if (pos == std::string_view::npos) return parts;
    start = pos + 1;
  }
}

Result<uint64_t> parseNumber(std::string_view s, std::string_view what) {
  if (!allDigits(s)) return fail(fmt::format("invalid {} number \"{}\"", what, s));
  if (s.size() > 1 && s[0] == '0') {
    return fail(fmt::format("{} number \"{}\" has a leading zero", what, s));
  }
  uint64_t value = 0;
  for (char c : s) {
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) {
      return fail(fmt::format("{} number \"{}\" is too large", what, s));
    }
    value = value * 10 + digit;
  }
  return value;
}

Result<std::vector<std::string>> parseIdents(std::string_view s, std::string_view what,
                                             bool numericNoLeadingZero) {
  std::vector<std::string> out;
  for (std::string_view id : split(s, '.')) {
    if (id.empty()) return fail(fmt::format("empty {} identifier", what));
    if (!std::all_of(id.begin(), id.end(), isIdentChar)) {
      return fail(fmt::format("invalid {} identifier \"{}\"", what, id));
    }
    if (numericNoLeadingZero && allDigits(id) && id.size() > 1 && id[0] == '0') {
      return fail(fmt::format("{} identifier \"{}\" has a leading zero", what, id));
    }
    out.emplace_back(id);
  }
  return out;
}

// Splits "core-pre+build"; the pre-release starts at the first '-' before any '+'.
struct Pieces {
  std::string_view core;
  std::string_view pre;
  std::string_view build;
  bool hasPre = false;
  bool hasBuild = false;
};

Pieces cut(std::string_view s) {
  Pieces p;
  size_t plus = s.find('+');
  if (plus != std::string_view::npos) {
    p.build = s.substr(plus + 1);
    p.hasBuild = true;
    s = s.substr(0, plus);
  }
  size_t dash = s.find('-');
  if (dash != std::string_view::npos) {
    p.pre = s.substr(dash + 1);
    p.hasPre = true;
    s = s.substr(0, dash);
  }
  p.core = s;
  return p;
}

Result<Version> assemble(const Pieces& p, const std::vector<std::string>& numbers) {
  static constexpr std::string_view kNames[] = {"major", "minor", "patch"};
  Version v;
  uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (size_t i = 0; i < 3; ++i) {
    auto n = parseNumber(numbers[i], kNames[i]);
    if (!n) return std::unexpected(n.error());
    *fields[i] = *n;
  }
  if (p.hasPre) {
    auto pre = parseIdents(p.pre, "pre-release", true);
    if (!pre) return std::unexpected(pre.error());
    v.pre = std::move(*pre);
  }
  if (p.hasBuild) {
    auto build = parseIdents(p.build, "build", false);
    if (!build) return std::unexpected(build.error());
    v.build = std::move(*build);
  }
  return v;
}

std::string_view trimBlanks(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::strong_ordering compareIdent(const std::string& a, const std::string& b) {
  bool an = allDigits(a), bn = allDigits(b);
  if (an && bn) {
    // No leading zeros, so the longer one is larger; equal lengths compare as text.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::string Version::String() const {
  std::string s = fmt::format("{}.{}.{}", major, minor, patch);
  auto join = [&s](char lead, const std::vector<std::string>& ids) {
    for (size_t i = 0; i < ids.size(); ++i) {
      s += i == 0 ? lead : '.';
      s += ids[i];
    }
  };
  join('-', pre);
  join('+', build);
  return s;
}

Result<Version> Parse(std::string_view text) {
  if (text.empty()) return fail("empty version string");
  Pieces p = cut(text);
  auto parts = split(p.core, '.');
  if (parts.size() != 3) {
    return fail(fmt::format("\"{}\" does not have three version numbers", text));
  }
  return assemble(p, {std::string(parts[0]), std::string(parts[1]), std::string(parts[2])});
}

Result<Version> ParseTolerant(std::string_view text) {
  std::string_view s = trimBlanks(text);
  if (!s.empty() && s[0] == 'v') s.remove_prefix(1);
  if (s.empty()) return fail("empty version string");
  Pieces p = cut(s);
  auto parts = split(p.core, '.');
  if (parts.size() > 3) {
    return fail(fmt::format("\"{}\" has more than three version numbers", text));
  }
  std::vector<std::string> numbers;
  for (std::string_view part : parts) {
    if (allDigits(part)) {
      size_t nz = part.find_first_not_of('0');
      part = nz == std::string_view::npos ? "0" : part.substr(nz);
    }
    numbers.emplace_back(part);
  }
  while (numbers.size() < 3) numbers.emplace_back("0");
  return assemble(p, numbers);
}

std::strong_ordering Compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.pre.empty() || b.pre.empty()) {
    return a.pre.empty() <=> b.pre.empty();
  }
  size_t n = std::min(a.pre.size(), b.pre.size());
  for (size_t i = 0; i < n; ++i) {
    if (auto c = compareIdent(a.pre[i], b.pre[i]); c != 0) return c;
  }
  return a.pre.size() <=> b.pre.size();
}

}  // namespace relvet::selfupdate
