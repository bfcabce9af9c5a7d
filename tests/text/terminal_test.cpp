#include "text/terminal.hpp"

#include <gtest/gtest.h>

namespace relvet::text {
namespace {

struct Case {
  const char* Name;
  std::string Input;
  std::string Want;
};

class TerminalSafeTest : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalSafeTest, EscapesOnlyControls) {
  EXPECT_EQ(TerminalSafe(GetParam().Input), GetParam().Want);
}

// Whether a byte such as 0x82 is escaped depends on its neighbours: in E2 82 AC it belongs to a
// whole character and stays, but in E2 82 1B the sequence is cut, so E2 stays and both 82 and 1B
// are escaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalSafeTest,
    ::testing::Values(
        Case{"Empty", "", ""},
        Case{"PlainNameUnchanged", "Some.Movie.2019-GRP/a b.rar", "Some.Movie.2019-GRP/a b.rar"},
        Case{"PrintableUTF8Unchanged", "caf\xC3\xA9 \xC2\xA0\xE2\x9C\x93 \xF0\x9F\x8E\xAC",
             "caf\xC3\xA9 \xC2\xA0\xE2\x9C\x93 \xF0\x9F\x8E\xAC"},
        Case{"InvalidHighBytesPassThrough", "caf\xE9 \xFF\xC3", "caf\xE9 \xFF\xC3"},
        Case{"Escape", "a\x1b[31mred", "a\\x1b[31mred"},
        Case{"NewlineTabCarriageReturn", "a\nb\tc\rd", "a\\x0ab\\x09c\\x0dd"},
        Case{"NulAndEdgesOfC0", std::string("\0\x01\x1f ", 4), "\\x00\\x01\\x1f "},
        Case{"Del", "x\x7fy", "x\\x7fy"},
        Case{"C1AsUTF8", "a\xC2\x85" "b\xC2\x9B" "c\xC2\x80", "a\\u0085b\\u009bc\\u0080"},
        Case{"FirstAfterC1IsKept", "\xC2\x9F\xC2\xA0", "\\u009f\xC2\xA0"},
        Case{"LoneC1Bytes", "a\x9b" "1m\x80\x9f", "a\\x9b1m\\x80\\x9f"},
        Case{"C2WithoutContinuation", "\xC2" "A\xC2", "\xC2" "A\xC2"},
        Case{"ContinuationOfValidSequenceKept", "\xE2\x80\x94\xE2\x82\xAC",
             "\xE2\x80\x94\xE2\x82\xAC"},
        Case{"CutSequenceBeforeControl", "\xE2\x82\x1b", "\xE2\\x82\\x1b"}),
    [](const auto& testInfo) { return testInfo.param.Name; });

}  // namespace
}  // namespace relvet::text
