#pragma once
// Checks that the tags of a parsed name spell the name again. A few tags carry a first
// value built otherwise: text from the work text ("_", "," and "+" read as blanks), an
// upper-cased medium, or an empty date slot; those may differ in exactly that way.
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/tag.hpp"

namespace tagsift::testing {

inline std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '_' || c == ',' || c == '+') c = ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// "" when the tags cover the name; otherwise what went wrong.
inline std::string CoverageProblem(std::string_view name, const std::vector<Tag>& tags) {
  std::size_t pos = 0;
  for (std::size_t k = 0; k < tags.size(); ++k) {
    const std::string& v0 = tags[k].Values().at(0);
    if (v0.empty()) {
      if (tags[k].Is({TagType::Date})) continue;
      return "empty covered text at tag " + std::to_string(k);
    }
    const std::string_view here = name.substr(pos, v0.size());
    if (here != v0 && Fold(here) != Fold(v0)) {
      return "tag " + std::to_string(k) + " covers \"" + v0 + "\" at " + std::to_string(pos);
    }
    pos += v0.size();
  }
  if (pos != name.size()) return "tags end at " + std::to_string(pos);
  return "";
}

inline std::string Joined(const std::vector<Tag>& tags) {
  std::string out;
  for (const Tag& t : tags) out += t.Format('o');
  return out;
}

}  // namespace tagsift::testing
