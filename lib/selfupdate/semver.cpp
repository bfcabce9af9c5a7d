/*
 * Turns version text into Version values, prints them back and ranks them. Both readers cut the
 * text into core, pre-release and build parts with Cut and hand the three core numbers to
 * Assemble, which does the checking; ParseTolerant differs by tidying the text and the numbers
 * first. Compare relies on the leading-zero rule that Assemble enforces for numeric pre-release
 * identifiers.
 */
#include "selfupdate/semver.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace relvet::selfupdate {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

bool IsIdentChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and an empty string gives one empty part.
// Callers reject the empties. The views point into s and must not outlive its text.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t pos = s.find(sep, start);
    // On the last part pos is npos; the count is then huge and substr clamps it to the end of s.
    parts.push_back(s.substr(start, pos - start));
    if (pos == std::string_view::npos) return parts;
    start = pos + 1;
  }
}

Result<uint64_t> ParseNumber(std::string_view s, std::string_view what) {
  if (!AllDigits(s)) return Fail(fmt::format("invalid {} number \"{}\"", what, s));
  if (s.size() > 1 && s[0] == '0') {
    return Fail(fmt::format("{} number \"{}\" has a leading zero", what, s));
  }
  uint64_t value = 0;
  for (char c : s) {
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests for overflow before multiplying. With value 1844674407370955161, digit 5 still fits
    // and gives UINT64_MAX, while digit 6 lowers the limit to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) {
      return Fail(fmt::format("{} number \"{}\" is too large", what, s));
    }
    value = value * 10 + digit;
  }
  return value;
}

Result<std::vector<std::string>> ParseIdents(std::string_view s, std::string_view what,
                                             bool numericNoLeadingZero) {
  std::vector<std::string> out;
  for (std::string_view id : Split(s, '.')) {
    if (id.empty()) return Fail(fmt::format("empty {} identifier", what));
    if (!std::all_of(id.begin(), id.end(), IsIdentChar)) {
      return Fail(fmt::format("invalid {} identifier \"{}\"", what, id));
    }
    // Semver forbids leading zeros in numeric pre-release identifiers but allows them in build
    // metadata, hence the flag: "-01" fails, "+01" passes, and "-0a" passes because it is not all
    // digits.
    if (numericNoLeadingZero && AllDigits(id) && id.size() > 1 && id[0] == '0') {
      return Fail(fmt::format("{} identifier \"{}\" has a leading zero", what, id));
    }
    out.emplace_back(id);
  }
  return out;
}

// Splits "core-pre+build"; the pre-release starts at the first '-' before any '+'.
struct Pieces {
  std::string_view Core;
  std::string_view Pre;
  std::string_view Build;
  // Tells an absent part from an empty one: "1.2.3-" sets HasPre with an empty Pre, which
  // ParseIdents then rejects.
  bool HasPre = false;
  bool HasBuild = false;
};

Pieces Cut(std::string_view s) {
  Pieces p;
  // The '+' has to be cut first, because build metadata may contain '-': "1.2.3+a-b" has build
  // "a-b" and no pre-release.
  size_t plus = s.find('+');
  if (plus != std::string_view::npos) {
    p.Build = s.substr(plus + 1);
    p.HasBuild = true;
    s = s.substr(0, plus);
  }
  size_t dash = s.find('-');
  if (dash != std::string_view::npos) {
    p.Pre = s.substr(dash + 1);
    p.HasPre = true;
    s = s.substr(0, dash);
  }
  p.Core = s;
  return p;
}

// Reads numbers[0] to numbers[2] unchecked, so the caller must pass at least three strings.
Result<Version> Assemble(const Pieces& p, const std::vector<std::string>& numbers) {
  static constexpr std::string_view kNames[] = {"major", "minor", "patch"};
  Version v;
  uint64_t* fields[] = {&v.Major, &v.Minor, &v.Patch};
  for (size_t i = 0; i < 3; ++i) {
    auto n = ParseNumber(numbers[i], kNames[i]);
    if (!n) return std::unexpected(n.error());
    *fields[i] = *n;
  }
  if (p.HasPre) {
    auto pre = ParseIdents(p.Pre, "pre-release", true);
    if (!pre) return std::unexpected(pre.error());
    v.Pre = std::move(*pre);
  }
  if (p.HasBuild) {
    auto build = ParseIdents(p.Build, "build", false);
    if (!build) return std::unexpected(build.error());
    v.Build = std::move(*build);
  }
  return v;
}

std::string_view TrimBlanks(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\n\r\v\f";
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::strong_ordering CompareIdent(const std::string& a, const std::string& b) {
  bool an = AllDigits(a), bn = AllDigits(b);
  if (an && bn) {
    // No leading zeros, so the longer one is larger; equal lengths compare as text.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  // Numeric identifiers rank below alphanumeric ones, so "2" comes before "rc", and numbers
  // compare by value, so "9" comes before "10".
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::string Version::String() const {
  std::string s = fmt::format("{}.{}.{}", Major, Minor, Patch);
  auto join = [&s](char lead, const std::vector<std::string>& ids) {
    for (size_t i = 0; i < ids.size(); ++i) {
      s += i == 0 ? lead : '.';
      s += ids[i];
    }
  };
  join('-', Pre);
  join('+', Build);
  return s;
}

Result<Version> Parse(std::string_view text) {
  if (text.empty()) return Fail("empty version string");
  Pieces p = Cut(text);
  auto parts = Split(p.Core, '.');
  if (parts.size() != 3) {
    return Fail(fmt::format("\"{}\" does not have three version numbers", text));
  }
  // The size check above makes these three accesses valid. The parts are passed on unaltered, so a
  // leading zero fails in ParseNumber.
  return Assemble(p, {std::string(parts[0]), std::string(parts[1]), std::string(parts[2])});
}

Result<Version> ParseTolerant(std::string_view text) {
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s[0] == 'v') s.remove_prefix(1);
  if (s.empty()) return Fail("empty version string");
  Pieces p = Cut(s);
  auto parts = Split(p.Core, '.');
  if (parts.size() > 3) {
    return Fail(fmt::format("\"{}\" has more than three version numbers", text));
  }
  std::vector<std::string> numbers;
  for (std::string_view part : parts) {
    // Strips leading zeros: "02" becomes "2" and "000" becomes "0". Parts that are empty or hold
    // other characters are kept as they are for ParseNumber to reject, so "1..2" is still an
    // error.
    if (AllDigits(part)) {
      size_t nz = part.find_first_not_of('0');
      part = nz == std::string_view::npos ? "0" : part.substr(nz);
    }
    numbers.emplace_back(part);
  }
  while (numbers.size() < 3) numbers.emplace_back("0");
  return Assemble(p, numbers);
}

std::strong_ordering Compare(const Version& a, const Version& b) {
  if (auto c = a.Major <=> b.Major; c != 0) return c;
  if (auto c = a.Minor <=> b.Minor; c != 0) return c;
  if (auto c = a.Patch <=> b.Patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.Pre.empty() || b.Pre.empty()) {
    // true orders above false, so 1.0.0 with an empty Pre is greater than 1.0.0-rc.1.
    return a.Pre.empty() <=> b.Pre.empty();
  }
  size_t n = std::min(a.Pre.size(), b.Pre.size());
  for (size_t i = 0; i < n; ++i) {
    if (auto c = CompareIdent(a.Pre[i], b.Pre[i]); c != 0) return c;
  }
  // When the shared identifiers are equal, the longer list wins: 1.0.0-rc.1 is above 1.0.0-rc.
  return a.Pre.size() <=> b.Pre.size();
}

}  // namespace relvet::selfupdate
