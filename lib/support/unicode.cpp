/*
 * Unicode-aware trimming, splitting, case mapping and case-insensitive comparison of UTF-8 text.
 * The functions walk a string by code point through DecodeRune, adding the length it reports to
 * their position.
 */
#include "support/unicode.hpp"

#include <utf8proc.h>

#include "support/utf8_valid.hpp"

namespace relvet::unicode {

char32_t DecodeRune(std::string_view s, size_t i, size_t& len) {
  auto d = support::DecodeRune(s, i);
  // A size of 0 becomes a step of one byte, so that the loops below move on.
  if (d.size == 0) {
    len = 1;
    return ReplacementChar;
  }
  len = d.size;
  return d.rune;
}

void AppendUTF8(std::string& out, char32_t cp) { support::AppendRune(out, cp); }

bool IsSpace(char32_t cp) {
  switch (cp) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Returns a view into s. The end is found by scanning forward and remembering where the last
// non-space stopped: " a b " gives start 1 and end 4. Text of spaces only gives an empty view.
std::string_view TrimSpace(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    size_t len;
    if (!IsSpace(DecodeRune(s, start, len))) break;
    start += len;
  }
  size_t end = start;
  for (size_t i = start; i < s.size();) {
    size_t len;
    char32_t cp = DecodeRune(s, i, len);
    i += len;
    if (!IsSpace(cp)) end = i;
  }
  return s.substr(start, end - start);
}

// The fields are views into s, which must outlive them. Runs of spaces yield no empty fields: " a
// b" gives "a" and "b".
std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0, fieldStart = 0;
  bool inField = false;
  while (i < s.size()) {
    size_t len;
    bool space = IsSpace(DecodeRune(s, i, len));
    if (space && inField) {
      out.push_back(s.substr(fieldStart, i - fieldStart));
      inField = false;
    } else if (!space && !inField) {
      fieldStart = i;
      inField = true;
    }
    i += len;
  }
  // The last field has no space after it to close it.
  if (inField) out.push_back(s.substr(fieldStart));
  return out;
}

namespace {

// map must keep ASCII within ASCII, since its result is written as a single byte on the short
// path; upper and lower both do.
template <class Map>
std::string mapRunes(std::string_view s, Map map) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(map(b));
      ++i;
      continue;
    }
    size_t len;
    char32_t cp = DecodeRune(s, i, len);
    AppendUTF8(out, map(cp));
    i += len;
  }
  return out;
}

char32_t upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // utf8proc maps sharp s to U+1E9E; the standard's simple mapping leaves it alone.
  if (c == 0xDF) return c;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}
char32_t lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

// Maps a code point to a canonical member of its simple case-folding orbit.
char32_t foldKey(char32_t c) {
  // The Kelvin sign U+212A has no other upper case but lowers to 'k', so it gets the same key as
  // 'k' and 'K'.
  char32_t l = lower(upper(c));
  // Code points like U+017F (long s) fold with 's' through their upper-case form.
  return l;
}

}  // namespace

std::string ToUpper(std::string_view s) { return mapRunes(s, upper); }
std::string ToLower(std::string_view s) { return mapRunes(s, lower); }

// Each side advances by its own length, since matching letters can differ in size: 'k' takes one
// byte, the Kelvin sign three. Code points are compared one to one, so sharp s does not equal
// "ss".
bool EqualFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    size_t la, lb;
    char32_t ca = DecodeRune(a, i, la), cb = DecodeRune(b, j, lb);
    i += la;
    j += lb;
    if (ca == cb) continue;
    if (foldKey(ca) != foldKey(cb) && lower(ca) != lower(cb) && upper(ca) != upper(cb)) {
      return false;
    }
  }
  // Both must be used up, or a mere prefix would count as equal.
  return i == a.size() && j == b.size();
}

}  // namespace relvet::unicode
