/*
 * Tests version parsing and ordering. ParseTolerant accepts loose spellings and String shows the
 * normalised result, while Parse takes only the full three-number form. Compare ranks parsed
 * versions by semver precedence.
 */
#include <gtest/gtest.h>

#include "selfupdate/semver.hpp"

namespace relvet::selfupdate {
namespace {

TEST(SemverTest, TolerantParsingNormalises) {
  struct Case {
    const char* In;
    const char* Want;
  };
  // Missing numbers become zero and leading zeros are dropped, so 1.02.003 gives 1.2.3. Build
  // identifiers keep theirs, as in build.05, because semver allows them there.
  const Case cases[] = {
      {"v1.2", "1.2.0"},
      {"1", "1.0.0"},
      {" \t1.02.003\n", "1.2.3"},
      {"v00.0.000", "0.0.0"},
      {"v1.2.3-rc.1+build.05", "1.2.3-rc.1+build.05"},
      {"1.2-beta.2", "1.2.0-beta.2"},
      {"1.0.0-alpha-1", "1.0.0-alpha-1"},
      {"2.0.0+20240101", "2.0.0+20240101"},
      {"18446744073709551615.0.0", "18446744073709551615.0.0"},
  };
  for (const Case& c : cases) {
    auto v = ParseTolerant(c.In);
    ASSERT_TRUE(v.has_value()) << c.In << ": " << v.error().Text();
    EXPECT_EQ(v->String(), c.Want) << c.In;
  }
}

TEST(SemverTest, TolerantParsingRejects) {
  // 18446744073709551616 is 2^64, one above the largest 64-bit value, and must be refused rather
  // than wrap to 0.
  const char* cases[] = {
      "",         "   ",        "v",          "vv1.2.3",     "1.2.3.4",
      "1.x",      "1..2",       "-1.2.3",     "1.2.3-",      "1.2.3+",
      "1.2.3-01", "1.2.3-a..b", "1.2.3-a_b",  "1.2.3+b@d",   "V1.2.3",
      "1. 2.3",   "18446744073709551616.0.0",
  };
  for (const char* in : cases) {
    auto v = ParseTolerant(in);
    // The message is built only when the check fails, which means v holds a version and can be
    // read.
    EXPECT_FALSE(v.has_value()) << "\"" << in << "\" parsed as " << v->String();
  }
  EXPECT_EQ(ParseTolerant("").error().Text(), "empty version string");
}

TEST(SemverTest, StrictParsingWantsThreePlainNumbers) {
  EXPECT_TRUE(Parse("1.2.3-rc.1+b").has_value());
  for (const char* in : {"1.2", "v1.2.3", "01.2.3", "1.2.03", " 1.2.3"}) {
    EXPECT_FALSE(Parse(in).has_value()) << in;
  }
}

TEST(SemverTest, PrecedenceFollowsSemver) {
  // Each entry ranks strictly below every later one.
  const char* chain[] = {
      "0.9.99",         "1.0.0-0",     "1.0.0-2",      "1.0.0-10",     "1.0.0-alpha",
      "1.0.0-alpha.1",  "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11",
      "1.0.0-rc.1",     "1.0.0",       "1.0.1",        "1.2.9",        "1.2.10",
      "1.10.0",         "2.0.0",
  };
  const size_t n = std::size(chain);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      auto a = *Parse(chain[i]);
      auto b = *Parse(chain[j]);
      // The positions give the expected result for both argument orders and for equal entries.
      // Numeric identifiers compare as numbers and rank below words, so 1.0.0-2 < 1.0.0-10 <
      // 1.0.0-alpha.
      EXPECT_EQ(Compare(a, b), i <=> j) << chain[i] << " vs " << chain[j];
    }
  }
}

TEST(SemverTest, BuildMetadataDoesNotCount) {
  EXPECT_EQ(Compare(*Parse("1.0.0+a"), *Parse("1.0.0+b.2")), std::strong_ordering::equal);
  // Both sides become 1.2.0, so the spelling leaves no trace in the comparison.
  EXPECT_EQ(Compare(*ParseTolerant("v1.2"), *Parse("1.2.0")), std::strong_ordering::equal);
}

}  // namespace
}  // namespace relvet::selfupdate
