/*
 * Checks case mapping, case folding, trimming and field splitting on UTF-8 text against exact
 * expected values. Non-ASCII characters are written as byte escapes, so results do not depend on
 * how the compiler reads the source. The tables pair an input with its wanted result and print the
 * input when a row fails.
 */
#include <gtest/gtest.h>

#include "text/case.hpp"
#include "text/space.hpp"

namespace relvet::text {
namespace {

TEST(Unicode, SpaceCaseAndFolding) {
  EXPECT_EQ(TrimSpace("\xc2\x85 x \xe3\x80\x80"), "x");
  EXPECT_EQ(ToUpper("abc\xc3\x9f\xc4\xb1"), "ABC\xc3\x9f" "I");  // sharp s stays
  EXPECT_EQ(ToUpper("a\xff"), "A\xef\xbf\xbd");
  EXPECT_TRUE(EqualFold(".SfV", ".sfv"));
  // U+017F, the long s, folds to a plain s. The literal is split because the hex escape would
  // otherwise take in the following f.
  EXPECT_TRUE(EqualFold(".\xc5\xbf" "fv", ".sfv"));
  EXPECT_FALSE(EqualFold(".sfvx", ".sfv"));
}

TEST(Unicode, CaseMappingOfWholeTexts) {
  const std::pair<std::string, std::string> upper[] = {
      {"", ""},
      {"DVD9 x264-grp", "DVD9 X264-GRP"},
      {"stra\xc3\x9f" "e \xc3\xa9t\xc3\xa9", "STRA\xc3\x9f" "E \xc3\x89T\xc3\x89"},
  };
  for (const auto& [in, want] : upper) EXPECT_EQ(ToUpper(in), want) << in;
  EXPECT_EQ(ToLower("\xc3\x89T\xc3\x89 GRP\xff"), "\xc3\xa9t\xc3\xa9 grp\xef\xbf\xbd");
  EXPECT_FALSE(EqualFold("\xc3\xa9", "E"));
  EXPECT_TRUE(EqualFold("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"));
}

TEST(Unicode, FieldsSplitAtRunsOfWhiteSpace) {
  const std::pair<std::string, std::vector<std::string_view>> cases[] = {
      {"", {}},
      {" \t\r\n", {}},
      {"file.rar 0a1b2c3d", {"file.rar", "0a1b2c3d"}},
      {"\xc2\xa0" "a\xe2\x80\x80\xe2\x80\x8a" "b \xff ", {"a", "b", "\xff"}},
      {"a\xc2\xa1" "b", {"a\xc2\xa1" "b"}},  // U+00A1 is punctuation, not space
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Fields(in), want) << in;
  // A bad byte is kept here, while ToUpper turns it into U+FFFD. The trailing U+202F counts as
  // white space.
  EXPECT_EQ(TrimSpace(" \xff x\xe2\x80\xaf"), "\xff x");
  EXPECT_EQ(TrimSpace("\t \xe1\x9a\x80"), "");
}

}  // namespace
}  // namespace relvet::text
