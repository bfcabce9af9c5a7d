/*
 * Turns lists of texts into one alternation expression in a single capturing group, with flag
 * letters adding what surrounds it; Taginfo feeds it the rows' own expressions.
 */
#include "tagsift/reutil/reutil.hpp"

namespace tagsift::reutil {
namespace {

bool Has(std::string_view flags, char c) { return flags.find(c) != std::string_view::npos; }

}  // namespace

std::string Join(bool quote, const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += '|';
    if (quote) {
      out += "\\Q";
      out += texts[i];
      out += "\\E";
    } else {
      out += texts[i];
    }
  }
  return out;
}

// Flags "iaqb" with the texts a.b and c give (?i)\b(\Qa.b\E|\Qc\E)\b.
std::string Build(std::string_view flags, const std::vector<std::string>& texts) {
  std::string out;
  if (Has(flags, 'i')) out += "(?i)";
  if (Has(flags, '^')) out += '^';
  if (Has(flags, 'a')) out += "\\b";
  out += '(';
  out += Join(Has(flags, 'q'), texts);
  out += ')';
  if (Has(flags, 'b')) out += "\\b";
  if (Has(flags, '$')) out += '$';
  return out;
}

std::string Taginfo(std::string_view flags, const taginfo::Rows& rows) {
  std::vector<std::string> texts;
  texts.reserve(rows.size());
  // RE() already quotes a bare tag, so a "q" in flags would turn whole expressions into literals.
  for (const taginfo::Row& row : rows) texts.push_back(row->RE());
  return Build(flags, texts);
}

}  // namespace tagsift::reutil
