#include <gtest/gtest.h>

#include "tagsift/normalize.hpp"

namespace tagsift {
namespace {

TEST(NormalizeTest, Forms) {
  const struct {
    std::string In;
    std::string Want;
  } cases[] = {
      {"The.Movie_Name (2019)", "the movie name 2019"},
      {"Amélie", "amelie"},
      {"Pokémon: Édition", "pokemon edition"},
      {"a . _ b", "a b"},
      {"..a..", "a"},
      {"a - b", "a b"},
      {"a-b", "a-b"},
      {"-a", "-a"},
      {"Ke$ha", "kesha"},
      {"A$AP", "asap"},
      {"$5", "5"},
      {"£ash", "lash"},
      {"Don't, Stop", "dont stop"},
      {"Tom & Jerry", "tom & jerry"},
      {"$ 5", " 5"},  // "$" stops the leading trim before it is dropped
      {"", ""},
      {"   ", ""},
      {"A\tB\r\nC\fD", "a b c d"},
      {"a -b", "a b"},                       // hyphen after a blank goes
      {"a\u00a0-b", "a\u00a0b"},             // any white space counts before a hyphen
      {"x$", "xs"},                          // "$" after a letter
      {"5$x", "5sx"},                        // "$" before a letter
      {"ÉCOLE", "ecole"},
      {"e\u0301", "e"},                      // combining mark already decomposed
      {"ǅ", "ǆ"},                            // simple lower-case mapping
      {"Straße", "straße"},
      {"Ångström", "angstrom"},
      {"한국", "한국"},                      // decomposed Hangul composes back
      {"a\xffxyz  ", "a"},                   // stops at an undecodable byte
      {"ab \xff", "ab "},                    // no trailing cut when stopped
      {"ab \xEF\xBF\xBD cd", "ab "},         // U+FFFD stops as well
      {"\xff", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MustNormalize(c.In), c.Want) << c.In;
  }
}

TEST(NormalizeTest, NormalizerIsReusable) {
  const Normalizer n = NewNormalizer();
  EXPECT_EQ(n("Some.Thing"), "some thing");
  EXPECT_EQ(n("Other_Thing"), "other thing");
}

TEST(CollapserTest, SettingsOfItsOwn) {
  // Without Trim leading and trailing blanks stay; without Lower the case stays.
  const Collapser c = NewCollapser(U'_', false, false, "!", " .");
  EXPECT_EQ(c.Transform("  A!b..C  "), "_Ab_C_");
  const Collapser t = NewCollapser(U'-', true, true, "", " ",
                                   [](char32_t cur, char32_t, char32_t) -> std::int32_t {
                                     return cur == 'x' ? -1 : static_cast<std::int32_t>(cur);
                                   });
  EXPECT_EQ(t.Transform("  AxB  C "), "ab-c");
}

TEST(DelimTest, Predicates) {
  const std::u32string any = U"\t\n\f\r ()+,-./[\\]_{}~";
  const std::u32string br = U"\t\n\f\r ()+,./[\\]_{}~";
  const std::u32string title = U"\t\n\f\r (),-/[\\]_{}~";
  ASSERT_EQ(any.size(), 19u);
  ASSERT_EQ(br.size(), 18u);
  ASSERT_EQ(title.size(), 17u);
  for (char32_t c = 0; c < 0x3000; ++c) {
    EXPECT_EQ(IsAnyDelim(c), any.find(c) != std::u32string::npos) << static_cast<int>(c);
    EXPECT_EQ(IsBreakDelim(c), br.find(c) != std::u32string::npos) << static_cast<int>(c);
    EXPECT_EQ(IsTitleTrimDelim(c), title.find(c) != std::u32string::npos) << static_cast<int>(c);
  }
  EXPECT_FALSE(IsAnyDelim('&'));
  EXPECT_FALSE(IsAnyDelim('\''));
  EXPECT_FALSE(IsAnyDelim('\v'));
}

TEST(CharTest, UpperLetterAndDigit) {
  const struct {
    std::u32string Chars;
    bool Upper;
    bool Digit;
  } cases[] = {
      {U"", true, false},   {U"A", true, false},  {U"a", false, false}, {U"AB", false, false},
      {U"É", true, false},  {U"7", false, true},  {U"77", false, false}, {U"٣", false, true},
      {U"-", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUpperLetter(c.Chars), c.Upper) << c.Chars.size();
    EXPECT_EQ(IsDigit(c.Chars), c.Digit) << c.Chars.size();
  }
}

}  // namespace
}  // namespace tagsift
