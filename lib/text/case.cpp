#include "text/case.hpp"

#include <utf8proc.h>

#include "text/utf8.hpp"

namespace relvet::text {
namespace {

char LowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char32_t Upper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // utf8proc maps sharp s to U+1E9E; the simple mapping of the Unicode data leaves it alone.
  if (c == 0xDF) return c;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t Lower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

template <class Map>
std::string MapRunes(std::string_view s, Map map) {
  std::string out(s);
  if (IsASCII(s)) {
    for (char& c : out) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return out;
  }
  out.clear();
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    AppendRune(out, map(d.Rune));
    i += d.Width;
  }
  return out;
}

}  // namespace

std::string ToUpper(std::string_view s) { return MapRunes(s, Upper); }
std::string ToLower(std::string_view s) { return MapRunes(s, Lower); }

bool EqualFold(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  // Two ASCII bytes are equal under folding exactly when they are equal ignoring ASCII case;
  // the first other byte hands over to the decoding loop.
  for (; i < a.size() && j < b.size(); ++i, ++j) {
    if (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[j]) >= 0x80) {
      break;
    }
    if (LowerASCII(a[i]) != LowerASCII(b[j])) return false;
  }
  while (i < a.size() && j < b.size()) {
    const Decoded da = DecodeRune(a, i), db = DecodeRune(b, j);
    i += da.Width;
    j += db.Width;
    const char32_t ca = da.Rune, cb = db.Rune;
    if (ca == cb) continue;
    // lower(upper(c)) joins orbits like {s, S, U+017F long s} that lower alone does not.
    if (Lower(Upper(ca)) != Lower(Upper(cb)) && Lower(ca) != Lower(cb) && Upper(ca) != Upper(cb)) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

}  // namespace relvet::text
