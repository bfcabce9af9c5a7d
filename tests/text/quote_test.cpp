#include "text/quote.hpp"

#include <gtest/gtest.h>

namespace relvet::text {
namespace {

TEST(Quote, EscapesLikeGo) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", R"("abc")"},
      {"movie", R"("movie")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\r\a\b\f\v", R"("\n\t\r\a\b\f\v")"},
      {"\t\n\r\a\b\f\v", R"("\t\n\r\a\b\f\v")"},
      {"\x01\x7f", R"("\x01\x7f")"},
      {std::string("a\0b", 3), R"("a\x00b")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},       // printable non-ASCII stays
      {"\xc2\xa0", R"("\u00a0")"},              // no-break space is not printable
      {"\xff", R"("\xff")"},                    // invalid UTF-8 byte
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},    // encoded surrogate
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},  // format character above the BMP
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},     // an encoded U+FFFD is printable
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(Quote(in), want) << want;
    // Escape must give the same text without the enclosing quotes: the five characters wanted for
    // abc become substr(1, 3).
    EXPECT_EQ(Escape(in), want.substr(1, want.size() - 2)) << want;
  }
}

TEST(Quote, SingleBytesAndLists) {
  EXPECT_EQ(QuoteByte('x'), "'x'");
  EXPECT_EQ(QuoteByte('\''), R"('\'')");
  EXPECT_EQ(QuoteByte('"'), "'\"'");  // only the enclosing quote is escaped
  EXPECT_EQ(QuoteByte(0x01), R"('\x01')");
  EXPECT_EQ(QuoteByte(0xC3), "'\xc3\x83'");  // a lone byte reads as U+00C3
  EXPECT_EQ(BackquoteList({"nosuch"}), "[`nosuch`]");
  // Only the first item can stand in backquotes. A backquote, a newline, a bad byte or U+FEFF
  // inside an item switches that item alone to double quotes.
  EXPECT_EQ(BackquoteList({"a", "b`c", "d\ne", "\xff", "\xef\xbb\xbf"}),
            "[`a` \"b`c\" \"d\\ne\" \"\\xff\" \"\\ufeff\"]");
  EXPECT_EQ(BackquoteList({}), "[]");
  EXPECT_EQ(QuoteList({"a", "b c", "d\ne"}), R"(["a" "b c" "d\ne"])");
  EXPECT_EQ(QuoteList({}), "[]");
}

TEST(IsPrint, GraphicCharactersAndTheAsciiSpace) {
  for (const char32_t r : {U' ', U'~', U'a', char32_t{0xE9}, char32_t{0x2713}, char32_t{0x1F3AC},
                           char32_t{0xFFFD}}) {
    EXPECT_TRUE(IsPrint(r)) << static_cast<unsigned>(r);
  }
  // Spaces other than the ASCII one are refused too, and the last value lies just past U+10FFFF,
  // the largest code point.
  for (const char32_t r : {U'\t', char32_t{0x7F}, char32_t{0x85}, char32_t{0xA0},
                           char32_t{0x2028}, char32_t{0xFEFF}, char32_t{0xE0001},
                           char32_t{0x110000}}) {
    EXPECT_FALSE(IsPrint(r)) << static_cast<unsigned>(r);
  }
}

}  // namespace
}  // namespace relvet::text
