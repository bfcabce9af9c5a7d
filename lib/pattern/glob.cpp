#include "pattern/glob.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "text/utf8.hpp"

namespace relvet::pattern {
namespace {

// A character and its length in bytes. A byte that does not start a valid UTF-8 sequence
// is a character of its own, numbered above the Unicode range so it only equals itself.
struct Char {
  int32_t Code;
  size_t Len;
};

Char Decode(std::string_view s, size_t i) {
  const text::Decoded d = text::DecodeRune(s, i);
  if (d.Invalid()) return Char{0x110000 + static_cast<unsigned char>(s[i]), 1};
  return Char{static_cast<int32_t>(d.Rune), d.Width};
}

struct Range {
  int32_t Lo, Hi;
};

struct Class {
  bool Negated = false;
  std::vector<Range> Ranges;
  size_t Len = 0;  // bytes of the pattern it takes, brackets included
};

// Parses the class that starts at pattern[at] == '['; false when it is malformed.
bool ParseClass(std::string_view pattern, size_t at, Class& out) {
  size_t j = at + 1;
  out = Class{};
  if (j < pattern.size() && pattern[j] == '^') {
    out.Negated = true;
    ++j;
  }
  for (;;) {
    if (j >= pattern.size()) return false;
    if (pattern[j] == ']') {
      if (out.Ranges.empty()) return false;
      out.Len = j + 1 - at;
      return true;
    }
    Char lo = Decode(pattern, j);
    j += lo.Len;
    Char hi = lo;
    if (j < pattern.size() && pattern[j] == '-') {
      ++j;
      if (j >= pattern.size() || pattern[j] == ']') return false;
      hi = Decode(pattern, j);
      j += hi.Len;
    }
    out.Ranges.push_back(Range{lo.Code, hi.Code});
  }
}

bool InClass(const Class& cls, int32_t code) {
  bool found = false;
  for (const Range& r : cls.Ranges) {
    if (r.Lo <= code && code <= r.Hi) {
      found = true;
      break;
    }
  }
  return found != cls.Negated;
}

// Most preset patterns are literal ASCII text and stars ("*.nfo", "file_id.diz"). On a name
// without '/' the usual backtracking to the last star is exact for them: a star can then cover
// any run, and an ASCII literal never lands inside a multi-byte character. It needs no
// allocation, which matters when thousands of folders are checked.
bool IsStarsAndAscii(std::string_view pattern, std::string_view name) {
  for (char c : pattern) {
    if (c == '?' || c == '[' || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return name.find('/') == std::string_view::npos;
}

bool MatchStars(std::string_view pattern, std::string_view name) {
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

Result<bool> GlobMatch(std::string_view pattern, std::string_view name) {
  if (IsStarsAndAscii(pattern, name)) return MatchStars(pattern, name);
  // Classes are parsed once up front, so a malformed pattern fails whatever the name.
  std::vector<Class> classes(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '[') continue;
    if (!ParseClass(pattern, i, classes[i])) return Fail("syntax error in pattern");
    i += classes[i].Len - 1;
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
        if (next[s] && name[s] != '/') next[s + Decode(name, s).Len] = 1;
      }
      ++p;
    } else {
      std::fill(next.begin(), next.end(), 0);
      for (size_t s = 0; s < n; ++s) {
        if (!reach[s]) continue;
        if (c == '?') {
          if (name[s] != '/') next[s + Decode(name, s).Len] = 1;
        } else if (c == '[') {
          Char ch = Decode(name, s);
          if (InClass(classes[p], ch.Code)) next[s + ch.Len] = 1;
        } else if (name[s] == c) {
          next[s + 1] = 1;
        }
      }
      p += c == '[' ? classes[p].Len : 1;
    }
    reach.swap(next);
  }
  return reach[n] != 0;
}

}  // namespace relvet::pattern
