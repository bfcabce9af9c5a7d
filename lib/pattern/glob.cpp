#include "pattern/glob.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/utf8.hpp"

namespace relvet::validate {
namespace {

// A character and its length in bytes. A byte that does not start a valid UTF-8 sequence
// is a character of its own, numbered above the Unicode range so it only equals itself.
struct Char {
  int32_t code;
  size_t len;
};

Char decode(std::string_view s, size_t i) {
  const text::Decoded d = text::DecodeRune(s, i);
  if (d.Invalid()) return Char{0x110000 + static_cast<unsigned char>(s[i]), 1};
  return Char{static_cast<int32_t>(d.rune), d.width};
}

struct Range {
  int32_t lo, hi;
};

struct Class {
  bool negated = false;
  std::vector<Range> ranges;
  size_t len = 0;  // bytes of the pattern it takes, brackets included
};

// Parses the class that starts at pattern[at] == '['; false when it is malformed.
bool parseClass(std::string_view pattern, size_t at, Class& out) {
  size_t j = at + 1;
  out = Class{};
  if (j < pattern.size() && pattern[j] == '^') {
    out.negated = true;
    ++j;
  }
  for (;;) {
    if (j >= pattern.size()) return false;
    if (pattern[j] == ']') {
      if (out.ranges.empty()) return false;
      out.len = j + 1 - at;
      return true;
    }
    Char lo = decode(pattern, j);
    j += lo.len;
    Char hi = lo;
    if (j < pattern.size() && pattern[j] == '-') {
      ++j;
      if (j >= pattern.size() || pattern[j] == ']') return false;
      hi = decode(pattern, j);
      j += hi.len;
    }
    out.ranges.push_back(Range{lo.code, hi.code});
  }
}

bool inClass(const Class& cls, int32_t code) {
  bool found = false;
  for (const Range& r : cls.ranges) {
    if (r.lo <= code && code <= r.hi) {
      found = true;
      break;
    }
  }
  return found != cls.negated;
}

// Most preset patterns are literal ASCII text and stars ("*.nfo", "file_id.diz"). On a name
// without '/' the usual backtracking to the last star is exact for them: a star can then cover
// any run, and an ASCII literal never lands inside a multi-byte character. It needs no
// allocation, which matters when thousands of folders are checked.
bool isStarsAndAscii(std::string_view pattern, std::string_view name) {
  for (char c : pattern) {
    if (c == '?' || c == '[' || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return name.find('/') == std::string_view::npos;
}

bool matchStars(std::string_view pattern, std::string_view name) {
  size_t p = 0, s = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (s < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = s;
    } else if (p < pattern.size() && pattern[p] == name[s]) {
      ++p;
      ++s;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

Result<bool> globMatch(std::string_view pattern, std::string_view name) {
  if (isStarsAndAscii(pattern, name)) return matchStars(pattern, name);
  // Classes are parsed once up front, so a malformed pattern fails whatever the name.
  std::vector<Class> classes(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '[') continue;
    if (!parseClass(pattern, i, classes[i])) return fail("syntax error in pattern");
    i += classes[i].len - 1;
  }

  // reach[s]: the pattern read so far can end at byte s of the name. One sweep per pattern
  // element keeps the work at pattern length times name length, whatever the stars.
  const size_t n = name.size();
  std::vector<char> reach(n + 1, 0), next(n + 1, 0);
  reach[0] = 1;
  for (size_t p = 0; p < pattern.size();) {
    char c = pattern[p];
    if (c == '*') {
      next = reach;
      for (size_t s = 0; s < n; ++s) {
        if (next[s] && name[s] != '/') next[s + decode(name, s).len] = 1;
      }
      ++p;
    } else {
      std::fill(next.begin(), next.end(), 0);
      for (size_t s = 0; s < n; ++s) {
        if (!reach[s]) continue;
        if (c == '?') {
          if (name[s] != '/') next[s + decode(name, s).len] = 1;
        } else if (c == '[') {
          Char ch = decode(name, s);
          if (inClass(classes[p], ch.code)) next[s + ch.len] = 1;
        } else if (name[s] == c) {
          next[s + 1] = 1;
        }
      }
      p += c == '[' ? classes[p].len : 1;
    }
    reach.swap(next);
  }
  return reach[n] != 0;
}

}  // namespace relvet::validate
