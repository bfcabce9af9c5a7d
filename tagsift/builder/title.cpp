#include "tagsift/builder/title.hpp"

#include <algorithm>

#include "tagsift/builder/html.hpp"
#include "tagsift/normalize.hpp"
#include "tagsift/text.hpp"

namespace tagsift::builder {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Runs of white space as one blank.
std::string CollapseSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (IsSpace(c)) {
      if (out.empty() || out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The first characters of a text, enough for the one-character tests: none, one, or
// two standing for "more than one".
class Chars {
 public:
  Chars() = default;
  explicit Chars(std::string_view s) {
    for (std::size_t i = 0; i < s.size() && n_ < 2;) {
      const text::Decoded d = text::DecodeRune(s, i);
      c_[n_++] = d.Rune;
      i += d.Width;
    }
  }
  std::u32string_view View() const { return std::u32string_view(c_, n_); }

 private:
  char32_t c_[2] = {};
  std::size_t n_ = 0;
};

// A delimiter tag that closes the title: brackets, slashes or a double underscore.
bool EndsTitle(std::string_view d) {
  return d.find_first_of("()[]{}\\/") != std::string_view::npos || d == "__";
}

bool IsUpperASCII(char c) { return c >= 'A' && c <= 'Z'; }

// Whether s holds a capital, a dot or blank, and a capital: what `missing` needs.
bool MayHaveInitials(std::string_view s) {
  for (std::size_t i = 0; i + 2 < s.size(); ++i) {
    if (IsUpperASCII(s[i]) && (s[i + 1] == '.' || s[i + 1] == ' ') && IsUpperASCII(s[i + 2])) {
      return true;
    }
  }
  return false;
}

// Whether s holds a hyphen, dot or blank after some character, then a capital and a dot:
// what `bad` needs.
bool MayHaveStrayInitial(std::string_view s) {
  for (std::size_t i = 1; i + 2 < s.size(); ++i) {
    if ((s[i] == '-' || s[i] == '.' || s[i] == ' ') && IsUpperASCII(s[i + 1]) && s[i + 2] == '.') {
      return true;
    }
  }
  return false;
}

// Spaced or dotted initials written as "S.W.A.T. ".
std::string FixInitials(const Patterns& p, std::string_view s) {
  std::string out = p.Missing.ReplaceAllFunc(s, [](std::string_view m) {
    std::size_t b = 0;
    std::size_t e = m.size();
    while (b < e && IsSpace(m[b])) ++b;
    while (e > b && IsSpace(m[e - 1])) --e;
    std::string word = Replace(m.substr(b, e - b), " ", ".", -1);
    const std::size_t lead = word.find_first_not_of(". ");
    word.erase(0, lead == std::string::npos ? word.size() : lead);
    return word + ". ";
  });
  return Replace(out, ". .", ". ", -1);
}

}  // namespace

bool IsKind(const Tag& t, Kinds kinds) { return tagsift::Is(t.TagType(), kinds); }

std::string TrimLeft(std::string_view s, DelimTest pred) {
  // The delimiter sets are ASCII, so bytes can be tested one by one.
  std::size_t b = 0;
  while (b < s.size() && pred(static_cast<unsigned char>(s[b]))) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s, DelimTest pred) {
  std::size_t e = s.size();
  while (e > 0 && pred(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s, DelimTest pred) { return TrimLeft(TrimRight(s, pred), pred); }

std::span<const Tag> TagsFrom(const Release& r, std::size_t pos) {
  return std::span<const Tag>(r.Tags).subspan(std::min(pos, r.Tags.size()));
}

std::size_t FirstOf(const Release& r, Kinds kinds, std::size_t pos) {
  while (pos < r.Tags.size() && !IsKind(r.Tags[pos], kinds)) ++pos;
  return std::min(pos, r.Tags.size());
}

Split FindSeparator(std::string_view s, std::initializer_list<std::string_view> seps, bool last) {
  for (std::string_view sep : seps) {
    const std::size_t at = last ? s.rfind(sep) : s.find(sep);
    if (at != std::string_view::npos) return Split{at, sep.size()};
  }
  return Split{};
}

std::string DelimInTitle(std::string_view text, std::span<const Tag> tags, std::size_t i,
                         Kinds kinds) {
  if (text.empty()) return " ";
  if (text == ". " || text == "..") return ". ";
  if (text == "...") return "...";
  std::string kept;
  for (char c : text) {
    if (IsSpace(c) || c == '_') {
      kept += ' ';
    } else if (c == '+' || c == ',' || c == '-' || c == '.' || c == '~') {
      kept += c;
    }
  }
  kept = CollapseSpaces(kept);
  if (kept != "." || i + 1 == tags.size()) return CollapseSpaces(Replace(kept, ".", " ", -1));

  // A lone dot: kept between single capitals or single digits unless a hyphen or tilde
  // just before marks the start of another part of the name.
  const Chars before = i >= 1 && IsKind(tags[i - 1], kinds) ? Chars(tags[i - 1].Text()) : Chars();
  const Chars after =
      i + 1 < tags.size() && IsKind(tags[i + 1], kinds) ? Chars(tags[i + 1].Text()) : Chars();
  const std::string far = i >= 3 && tags[i - 2].Is({TagType::Delim}) ? tags[i - 2].Text() : "";
  const bool farSplits = far.find_first_of("-~") != std::string::npos;
  if (farSplits) return " ";
  if (IsUpperLetter(before.View()) && IsUpperLetter(after.View())) return ".";
  if (IsDigit(before.View()) && IsDigit(after.View())) return ".";
  return " ";
}

Taken Title(const Patterns& p, std::span<const Tag> tags, Kinds kinds) {
  std::string joined;
  std::size_t n = 0;
  for (; n < tags.size(); ++n) {
    const Tag& t = tags[n];
    if (IsKind(t, kinds)) {
      joined += t.TextReplace(".", " ", -1);
    } else if (t.Is({TagType::Delim})) {
      const std::string d = t.Text();
      if (EndsTitle(d)) break;
      joined += DelimInTitle(d, tags, n, kinds);
    } else {
      break;
    }
  }

  // Each expression runs only when the text holds what it needs to match: titles are
  // assembled for every name, and most have no initials, runs of spaces or dots.
  std::string s = MayHaveInitials(joined) ? FixInitials(p, joined) : std::move(joined);
  if (MayHaveStrayInitial(s)) {
    s = p.Bad.ReplaceAllFunc(s, [&](std::string_view m) { return p.Fix.ReplaceAll(m, "$1"); });
  }
  if (s.find_first_of("\t\n\f\r") != std::string::npos || s.find("  ") != std::string::npos) {
    s = p.Spaces.ReplaceAll(s, " ");
  }
  if (s.find("....") != std::string::npos) s = p.Ellips.ReplaceAll(s, "...");
  s = UnescapeHTML(s);
  if (std::count(s.begin(), s.end(), '+') > 1) s = Replace(s, "+", " ", -1);
  return Taken{Trim(s, IsTitleTrimDelim), static_cast<int>(n)};
}

}  // namespace tagsift::builder
