#include <gtest/gtest.h>

#include <string>

#include "validate/rules.hpp"

namespace relvet::validate {
namespace {

struct MatchCase {
  std::string Pattern, Name;
  bool Regex;
  bool Want;
};

TEST(MatchPattern, BraceGroups) {
  const MatchCase cases[] = {
      {"*.{mp3,flac}", "01-track.mp3", false, true},
      {"*.{mp3,flac}", "01-track.flac", false, true},
      {"*.{mp3,flac}", "01-track.ogg", false, false},
      {"*.{mp3,flac}", "01-track.MP3", false, false},
      // Alternatives are trimmed, Unicode white space included.
      {"*.{ mp3 , flac }", "01-track.mp3", false, true},
      {"*.{ mp3 , flac }", "01-track.flac", false, true},
      {"*.{\xc2\xa0mp3\t}", "a.mp3", false, true},
      // No closing brace: a plain glob with literal braces.
      {"*.{mp3,flac", "a.{mp3,flac", false, true},
      {"*.{mp3,flac", "a.mp3", false, false},
      // '}' before the first '{': plain glob too.
      {"}{a,b}", "}{a,b}", false, true},
      {"}{a,b}", "}a", false, false},
      // An empty alternative leaves prefix + suffix.
      {"a{,b}.txt", "a.txt", false, true},
      {"a{,b}.txt", "ab.txt", false, true},
      // Only the first group is expanded; later braces and commas stay literal.
      {"{a,b}{c,d}", "a{c,d}", false, true},
      {"{a,b}{c,d}", "ac", false, false},
      {"{a,b},x", "b,x", false, true},
      // A malformed alternative is no match, not an error.
      {"x{[,a}", "xa", false, true},
      {"x{[,a}", "x[", false, false},
      {"Sample/*.{mkv,mp4}", "a.mkv", false, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE("pattern " + c.Pattern + " name " + c.Name);
    auto got = pattern::MatchPattern(c.Name, c.Pattern, c.Regex);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(*got, c.Want);
  }
}

TEST(MatchPattern, RegularExpressions) {
  const std::string rar = R"(.*\.[r-z]\d{2}$)";
  const MatchCase cases[] = {
      {rar, "rel.r00", true, true},
      {rar, "rel.s01", true, true},
      {rar, "rel.z99", true, true},
      {rar, "rel.rar", true, false},
      {rar, "rel.R00", true, false},
      {rar, "rel.r001", true, false},
      // Searched anywhere unless anchored; case-sensitive unless it says otherwise.
      {"nfo", "x.nfo.bak", true, true},
      {"^nfo", "x.nfo", true, false},
      {R"((?i)\.NFO$)", "a.nfo", true, true},
      {R"(\.NFO$)", "a.nfo", true, false},
      // The same text as a glob means something else.
      {"*.nfo", "a.nfo", false, true},
      {"a.c", "abc", true, true},
      {"a.c", "abc", false, false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE("pattern " + c.Pattern + " name " + c.Name);
    auto got = pattern::MatchPattern(c.Name, c.Pattern, c.Regex);
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(*got, c.Want);
  }
}

TEST(MatchPattern, Errors) {
  const std::pair<std::string, bool> cases[] = {
      {"(abc", true},
      {"a**{", true},
      {"[", false},
  };
  for (const auto& [pattern, regex] : cases) {
    SCOPED_TRACE(pattern);
    // Repeated calls give the same answer.
    for (int i = 0; i < 2; ++i) {
      auto got = pattern::MatchPattern("abc", pattern, regex);
      ASSERT_FALSE(got);
      if (regex) {
        EXPECT_TRUE(got.error().Text().starts_with("invalid regex pattern: "))
            << got.error().Text();
      } else {
        EXPECT_EQ(got.error().Text(), "syntax error in pattern");
      }
    }
  }
  EXPECT_EQ(pattern::MatchPattern("abc", "(abc", true).error().Text(),
            "invalid regex pattern: missing ): (abc");
}

// What the preset loader refuses: exactly the patterns whose matching would fail (or, in a
// brace group, quietly drop an alternative) whatever the name.
TEST(CheckPattern, RefusesWhatCanNeverMatch) {
  struct Case {
    std::string Pattern;
    bool Regex;
    std::string Error;  // empty: usable
  } cases[] = {
      {"*.nfo", false, ""},
      {"", false, ""},
      {"[a-z]*.r[0-9][0-9]", false, ""},
      {"[^.]*", false, ""},
      // A backslash is an ordinary character; an unclosed brace group is literal text.
      {"a\\", false, ""},
      {"*.{mp3,flac", false, ""},
      {"}{a,b}", false, ""},
      {"Sample/*.{mkv,mp4}", false, ""},
      {"[a{]}", false, ""},
      {R"(.*\.[r-z]\d{2}$)", true, ""},
      {"[", false, "syntax error in pattern"},
      {"*.[rs", false, "syntax error in pattern"},
      {"[]", false, "syntax error in pattern"},
      {"[a-]", false, "syntax error in pattern"},
      {"*.[^]", false, "syntax error in pattern"},
      {"\xc3\xa9[", false, "syntax error in pattern"},
      // One bad alternative is enough: it could never count.
      {"x{[,a}", false, "syntax error in pattern"},
      {"*.{mkv,[mp4}", false, "syntax error in pattern"},
      // Sub-folder rules use the parts on each side of the first '/'.
      {"Sample/[a", false, "syntax error in pattern"},
      {"[a/b]", false, "syntax error in pattern"},
      {"[a/b]", true, "invalid regex pattern: missing ]: [a"},
      {"(abc", true, "invalid regex pattern: missing ): (abc"},
      {"a**", true, "invalid regex pattern: bad repetition operator: **"},
      {"[z-a]", true, "invalid regex pattern: invalid character class range: z-a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pattern + (c.Regex ? " (regex)" : ""));
    auto got = pattern::CheckPattern(c.Pattern, c.Regex);
    if (c.Error.empty()) {
      EXPECT_TRUE(got) << got.error().Text();
    } else {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Text(), c.Error);
    }
  }
}

}  // namespace
}  // namespace relvet::validate
