// Lexers given arguments they were not written for stop the program with a message.
#include <gtest/gtest.h>

#include "tagsift/lexers/lexers.hpp"

namespace tagsift {
namespace {

// Initializes the lexer and runs it once over the whole name.
void LexOnce(const std::shared_ptr<Lexer>& lexer, std::string_view name) {
  // The table is built on the first call in a process. LexOnce is called only inside EXPECT_DEATH,
  // so that happens in the child process of a death test, not in the test program itself.
  static const taginfo::Table kInfos = taginfo::All();
  const LexerSetup s = lexer->Initialize(kInfos, nullptr, nullptr);
  std::vector<Tag> front, back;
  s.Lex(name, name, front, back, 0, name.size());
}

TEST(LexerStopsDeathTest, MalformedMetadataRows) {
  EXPECT_DEATH(NewMetaLexer({"key", "[", "]"}), "must be divisible by 4");
  // The groups in the fourth string of a row are counted: three are refused here, and none at all
  // just below.
  EXPECT_DEATH(NewMetaLexer({"key", "[", "]", "(a)(b)(c)"}),
               "must have exactly 1 or 2 capture groups");
  EXPECT_DEATH(NewMetaLexer({"key", "[", "]", "abc"}), "must have exactly 1 or 2 capture groups");
}

TEST(LexerStopsDeathTest, UnknownCaptureGroups) {
  const struct {
    const char* What;
    std::shared_ptr<Lexer> (*Make)(const std::vector<std::string>&);
    std::string Pattern;
  } cases[] = {
      {"series", NewSeriesLexer, "(?i)^(?P<q>x)"},
      {"series, long name", NewSeriesLexer, "(?i)^(?P<ss>x)"},
      {"disc source year", NewDiscSourceYearLexer, "(?i)^(?P<q>x)"},
      {"disc", NewDiscLexer, "(?i)^(?P<q>x)"},
      {"date", NewDateLexer, "(?i)^(?P<q>x)"},
      {"version", NewVersionLexer, "(?i)^(?P<q>x)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // Made outside EXPECT_DEATH, so construction has to succeed even with the odd group name. The
    // stop is expected only once LexOnce initializes and runs the lexer.
    const std::shared_ptr<Lexer> lexer = c.Make({c.Pattern});
    // Cuts out the name between the angle brackets. In the first pattern they stand at 8 and 10,
    // so substr(9, 1) gives "q".
    const std::string group = c.Pattern.substr(c.Pattern.find('<') + 1, c.Pattern.find('>') -
                                                                         c.Pattern.find('<') - 1);
    EXPECT_DEATH(LexOnce(lexer, "x"), "unknown capture group \"" + group + "\"");
  }
}

TEST(LexerStopsDeathTest, UnknownDiscType) {
  // On "q1" group t takes "q" and c takes "1"; the message quotes the type in upper case.
  const std::shared_ptr<Lexer> lexer = NewDiscLexer({R"((?i)^(?P<t>q)(?P<c>\d))"});
  EXPECT_DEATH(LexOnce(lexer, "q1"), "unknown type \"Q\"");
}

TEST(LexerStopsTest, DefaultArgumentsAreWellFormed) {
  EXPECT_EQ(MetaRows().size(), 32u);
  EXPECT_EQ(SeriesPatterns().size(), 13u);
  EXPECT_EQ(DiscSourceYearPatterns().size(), 2u);
  EXPECT_EQ(DiscPatterns().size(), 10u);
  EXPECT_EQ(DatePatterns().size(), 7u);
  EXPECT_EQ(VersionPatterns().size(), 5u);
  // Building them stops nothing.
  EXPECT_EQ(BuiltinLexers().size(), 28u);
}

}  // namespace
}  // namespace tagsift
