#pragma once
// Hand-made tag lists written as release names: words are Text tags, runs of delimiter
// characters are Delim tags, and "{Kind:text}" is a tag of that kind:
//   "Show.Name.{Series:S01E02}.{Resolution:720p}"
// Dates are "{Date:2019}" or "{Date:2019.03.14}", series "{Series:S01E02}" or "{Series:S01}".
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/normalize.hpp"
#include "tagsift/release.hpp"
#include "tagsift/tag.hpp"
#include "tagsift/taginfo/taginfo.hpp"

namespace tagsift::testing {

inline TagType KindNamed(std::string_view name) {
  for (int k = 0; k < kTagTypeCount; ++k) {
    if (String(static_cast<TagType>(k)) == name) return static_cast<TagType>(k);
  }
  ADD_FAILURE() << "no tag kind " << name;
  return TagType::Text;
}

inline Tag KindTag(std::string_view name, const std::string& text, const taginfo::Table* table) {
  const TagType kind = KindNamed(name);
  taginfo::FinderPtr finder;
  if (table != nullptr) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    finder = taginfo::Find(taginfo::RowsOf(*table, key));
  }
  std::smatch m;
  if (kind == TagType::Date) {
    static const std::regex kDate(R"((\d{4})(?:\.(\d\d)\.(\d\d))?)");
    if (!std::regex_match(text, m, kDate)) ADD_FAILURE() << "bad date " << text;
    return NewTag(kind, finder, {text, m[1].str(), m[2].str(), m[3].str()});
  }
  if (kind == TagType::Series) {
    static const std::regex kSeries(R"(S(\d+)(?:E(\d+))?)");
    if (!std::regex_match(text, m, kSeries)) ADD_FAILURE() << "bad series " << text;
    return NewTag(kind, finder, {text, m[1].str(), m[2].str()});
  }
  return NewTag(kind, finder, {text, text});
}

// With a table, every "{Kind:text}" tag gets the finder over that kind's rows.
inline std::vector<Tag> Tags(std::string_view written, const taginfo::Table* table = nullptr) {
  std::vector<Tag> tags;
  std::size_t i = 0;
  while (i < written.size()) {
    std::size_t j = i;
    if (written[i] == '{') {
      j = written.find('}', i);
      const std::string_view inner = written.substr(i + 1, j - i - 1);
      const std::size_t colon = inner.find(':');
      tags.push_back(KindTag(inner.substr(0, colon), std::string(inner.substr(colon + 1)), table));
      i = j + 1;
      continue;
    }
    const bool isDelim = IsAnyDelim(static_cast<unsigned char>(written[i]));
    while (j < written.size() && written[j] != '{' &&
           IsAnyDelim(static_cast<unsigned char>(written[j])) == isDelim) {
      ++j;
    }
    const std::string s(written.substr(i, j - i));
    tags.push_back(NewTag(isDelim ? TagType::Delim : TagType::Text, nullptr, {s, s}));
    i = j;
  }
  return tags;
}

// A release of a type over a tag list; end is the tag count unless given.
inline Release Hand(Type type, std::string_view written, int end = -1,
                    const taginfo::Table* table = nullptr) {
  Release r;
  r.Type = type;
  r.Tags = Tags(written, table);
  r.End = end < 0 ? static_cast<int>(r.Tags.size()) : end;
  return r;
}

}  // namespace tagsift::testing
