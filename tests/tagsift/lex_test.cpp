#include <gtest/gtest.h>

#include "tagsift/lex.hpp"

namespace tagsift {
namespace {

TEST(TagLexerTest, InitializeRunsInitAndReturnsFlags) {
  int calls = 0;
  const taginfo::Table* seen = nullptr;
  TagLexer withInit(
      [&](const taginfo::Table& infos, const DelimPtr&, const ShortTagsPtr&) {
        ++calls;
        seen = &infos;
      },
      [](std::string_view, std::string_view, std::vector<Tag>&, std::vector<Tag>&, std::size_t i,
         std::size_t n) { return LexResult{i, n, false}; },
      true, false);
  const taginfo::Table table;
  const LexerSetup a = withInit.Initialize(table, nullptr, nullptr);
  EXPECT_EQ(calls, 1);
  // Comparing addresses shows that the callback gets the caller's table, not a copy.
  EXPECT_EQ(seen, &table);
  EXPECT_TRUE(a.NotFirst);
  EXPECT_FALSE(a.Once);
  ASSERT_TRUE(a.Lex);

  // A null set-up callback is allowed, and the lexing function from the first setup is reused to
  // show it passes through unchanged.
  TagLexer noInit(nullptr, a.Lex, false, true);
  const LexerSetup b = noInit.Initialize(table, nullptr, nullptr);
  EXPECT_TRUE(b.Once);
  EXPECT_FALSE(b.NotFirst);
  ASSERT_TRUE(b.Lex);
  std::vector<Tag> front, back;
  const LexResult r = b.Lex("abc", "abc", front, back, 1, 3);
  EXPECT_EQ(r.I, 1u);
  EXPECT_EQ(r.N, 3u);
  EXPECT_FALSE(r.Ok);
}

TEST(NamedCaptureLexerTest, FirstPatternWithNamedTextDecides) {
  // Patterns are tried in order. For "zzz" the second one matches "z" but captures nothing, so the
  // last one decides and takes the whole word.
  const NamedCaptureFunc m = NamedCaptureLexer({
      "^(plain)",                        // no named group: dropped
      "(?i)^(?P<a>x)?(?P<b>y)?z",        // matches "z" with both groups empty: skipped
      "(?i)^s(?P<s>\\d\\d)(?:e(?P<e>\\d\\d))?",
      "(?i)^(?P<w>\\w+)",
  });
  const struct {
    std::string Src;
    std::size_t I, N;
    bool Ok;
    std::string Text;
    std::vector<std::pair<std::string, std::string>> Pairs;
    std::size_t Next;
  } cases[] = {
      {"plain", 0, 5, true, "plain", {{"w", "plain"}}, 5},
      {"zzz", 0, 3, true, "zzz", {{"w", "zzz"}}, 3},
      {"xz.", 0, 3, true, "xz", {{"a", "x"}}, 2},
      {"Show.S01E02.x", 5, 13, true, "S01E02", {{"s", "01"}, {"e", "02"}}, 11},
      {"Show.S01.x", 5, 10, true, "S01", {{"s", "01"}}, 8},
      {"Show.S01E02.x", 5, 8, true, "S01", {{"s", "01"}}, 8},  // the stretch ends at n
      {"a_b", 0, 3, true, "a", {{"w", "a"}}, 1},  // "_" reads as a blank in the work text
      {"...", 0, 3, false, "", {}, 0},
  };
  for (const auto& c : cases) {
    std::string work = c.Src;
    for (char& ch : work) {
      if (ch == '_') ch = ' ';
    }
    const NamedCapture got = m(c.Src, work, c.I, c.N);
    EXPECT_EQ(got.Ok, c.Ok) << c.Src;
    if (!c.Ok) {
      // A failed match leaves the range as it was passed in.
      EXPECT_EQ(got.I, c.I);
      EXPECT_EQ(got.N, c.N);
      continue;
    }
    EXPECT_EQ(got.Text, c.Text) << c.Src;
    ASSERT_EQ(got.Pairs.size(), c.Pairs.size()) << c.Src;
    for (std::size_t k = 0; k < c.Pairs.size(); ++k) {
      EXPECT_EQ(got.Pairs[k].first, c.Pairs[k].first) << c.Src;
      EXPECT_EQ(got.Pairs[k].second, c.Pairs[k].second) << c.Src;
    }
    EXPECT_EQ(got.I, c.Next) << c.Src;
    EXPECT_EQ(got.N, c.N) << c.Src;
  }
}

TEST(NamedCaptureLexerTest, SourceTextKeepsTheOriginalBytes) {
  const NamedCaptureFunc m = NamedCaptureLexer({"^(?P<x>a b)"});
  // Matching runs on the work text, so the pair holds "a b", while Text is cut from the source at
  // the same offsets.
  const NamedCapture got = m("a_b", "a b", 0, 3);
  ASSERT_TRUE(got.Ok);
  EXPECT_EQ(got.Text, "a_b");
  EXPECT_EQ(got.Pairs[0].second, "a b");
}

TEST(NamedCaptureLexerDeathTest, BadPatternStops) {
  // Building the lexer must end the process, with this message on standard error.
  EXPECT_DEATH(NamedCaptureLexer({"(?P<x>"}), "invalid pattern");
}

}  // namespace
}  // namespace tagsift
