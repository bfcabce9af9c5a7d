#pragma once
// The text normalizer (a plain comparison form of a piece of a release name: accents
// stripped, punctuation dropped, dots, underscores and white space collapsed to single
// blanks, lower case) and the character tests for delimiters.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tagsift {

// Rewrites a character given the previous written one and the next input character
// (0 at the end); -1 drops it.
using CollapseFunc = std::function<std::int32_t(char32_t cur, char32_t prev, char32_t next)>;

// One stage of the normalizer: drops Remove characters and combining marks, writes each
// run of Space characters as one Spc, applies the Transformer, optionally lower-cases,
// and with Trim drops what is removable or blank at the start and blanks at the end.
struct Collapser {
  char32_t Spc = U' ';
  bool Lower = false;
  bool Trim = false;
  std::u32string Remove;
  std::u32string Space;
  CollapseFunc Transformer;

  // The stage over a whole text. An invalid byte or U+FFFD ends the work: the result is
  // what was written before it, without the trailing-blank cut.
  std::string Transform(std::string_view src) const;
  void Reset() {}
};

Collapser NewCollapser(char32_t spc, bool lower, bool trim, std::string_view remove,
                       std::string_view space, CollapseFunc transformer = nullptr);

// Canonical decomposition, the collapser with the normalizer's settings, then canonical
// composition. Holds no state between texts.
class Normalizer {
 public:
  Normalizer();
  std::string operator()(std::string_view text) const;

 private:
  Collapser collapser_;
};

Normalizer NewNormalizer();

// The normalized form of a text: "The.Movie_Name (2019)" gives "the movie name 2019".
std::string MustNormalize(std::string_view text);

// Delimiters between the words of a release name: tab, LF, FF, CR, blank and ()+,-./[\]_{}~.
constexpr bool IsAnyDelim(char32_t c) {
  // clang-format off
  switch (c) {
    case '\t': case '\n': case '\f': case '\r': case ' ': case '(': case ')': case '+':
    case ',': case '-': case '.': case '/': case '[': case '\\': case ']': case '_': case '{':
    case '}': case '~':
      return true;
    default:
      return false;
  }
  // clang-format on
}

// The same without the hyphen.
constexpr bool IsBreakDelim(char32_t c) { return c != '-' && IsAnyDelim(c); }

// Trimmed off titles: tab, LF, FF, CR, blank and (),-/[\]_{}~ (no "+" and no ".").
constexpr bool IsTitleTrimDelim(char32_t c) { return c != '+' && c != '.' && IsAnyDelim(c); }

// True for no character at all or one upper-case letter.
bool IsUpperLetter(std::u32string_view chars);
// True for exactly one decimal digit.
bool IsDigit(std::u32string_view chars);

}  // namespace tagsift
