#include "tagsift/builder/html.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tagsift/text.hpp"

namespace tagsift::builder {
namespace {

struct HTMLEntity {
  std::string_view Name;   // with its ";" when the list has it so
  std::string_view Value;  // UTF-8, one or two characters
};

#include "tagsift/builder/html_entities.inc"

// Longest legacy name without ";" (the table's "middot", "plusmn", ...).
constexpr std::size_t kLongestLegacy = [] {
  std::size_t n = 0;
  for (const HTMLEntity& e : kHTMLEntities) {
    if (!e.Name.ends_with(';')) n = std::max(n, e.Name.size());
  }
  return n;
}();

static_assert(std::is_sorted(kHTMLEntities.begin(), kHTMLEntities.end(),
                             [](const HTMLEntity& a, const HTMLEntity& b) {
                               return a.Name < b.Name;
                             }),
              "html_entities.inc must be sorted by name");

const HTMLEntity* Lookup(std::string_view name) {
  auto it = std::lower_bound(kHTMLEntities.begin(), kHTMLEntities.end(), name,
                             [](const HTMLEntity& e, std::string_view n) { return e.Name < n; });
  if (it == kHTMLEntities.end() || it->Name != name) return nullptr;
  return &*it;
}

// What 0x80-0x9F mean in a numeric reference: Windows-1252, except the five codes it
// leaves undefined, which stay as they are.
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The numeric reference after "&#" at s[i]; writes it and returns the position after it,
// or returns i unchanged when no digit follows.
std::size_t Numeric(std::string_view s, std::size_t i, std::string& out) {
  const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
  std::size_t j = hex ? i + 1 : i;
  const std::size_t digitsStart = j;
  constexpr std::uint32_t kTooBig = 0x110000;
  std::uint32_t code = 0;
  for (; j < s.size(); ++j) {
    const int d = hex ? HexValue(s[j]) : (s[j] >= '0' && s[j] <= '9' ? s[j] - '0' : -1);
    if (d < 0) break;
    // Saturate: any number past the last code point means U+FFFD, however long.
    code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), kTooBig);
  }
  if (j == digitsStart) return i;
  if (j < s.size() && s[j] == ';') ++j;
  char32_t r = code;
  if (code == 0 || code >= kTooBig || (code >= 0xD800 && code <= 0xDFFF)) {
    r = text::kRuneError;
  } else if (code >= 0x80 && code <= 0x9F) {
    r = kWindows1252[code - 0x80];
  }
  text::AppendRune(out, r);
  return j;
}

// The named reference after "&" at s[i]; writes it and returns the position after it, or
// returns i unchanged when no name of the list starts there.
std::size_t Named(std::string_view s, std::size_t i, std::string& out) {
  std::size_t j = i;
  while (j < s.size() && IsAlnum(s[j])) ++j;
  if (j == i) return i;
  if (j < s.size() && s[j] == ';') {
    if (const HTMLEntity* e = Lookup(s.substr(i, j + 1 - i))) {
      out += e->Value;
      return j + 1;
    }
  }
  // Only the legacy names match without ";", also as the start of a longer word.
  for (std::size_t n = std::min(j - i, kLongestLegacy); n > 0; --n) {
    if (const HTMLEntity* e = Lookup(s.substr(i, n))) {
      out += e->Value;
      return i + n;
    }
  }
  return i;
}

}  // namespace

std::string UnescapeHTML(std::string_view s) {
  std::size_t amp = s.find('&');
  if (amp == std::string_view::npos) return std::string(s);
  std::string out(s.substr(0, amp));
  out.reserve(s.size());
  std::size_t i = amp;
  while (i < s.size()) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    std::size_t next = i + 1;
    if (next < s.size() && s[next] == '#') {
      next = Numeric(s, i + 2, out);
      if (next == i + 2) next = i;
    } else {
      next = Named(s, i + 1, out);
      if (next == i + 1) next = i;
    }
    if (next == i) {
      out += s[i++];
    } else {
      i = next;
    }
  }
  return out;
}

}  // namespace tagsift::builder
