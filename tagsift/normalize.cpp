/*
 * Reduces text to a plain form for comparison and classifies single characters by Unicode
 * category. ASCII text goes straight through the collapser; other text is cut at the first
 * undecodable character, decomposed, collapsed and composed again. Decomposition has to come
 * first, because the collapser can drop an accent only once it is a character of its own.
 */
#include "tagsift/normalize.hpp"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "tagsift/fatal.hpp"
#include "tagsift/text.hpp"

namespace tagsift {
namespace {

// The hyphen, "$" and "£" are left out on purpose of the rules: a character listed here is dropped
// before MoneyAndHyphen can see it.
constexpr std::string_view kRemove = "`':;~!@#%^*=+()[]{}<>/?|\\\",";
constexpr std::string_view kSpace = " \t\r\n\f._";

utf8proc_category_t Category(char32_t c) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(c));
}

bool IsLetter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  // clang-format off
  switch (Category(c)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
  // clang-format on
}

// The Unicode White_Space property.
bool IsWhite(char32_t c) {
  // clang-format off
  switch (c) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ': case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
  // clang-format on
}

// Hyphens right after white space go; "$" and "£" read as letters next to letters
// (Ke$ha, A$AP) and vanish elsewhere.
std::int32_t MoneyAndHyphen(char32_t cur, char32_t prev, char32_t next) {
  // prev is the last character written, so in "a - b" the hyphen goes, but in "a-b" it stays. At
  // the start of the output prev is 0, which is not white space, so a leading hyphen stays too.
  if (cur == '-' && IsWhite(prev)) return -1;
  if (cur == '$') return IsLetter(prev) || IsLetter(next) ? 'S' : -1;
  if (cur == 0xA3) return IsLetter(prev) || IsLetter(next) ? 'L' : -1;
  return static_cast<std::int32_t>(cur);
}

bool In(const std::u32string& set, char32_t c) { return set.find(c) != std::u32string::npos; }

bool IsASCII(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// utf8proc over valid UTF-8 with the given options; the text unchanged on failure.
std::string UnicodeMap(std::string_view s, int options) {
  utf8proc_uint8_t* out = nullptr;
  // The length is passed explicitly and UTF8PROC_NULLTERM is not among the options used here, so a
  // zero byte inside the text does not end it.
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                          static_cast<utf8proc_ssize_t>(s.size()), &out,
                                          static_cast<utf8proc_option_t>(options));
  if (n < 0) Fatal("normalizer: unicode mapping failed");
  // utf8proc_map allocates the buffer with malloc and leaves it to the caller, so it must be
  // released with free, even if building the string throws.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> hold(out, &std::free);
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(n));
}

}  // namespace

std::string Collapser::Transform(std::string_view src) const {
  std::string out;
  out.reserve(src.size());
  std::size_t i = 0;
  if (Trim) {
    while (i < src.size()) {
      text::Decoded d = text::DecodeRune(src, i);
      if (!In(Remove, d.Rune) && !In(Space, d.Rune)) break;
      i += d.Width;
    }
  }
  char32_t prev = 0;
  std::size_t end = 0;  // output length up to the last written non-Spc character
  bool stopped = false;
  while (i < src.size()) {
    const text::Decoded d = text::DecodeRune(src, i);
    const char32_t c = d.Rune;
    if (c == text::kRuneError) {
      stopped = true;
      break;
    }
    i += d.Width;
    const bool space = In(Space, c);
    // Blanks are compared with the last character written, not the last one read, so dropped
    // characters do not split a run: "a ( b" gives "a b".
    if ((space && prev == Spc) || In(Remove, c)) continue;
    if (Category(c) == UTF8PROC_CATEGORY_MN) continue;
    std::int32_t w = static_cast<std::int32_t>(space ? Spc : c);
    if (Transformer) {
      char32_t next = 0;
      if (i < src.size()) {
        const text::Decoded nd = text::DecodeRune(src, i);
        if (!nd.Invalid()) next = nd.Rune;
      }
      w = Transformer(static_cast<char32_t>(w), prev, next);
      // Leaving prev untouched lets a blank after a dropped character still join the blank before
      // it.
      if (w < 0) continue;
    }
    // Lower-casing follows the Transformer, whose "S" for "$" is upper case: "Ke$ha" ends as
    // "kesha".
    if (Lower) w = utf8proc_tolower(w);
    const char32_t ch = static_cast<char32_t>(w);
    text::AppendRune(out, ch);
    prev = ch;
    if (ch != Spc) end = out.size();
  }
  if (Trim && !stopped) out.resize(end);
  return out;
}

Collapser NewCollapser(char32_t spc, bool lower, bool trim, std::string_view remove,
                       std::string_view space, CollapseFunc transformer) {
  Collapser c;
  c.Spc = spc;
  c.Lower = lower;
  c.Trim = trim;
  c.Remove = text::Runes(remove);
  c.Space = text::Runes(space);
  c.Transformer = std::move(transformer);
  return c;
}

Normalizer::Normalizer()
    : collapser_(NewCollapser(U' ', true, true, kRemove, kSpace, MoneyAndHyphen)) {}

std::string Normalizer::operator()(std::string_view text) const {
  if (IsASCII(text)) return collapser_.Transform(text);  // NFD and NFC change nothing
  // The collapser stops at the first undecodable byte or U+FFFD; decomposing only what
  // comes before it gives the same result, since neither moves across such a character.
  std::size_t cut = 0;
  // UnicodeMap ends in Fatal on invalid UTF-8, so only the decodable part may reach it.
  while (cut < text.size()) {
    const text::Decoded d = text::DecodeRune(text, cut);
    if (d.Rune == text::kRuneError) break;
    cut += d.Width;
  }
  std::string decomposed = UnicodeMap(text.substr(0, cut), UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
  // The marker makes Transform stop where it would have stopped in the original text, and so keep
  // a blank written just before that point.
  if (cut < text.size()) decomposed += "\xEF\xBF\xBD";
  // Composition also rejoins what decomposition split but the collapser kept, such as the parts of
  // Hangul syllables.
  return UnicodeMap(collapser_.Transform(decomposed), UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

Normalizer NewNormalizer() { return Normalizer(); }

// Builds a new Normalizer for each call; a caller with many texts can keep one instead.
std::string MustNormalize(std::string_view text) { return NewNormalizer()(text); }

bool IsUpperLetter(std::u32string_view chars) {
  if (chars.empty()) return true;
  return chars.size() == 1 && Category(chars[0]) == UTF8PROC_CATEGORY_LU;
}

bool IsDigit(std::u32string_view chars) {
  // The category covers decimal digits of other scripts as well as 0 to 9.
  return chars.size() == 1 && Category(chars[0]) == UTF8PROC_CATEGORY_ND;
}

}  // namespace tagsift
