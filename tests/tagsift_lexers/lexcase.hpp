#pragma once
// Names parsed with the built-in lexers, and their tags in a compact form that compares
// kind and every value: "Kind:v0|v1|v2...".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/lexers/lexers.hpp"
#include "tagsift/parse.hpp"

namespace tagsift::testing {

inline const TagParser& BuiltinParser() {
  static const std::unique_ptr<TagParser> kParser = NewTagParser(taginfo::All(), BuiltinLexers());
  return *kParser;
}

inline std::string Compact(const Tag& t) {
  std::string out = String(t.TagType()) + ":";
  for (std::size_t k = 0; k < t.Values().size(); ++k) {
    if (k > 0) out += '|';
    out += t.Values()[k];
  }
  return out;
}

inline std::vector<std::string> CompactTags(const std::vector<Tag>& tags) {
  std::vector<std::string> out;
  for (const Tag& t : tags) out.push_back(Compact(t));
  return out;
}

struct LexCase {
  std::string Name;
  std::vector<std::string> Tags;  // every tag, in order
  int End = -1;                   // -1: not checked
};

inline void ExpectTags(const LexCase& c) {
  const Parsed p = BuiltinParser().Parse(c.Name);
  EXPECT_EQ(CompactTags(p.Tags), c.Tags) << c.Name;
  if (c.End >= 0) {
    EXPECT_EQ(p.End, c.End) << c.Name;
  }
}

}  // namespace tagsift::testing
