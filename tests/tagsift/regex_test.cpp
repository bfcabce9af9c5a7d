/*
 * Checks how the Regex wrapper treats text: stretch ends, invalid UTF-8, repeated matching,
 * replacement templates and compile errors. Matches are compared as byte offsets through Spans,
 * since offsets show the difference between a bad byte and a whole character. The scoped test
 * checks one code path against the other: the same stretch is matched once as a plain copy and
 * once as part of a registered text, and both must agree.
 */
#include <gtest/gtest.h>

#include <random>

#include "tagsift/regex.hpp"

namespace tagsift {
namespace {

// Entry 0 is the whole match and the rest are its groups. The offsets count bytes from the start
// of the text that was searched, not from the start of a larger string it was cut from.
std::vector<std::pair<std::size_t, std::size_t>> Spans(const Match& m) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t k = 0; k < m.Count(); ++k) out.emplace_back(m.Begin(k), m.End(k));
  return out;
}

// A pattern sees nothing outside the view it is given. In "xDTSx" the stretch 1-4 is "DTS", so
// "^", "$" and "\b" all hold at its ends, although letters stand on both sides in the full name.
TEST(RegexTest, StretchEndsAreTextEnds) {
  const std::string name = "xDTSx";
  const std::string_view all = name;
  const struct {
    const char* Pattern;
    std::size_t From, To;
    bool Want;
  } cases[] = {
      {"^DTS", 1, 4, true},          // "^" anchors at the stretch start
      {"^DTS", 0, 4, false},
      {"(?i)^(dts)\\b", 1, 4, true},  // a word character at the stretch end is a boundary
      {"(?i)^(dts)\\b", 1, 5, false},
      {"DTS$", 1, 4, true},
      {"\\bDTS", 1, 5, true},
      {"\\bDTS", 0, 5, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Regex(c.Pattern).Test(all.substr(c.From, c.To - c.From)), c.Want)
        << c.Pattern << " " << c.From << "-" << c.To;
  }
}

// Each byte that is not part of valid UTF-8 counts as one character and also matches \x{FFFD},
// while spans still refer to the original bytes. So "^.{3}$" accepts the three bytes of an encoded
// surrogate, and "^.{2}$" accepts é plus one stray byte as span 0-3.
TEST(RegexTest, InvalidBytesReadAsOneCharacterEach) {
  const struct {
    const char* Pattern;
    std::string Text;
    std::vector<std::pair<std::size_t, std::size_t>> Want;  // empty: no match
  } cases[] = {
      {"^[^ ]{1,3}$", "a\xff" "b", {{0, 3}}},
      {"^(.)(.)(.)$", "\xff\xfeZ", {{0, 3}, {0, 1}, {1, 2}, {2, 3}}},
      {"x.y", "-x\xc3y-", {{1, 4}}},
      {"^.{3}$", "\xed\xa0\x80", {{0, 3}}},  // an encoded surrogate is three bad bytes
      {"^.{2}$", "\xc3\xa9\xff", {{0, 3}}},  // é then one bad byte
      {"^.$", "\xef\xbf\xbd", {{0, 3}}},     // a real U+FFFD is one character
      {"\\x{FFFD}+", "ab\xff\xfe", {{2, 4}}},
      {"b$", "\xff\xff" "b", {{2, 3}}},
      {"^[a-z]+$", "ab\xff", {}},
  };
  for (const auto& c : cases) {
    const Regex re(c.Pattern);
    const Match m = re.Find(c.Text);
    EXPECT_EQ(static_cast<bool>(m), !c.Want.empty()) << c.Pattern;
    EXPECT_EQ(re.Test(c.Text), !c.Want.empty()) << c.Pattern;
    if (m) {
      EXPECT_EQ(Spans(m), c.Want) << c.Pattern;
    }
  }
}

// Stretches of registered texts must give exactly what the same texts give on their own.
TEST(RegexTest, ScopedTextsMatchLikeUnscopedOnes) {
  const std::vector<std::string> pieces = {"a", "B", " ", "-", "\xff", "\xc3", "\xc3\xa9",
                                           "\xe2\x82\xac", "\x82", "1", "_"};
  const std::vector<Regex*> patterns = {
      new Regex("^[^ ]{1,4}"), new Regex("(?i)^(a|b)\\b"), new Regex(".$"),
      new Regex("(\\w+)[^\\w]+(\\w*)"), new Regex("^(.)(.)?"), new Regex("\\x{FFFD}|€")};
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int n = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
    // The second registered text has the same length but different bytes, so a lookup that picked
    // the wrong text would give other matches.
    const std::string other(text.size(), 'z');
    // Tries all stretches, including empty ones and ones that cut a multi-byte character in half.
    // The first byte of "\xe2\x82\xac" alone must read as one bad byte, not as part of the euro
    // sign.
    for (std::size_t a = 0; a <= text.size(); ++a) {
      for (std::size_t b = a; b <= text.size(); ++b) {
        const std::string_view stretch = std::string_view(text).substr(a, b - a);
        for (const Regex* re : patterns) {
          // The copy has its own buffer outside the registered text, and it is searched before the
          // scope opens, so it gives the plain result to compare with.
          const std::string copy(stretch);
          const Match want = re->Find(copy);
          // Declared outside the inner block because the spans are compared after the scope has
          // ended.
          Match got;
          bool test = false;
          {
            const SubjectScope scope(text, other);
            got = re->Find(stretch);
            test = re->Test(stretch);
          }
          ASSERT_EQ(static_cast<bool>(got), static_cast<bool>(want)) << re->Pattern();
          EXPECT_EQ(test, static_cast<bool>(want));
          if (want) {
            ASSERT_EQ(Spans(got), Spans(want)) << re->Pattern() << " " << a << "-" << b;
          }
        }
      }
    }
  }
  for (Regex* re : patterns) delete re;
}

// On "baaac", "a*" matches empty at 0, "aaa" at 1-4 and empty at 5. The empty match at 4 touches
// the end of the previous match and is skipped, so replacing gives "XbXcX" with no second X before
// the c.
TEST(RegexTest, FindAllAndReplaceSkipEmptyMatchesAfterMatches) {
  const Regex as("a*");
  const std::vector<Match> all = as.FindAll("baaac");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(Spans(all[0])[0], std::make_pair(std::size_t{0}, std::size_t{0}));
  EXPECT_EQ(Spans(all[1])[0], std::make_pair(std::size_t{1}, std::size_t{4}));
  EXPECT_EQ(Spans(all[2])[0], std::make_pair(std::size_t{5}, std::size_t{5}));
  EXPECT_EQ(as.ReplaceAll("baaac", "X"), "XbXcX");
  // The second argument caps the number of matches: two of the three seasons are returned.
  EXPECT_EQ(Regex("(?i)s(\\d?\\d)").FindAll("S01s02S3", 2).size(), 2u);
  const std::vector<Match> seasons = Regex("(?i)s(\\d?\\d)").FindAll("S01s02S3");
  ASSERT_EQ(seasons.size(), 3u);
  EXPECT_EQ(seasons[1][1], "02");
  // "\b" and "^" see the whole text between successive matches.
  EXPECT_EQ(Regex("^a|\\bb").FindAll("aab b").size(), 2u);
}

// In a template "$1x" names a group called "1x", not group 1 followed by x, and an unknown name
// expands to nothing. "$$" gives one dollar sign, while a lone "$" and an unclosed "${1" are
// copied as they are.
TEST(RegexTest, ReplaceTemplates) {
  const struct {
    const char* Pattern;
    const char* Text;
    const char* Templ;
    const char* Want;
  } cases[] = {
      {"([A-Z])\\.", "A.B.c.", "$1", "ABc."},
      {"(?P<first>\\w+) (\\w+)", "hello world", "$2 ${first} $$ $1x.", "world hello $ ."},
      {"(\\+)", "a+b", "[$1]", "a[+]b"},
      {"x", "axbx", "$", "a$b$"},
      {"x", "axb", "${1", "a${1b"},
      {"\\s+", "a \t b", " ", "a b"},
      {"b", "a\xff" "b\xff", "B", "a\xff" "B\xff"},  // bad bytes outside matches stay as they are
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Regex(c.Pattern).ReplaceAll(c.Text, c.Templ), c.Want) << c.Pattern;
  }
  EXPECT_EQ(Regex("[a-z]+").ReplaceAllFunc("ab 12 cd",
                                           [](std::string_view m) { return std::to_string(m.size()); }),
            "2 12 2");
}

// NumGroups leaves out the whole match, but GroupNames has an entry for it at index 0, so names
// line up with group numbers. Unnamed groups have an empty name.
TEST(RegexTest, NamesAndCompileErrors) {
  const Regex re("(?P<s>a)(b)(?P<_2>c)");
  EXPECT_EQ(re.NumGroups(), 3);
  EXPECT_EQ(re.GroupNames(), (std::vector<std::string>{"", "s", "", "_2"}));
  std::string error;
  EXPECT_EQ(Regex::Compile("(a", &error), nullptr);
  EXPECT_FALSE(error.empty());
  // Compile reports a bad pattern through a null result and the error string, while the
  // constructor ends the process. The expected message is itself a regular expression, hence the
  // escaped parenthesis.
  EXPECT_DEATH(Regex("a)"), "invalid pattern \"a\\)\"");
}

}  // namespace
}  // namespace tagsift
