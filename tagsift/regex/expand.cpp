// Template expansion: the replacement text of a match.
#include <utf8proc.h>

#include <string>

#include "tagsift/regex.hpp"
#include "tagsift/text.hpp"

namespace tagsift {
namespace {

// Letters and decimal digits of any script count, as does "_"; ASCII is decided without the
// Unicode lookup.
bool NameRune(char32_t r) {
  if (r < 0x80) {
    return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '_';
  }
  const auto c = utf8proc_category(static_cast<utf8proc_int32_t>(r));
  return c == UTF8PROC_CATEGORY_LU || c == UTF8PROC_CATEGORY_LL || c == UTF8PROC_CATEGORY_LT ||
         c == UTF8PROC_CATEGORY_LM || c == UTF8PROC_CATEGORY_LO || c == UTF8PROC_CATEGORY_ND;
}

}  // namespace

std::string Regex::Expand(std::string_view templ, const Match& m) const {
  std::string out;
  while (!templ.empty()) {
    const std::size_t dollar = templ.find('$');
    if (dollar == std::string_view::npos) break;
    out.append(templ.substr(0, dollar));
    templ.remove_prefix(dollar + 1);
    if (!templ.empty() && templ[0] == '$') {
      out += '$';
      templ.remove_prefix(1);
      continue;
    }
    // A name: letters, digits and "_", optionally in braces.
    std::string_view rest = templ;
    const bool brace = !rest.empty() && rest[0] == '{';
    if (brace) rest.remove_prefix(1);
    std::size_t i = 0;
    while (i < rest.size()) {
      text::Decoded d = text::DecodeRune(rest, i);
      if (!NameRune(d.Rune) || d.Invalid()) break;
      i += d.Width;
    }
    // Only the "$" has been consumed from templ at this point, so "${a" without its closing brace
    // comes out unchanged.
    if (i == 0 || (brace && (i >= rest.size() || rest[i] != '}'))) {
      out += '$';  // not a reference: the "$" stays as it is
      continue;
    }
    const std::string_view name = rest.substr(0, i);
    // The name is the longest run of name characters: "$1x" asks for a group called "1x", while
    // "${1}x" is group 1 followed by "x".
    templ = rest.substr(brace ? i + 1 : i);
    long num = 0;
    for (char c : name) {
      // Checking before the multiplication keeps num below 1000000000, so it cannot overflow a
      // 32-bit long; longer numbers are looked up as names.
      if (c < '0' || c > '9' || num >= 100000000) {
        num = -1;
        break;
      }
      num = num * 10 + (c - '0');
    }
    // "0" alone is the whole match, but "01" is treated as a name.
    if (name.size() > 1 && name[0] == '0') num = -1;
    if (num >= 0) {
      if (static_cast<std::size_t>(num) < m.Count()) out.append(m[static_cast<std::size_t>(num)]);
      continue;
    }
    // The first group with the name wins, and an unknown name, like a number past the last group,
    // expands to nothing.
    for (std::size_t k = 1; k < names_.size() && k < m.Count(); ++k) {
      if (names_[k] == name) {
        out.append(m[k]);
        break;
      }
    }
  }
  out.append(templ);
  return out;
}

}  // namespace tagsift
