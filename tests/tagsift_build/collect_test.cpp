// Filling the release fields: which tag wins each field.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "buildcase.hpp"
#include "tagsift/parse.hpp"

namespace tagsift::testing {
namespace {

using enum TagType;

TEST(CollectTest, SourceKeepsTheStrongerOne) {
  const struct {
    std::string Name;
    std::string Source;
  } cases[] = {
      {"Artist-Album-CD-WEB-2019-GRP", "WEB"},   // anything replaces CD
      {"Artist-Album-DVD-CD-2019-GRP", "DVD"},   // but CD does not replace DVD
      {"Artist-Album-DVD-WEB-2019-GRP", "WEB"},  // anything else does
      {"Artist-Album-WEB-DVD-2019-GRP", "WEB"},  // a set source stays
  };
  for (const auto& c : cases) EXPECT_EQ(ParseString(c.Name).Source, c.Source) << c.Name;
}

TEST(CollectTest, FirstOrLastOrEvery) {
  const struct {
    std::string Name;
    std::string Platform;
    std::vector<std::string> Codec;
  } cases[] = {
      // The first platform wins.
      {"Some.App.Linux.MacOS.v1.2-GRP", "Linux", {}},
      // Codecs keep duplicates, also when two spellings normalize alike.
      {"Some.Movie.2019.1080p.x264.x264-GRP", "", {"x264", "x264"}},
      {"Some.Movie.2019.1080p.H264.H.264-GRP", "", {"H.264", "H.264"}},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(r.Platform, c.Platform) << c.Name;
    EXPECT_EQ(r.Codec, c.Codec) << c.Name;
  }
}

TEST(CollectTest, SeasonAndEpisodeFromSeparateTags) {
  const struct {
    std::string Name;
    std::int64_t Series;
    std::int64_t Episode;
  } cases[] = {
      {"Some.Show.S01.Episode.5.720p-GRP", 1, 5},
      {"Some.Show.Season.1.Episode.5.720p-GRP", 1, 5},
      {"Some.Show.S01.-.E05.720p-GRP", 1, 5},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(r.Series, c.Series) << c.Name;
    EXPECT_EQ(r.Episode, c.Episode) << c.Name;
  }
}

TEST(CollectTest, DateBackFill) {
  const struct {
    std::string Name;
    std::int64_t Year, Month, Day;
  } cases[] = {
      // A full date early in the title and a bare year last: the year from the last one,
      // month and day from the earlier one.
      {"Some.Show.2019.03.14.Title.2020.720p.HDTV-GRP", 2020, 3, 14},
      {"Some.Show.2019.03.14.720p.HDTV-GRP", 2019, 3, 14},
      {"Some.Title.2019.720p.HDTV-GRP", 2019, 0, 0},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(r.Year, c.Year) << c.Name;
    EXPECT_EQ(r.Month, c.Month) << c.Name;
    EXPECT_EQ(r.Day, c.Day) << c.Name;
  }
}

TEST(CollectTest, MetadataFields) {
  const Release r = ParseString("[site1].Some.Movie.2019.1080p-GRP[ABCD1234].MKV");
  EXPECT_EQ(r.Site, "site1");
  EXPECT_EQ(r.Sum, "ABCD1234");
  EXPECT_TRUE(r.Meta.empty());
  EXPECT_EQ(r.Group, "GRP");
  EXPECT_EQ(r.Ext, "mkv");
}

// The lexers make at most one group and one tag per metadata key, so repeated ones are
// built from hand-made tags.
Tag TextTag(const std::string& s) { return NewTag(Text, nullptr, {s, s}); }
Tag DelimTag(const std::string& s) { return NewTag(Delim, nullptr, {s, s}); }

TEST(CollectTest, RepeatedGroupAndMetadata) {
  const std::vector<Tag> tags = {
      TextTag("Title"),
      DelimTag("."),
      NewTag(Meta, nullptr, {"[a]", "site", "a"}),
      NewTag(Meta, nullptr, {"[b]", "site", "b"}),
      NewTag(Meta, nullptr, {"{{p}}", "pass", "p"}),
      NewTag(Meta, nullptr, {"[REQ]", "req", ""}),
      NewTag(Meta, nullptr, {"[[lang:en]]", "lang", "en"}),
      NewTag(Group, nullptr, {"X", "X"}),
      NewTag(Group, nullptr, {"Y", "Y"}),
      NewTag(Ext, nullptr, {"MKV", "MKV"}),
  };
  const Release r = DefaultParser().Builder()->Build(tags, 2);
  EXPECT_EQ(r.Site, "a");
  EXPECT_EQ(r.Pass, "p");
  EXPECT_TRUE(r.Req);
  EXPECT_EQ(r.Meta, (std::vector<std::string>{"site:b", "lang:en"}));
  EXPECT_EQ(r.Group, "Y");
  EXPECT_EQ(r.Ext, "mkv");
}

TEST(CollectTest, LeadingBracketIsTheGroupOfAFansubName) {
  const struct {
    std::string Name;
    std::string Group;
    std::string Site;
  } cases[] = {
      {"[Grp] Show - 05 [1080p]", "Grp", ""},
      {"[Sub-Grp]_Show_679_[720p][ABCD1234]", "Sub-Grp", ""},
      // A group of its own at the end keeps the bracket a site; a domain is always a site.
      {"[site] Show.S01E01.720p.HDTV.x264-GRP", "GRP", "site"},
      {"[www.site.com] Show - 05 [1080p]", "", "www.site.com"},
      {"[[Grp]] Show - 05", "", "[Grp"},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(r.Group, c.Group) << c.Name;
    EXPECT_EQ(r.Site, c.Site) << c.Name;
  }
}

}  // namespace
}  // namespace tagsift::testing
