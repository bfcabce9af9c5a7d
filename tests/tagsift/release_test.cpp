/*
 * Checks what a Release derives from its tag list: the text views, the lists picked out by
 * position and the season and episode pairs. The releases are filled in by hand, without a parser,
 * so each expected value depends only on the tags and positions set here. The small helpers build
 * tags whose first value is the covered text, from which String() spells the name.
 */
#include <gtest/gtest.h>

#include "tagsift/release.hpp"

namespace tagsift {
namespace {

// The values are the covered text, the season and then any number of episodes. An empty season
// means the tag names none.
Tag Series(const std::string& o, const std::string& s, const std::vector<std::string>& eps) {
  std::vector<std::string> v = {o, s};
  v.insert(v.end(), eps.begin(), eps.end());
  return NewTag(TagType::Series, nullptr, v);
}

Tag Delim(const std::string& d) { return NewTag(TagType::Delim, nullptr, {d, d}); }

Tag Text(const std::string& w) { return NewTag(TagType::Text, nullptr, {w, w}); }

TEST(ReleaseTest, ViewsOfTheTags) {
  Release r;
  r.Tags = {Text("Show"), Delim("."),
            NewTag(TagType::Date, nullptr, {"2019.03.14", "2019", "03", "14"}), Delim("."),
            NewTag(TagType::Date, nullptr, {"\"x\"", "2020", "", ""})};
  // Positions are indexes into Tags, and Dates() keeps their order. With {4, 2} the later date
  // comes first, while String() still follows the order of Tags.
  r.DatePositions = {4, 2};
  r.UnusedPositions = {0};
  EXPECT_EQ(r.String(), "Show.2019.03.14.\"x\"");
  EXPECT_EQ(r.Format('o'), r.String());
  // Normalizing changes the dates only: the first gets hyphens, and the second has no month or day
  // and shrinks to its year.
  EXPECT_EQ(r.Format('s'), "Show.2019-03-14.2020");
  EXPECT_EQ(r.Format('e'), "<Text:Show><Delim:.><Date:2019-03-14><Delim:.><Date:2020>");
  EXPECT_EQ(r.Format('q'), "\"Show.2019.03.14.\\\"x\\\"\"");
  EXPECT_EQ(r.Format('v'), "");
  ASSERT_EQ(r.Dates().size(), 2u);
  EXPECT_EQ(r.Dates()[0].Format('o'), "\"x\"");
  EXPECT_EQ(r.Dates()[1].Format('o'), "2019.03.14");
  ASSERT_EQ(r.Unused().size(), 1u);
  EXPECT_EQ(r.Unused()[0].Format('o'), "Show");
  EXPECT_EQ(r.Tags.size(), 5u);
}

// A season tag, "-" and an episode without a season form a range. S02E01-E05 fills in 2, 3 and 4
// under season 2. With "." in between, E05 still takes season 2 but nothing is filled in, and with
// no season before it the season is 0. Pairs come out sorted, and a later season tag replaces the
// anchor.
TEST(ReleaseTest, SeriesEpisodes) {
  using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;
  const struct {
    const char* Name;
    std::vector<Tag> Tags;
    Pairs Want;
  } cases[] = {
      {"single", {Series("S01E02", "01", {"02"})}, {{1, 2}}},
      {"several", {Series("S01E01E02E03", "01", {"01", "02", "03"})}, {{1, 1}, {1, 2}, {1, 3}}},
      {"season only", {Series("S01", "01", {""})}, {}},
      {"hyphen range", {Series("S02E01", "02", {"01"}), Delim("-"), Series("E05", "", {"05"})},
       {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
      {"no hyphen", {Series("S02E01", "02", {"01"}), Delim("."), Series("E05", "", {"05"})},
       {{2, 1}, {2, 5}}},
      {"no anchor", {Series("E05", "", {"05"}), Delim("-"), Series("E07", "", {"07"})},
       {{0, 5}, {0, 7}}},
      {"sorted", {Series("S03E01", "03", {"01"}), Delim("."), Series("S01E09", "01", {"09"})},
       {{1, 9}, {3, 1}}},
      {"anchor moves", {Series("S01E01", "01", {"01"}), Series("S02E03", "02", {"03"}),
                        Delim("-"), Series("E04", "", {"04"})},
       {{1, 1}, {2, 3}, {2, 4}}},
      {"other kinds ignored", {Text("S01E01"), Delim(".")}, {}},
  };
  for (const auto& c : cases) {
    Release r;
    r.Tags = c.Tags;
    EXPECT_EQ(r.SeriesEpisodes(), c.Want) << c.Name;
  }
}

}  // namespace
}  // namespace tagsift
