/*
 * Tests UTF-8 repair, validation, decoding and encoding against the same rule: a byte that starts
 * no valid sequence is bad by itself, and reading resumes at the next byte. The repair table also
 * checks IsValidUTF8. The decoding tests walk a string by the reported widths and encode each rune
 * back, and they separate bad bytes from a U+FFFD that is really in the text.
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

namespace relvet::text {
namespace {

constexpr std::string_view kBad = "\xEF\xBF\xBD";  // U+FFFD

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct CleanCase {
  const char* Name;
  std::string Input;
  std::string Want;
};

class ToValidUTF8Test : public ::testing::TestWithParam<CleanCase> {};

// Replacement is per byte, not per broken sequence: the three bytes of an encoded surrogate give
// three replacement characters.
TEST_P(ToValidUTF8Test, ReplacesEachBadByte) {
  const CleanCase& c = GetParam();
  EXPECT_EQ(ToValidUTF8(c.Input), c.Want);
  // Input is valid exactly when repair leaves it unchanged. This holds because a bad byte is
  // replaced by three others, while an encoded U+FFFD is valid and stays the same.
  EXPECT_EQ(IsValidUTF8(c.Input), c.Input == c.Want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToValidUTF8Test,
    ::testing::Values(CleanCase{"Empty", "", ""},
                      CleanCase{"Ascii", "Some.Movie-GRP", "Some.Movie-GRP"},
                      CleanCase{"ValidMultiByte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                                "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      CleanCase{"LargestCodePoints", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF",
                                "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
                      CleanCase{"ReplacementCharKept", std::string(kBad), std::string(kBad)},
                      CleanCase{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)},
                      CleanCase{"LoneContinuation", "a\x80z", "a" + std::string(kBad) + "z"},
                      CleanCase{"Latin1Byte", "caf\xE9", "caf" + std::string(kBad)},
                      CleanCase{"TruncatedAtEnd", "x\xE2\x82", "x" + Repeat(kBad, 2)},
                      CleanCase{"TruncatedThenAscii", "\xE2\x82x", Repeat(kBad, 2) + "x"},
                      CleanCase{"TruncatedThenValid", "\xF0\x9F\xC3\xA9",
                                Repeat(kBad, 2) + "\xC3\xA9"},
                      CleanCase{"OverlongTwoByte", "\xC0\xAF", Repeat(kBad, 2)},
                      CleanCase{"OverlongC1", "\xC1\xBF", Repeat(kBad, 2)},
                      CleanCase{"OverlongThreeByte", "\xE0\x80\xAF", Repeat(kBad, 3)},
                      CleanCase{"OverlongFourByte", "\xF0\x8F\xBF\xBF", Repeat(kBad, 4)},
                      CleanCase{"Surrogate", "\xED\xA0\x80", Repeat(kBad, 3)},
                      CleanCase{"AboveMax", "\xF4\x90\x80\x80", Repeat(kBad, 4)},
                      CleanCase{"F5AndFF", "\xF5\xFF", Repeat(kBad, 2)}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

TEST(DecodeRuneTest, ReportsCodePointAndSize) {
  // The characters take 1, 2, 3 and 4 bytes, so decoding starts at offsets 0, 1, 3 and 6 and ends
  // at 10.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const char32_t want[] = {U'a', 0xE9, 0x20AC, 0x1F600};
  std::size_t pos = 0;
  for (char32_t rune : want) {
    const Decoded d = DecodeRune(text, pos);
    // Stops the test on a bad decode, since the later offsets build on this width.
    ASSERT_FALSE(d.Invalid());
    EXPECT_EQ(d.Rune, rune);
    std::string encoded;
    AppendRune(encoded, rune);
    EXPECT_EQ(encoded, text.substr(pos, d.Width));
    pos += d.Width;
  }
  EXPECT_EQ(pos, text.size());
}

// Every decode moves on by at least one byte; only a bad byte reads as an invalid U+FFFD.
TEST(DecodeRuneTest, BadBytesReadOneAtATime) {
  // Offsets: E2 at 0, 82 at 1, a at 2, the encoded U+FFFD at 3 to 5, F0 at 6 and 9F at 7. Eight
  // bytes thus read as six runes, of which four are invalid.
  const std::string text = "\xE2\x82" "a\xEF\xBF\xBD\xF0\x9F";
  EXPECT_EQ(Runes(text), (std::u32string{kRuneError, kRuneError, U'a', kRuneError, kRuneError,
                                         kRuneError}));
  EXPECT_EQ(InvalidBytes(text), (std::vector<std::size_t>{0, 1, 6, 7}));
  // The rune value alone cannot tell this case from a bad byte, as both read as U+FFFD; Invalid()
  // does.
  const Decoded encoded = DecodeRune(text, 3);
  EXPECT_EQ(encoded.Width, 3u);
  EXPECT_FALSE(encoded.Invalid());  // a replacement character in the text is valid
  EXPECT_TRUE(DecodeRune(text, 0).Invalid());
}

TEST(AppendRuneTest, NonCharactersBecomeReplacement) {
  // Both ends of the surrogate range, and the first value above the largest code point.
  for (const char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    AppendRune(out, bad);
    EXPECT_EQ(out, kBad) << static_cast<unsigned>(bad);
  }
}

}  // namespace
}  // namespace relvet::text
