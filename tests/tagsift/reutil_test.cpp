/*
 * Checks how pattern strings are put together from word lists and from table rows. Build wraps the
 * joined alternatives in group 1 and adds the parts its flags ask for, and Taginfo does the same
 * with the rows of a table.
 */
#include <gtest/gtest.h>

#include "tagsift/regex.hpp"
#include "tagsift/reutil/reutil.hpp"

namespace tagsift::reutil {
namespace {

TEST(ReutilTest, JoinAndBuild) {
  // Quoting with \Q...\E makes the dot in "a.b" literal; unquoted texts are joined as raw
  // expressions.
  EXPECT_EQ(Join(true, {"a.b", "c"}), "\\Qa.b\\E|\\Qc\\E");
  EXPECT_EQ(Join(false, {"a.b", "c"}), "a.b|c");
  EXPECT_EQ(Join(true, {}), "");
  const struct {
    const char* Flags;
    std::vector<std::string> Texts;
    const char* Want;
  } cases[] = {
      {"$", {"x"}, "(x)$"},
      {"qa", {"a+b"}, "\\b(\\Qa+b\\E)"},
      {"^ib", {"A", "B"}, "(?i)^(A|B)\\b"},
      {"bi^", {"A", "B"}, "(?i)^(A|B)\\b"},  // letter order does not matter
      {"", {}, "()"},
      {"^b", {"x"}, "^(x)\\b"},
      {"^i", {"x"}, "(?i)^(x)"},
      {"iqa^b$z", {"."}, "(?i)^\\b(\\Q.\\E)\\b$"},
  };
  for (const auto& c : cases) EXPECT_EQ(Build(c.Flags, c.Texts), c.Want) << c.Flags;
}

TEST(ReutilTest, TaginfoUsesRowExpressionsInOrder) {
  // A row with a Regexp uses it as it stands, and one without falls back to its quoted tag. "$1$2"
  // would be useless as a literal, but its row has an expression, so it never gets that far.
  Expected<taginfo::Table> t = taginfo::LoadBytes(
      "Type,Tag,Title,Regexp,Other,ReleaseType,TypeExclusive\n"
      "size,BD50,,bd[\\-\\._ ]?50,,movie,\n"
      "size,FULLDVD,,,,game,1\n"
      "size,$1$2,,(\\d+)([kmg]b),,,\n");
  ASSERT_TRUE(t.has_value()) << t.error();
  const std::string re = Taginfo("^ib", t->at("size"));
  EXPECT_EQ(re, "(?i)^(bd[\\-\\._ ]?50|\\QFULLDVD\\E|(\\d+)([kmg]b))\\b");
  // Group 1 is the alternation; row groups follow it.
  const Regex compiled(re);
  EXPECT_EQ(compiled.NumGroups(), 3);
  const Match m = compiled.Find("700MB rest");
  ASSERT_TRUE(m);
  EXPECT_EQ(m[1], "700MB");
  EXPECT_EQ(m[2], "700");
  EXPECT_EQ(m[3], "MB");
}

}  // namespace
}  // namespace tagsift::reutil
