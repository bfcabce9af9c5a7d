// Corrections once the type is known: a magazine's month, values foreign to the type.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "buildcase.hpp"
#include "tagsift/parse.hpp"

namespace tagsift::testing {
namespace {

TEST(SpecialDateTest, MagazineMonthFromTheWordBeforeTheYear) {
  const struct {
    std::string Name;
    std::int64_t Year, Month;
    std::vector<std::string> Dates;  // covered texts at the date positions
  } cases[] = {
      {"Some.Magazine.March.2019.MAGAZiNE.eBook-GRP", 2019, 3, {"2019", "March"}},
      // Any letter case; delimiters in between are passed over.
      {"Some.Magazine.MARCH.-.2019.MAGAZiNE.eBook-GRP", 2019, 3, {"2019", "MARCH"}},
      {"Some.Magazine.december_2019.MAGAZiNE.eBook-GRP", 2019, 12, {"2019", "december"}},
      // Abbreviations, season words and numbers are no month names.
      {"Some.Magazine.Mar.-.2019.MAGAZiNE.eBook-GRP", 2019, 0, {"2019"}},
      {"Some.Magazine.Sept.2019.MAGAZiNE.eBook-GRP", 2019, 0, {"2019"}},
      {"Some.Magazine.Spring.2019.MAGAZiNE.eBook-GRP", 2019, 0, {"2019"}},
      {"Some.Magazine.No.3.2019.MAGAZiNE.eBook-GRP", 2019, 0, {"2019"}},
      // Nothing before the year but its parenthesis.
      {"(2019).Some.Magazine.MAGAZiNE.eBook-GRP", 2019, 0, {"2019"}},
      // A leading year is a title word: no year to complete.
      {"2019.Some.Magazine.MAGAZiNE.eBook-GRP", 0, 0, {}},
      // Only magazines.
      {"Some.Book.March.2019.eBook-GRP", 2019, 0, {"2019"}},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(r.Year, c.Year) << c.Name;
    EXPECT_EQ(r.Month, c.Month) << c.Name;
    EXPECT_EQ(DateTexts(r), c.Dates) << c.Name;
    EXPECT_EQ(r.String(), c.Name);
  }
}

TEST(SpecialDateTest, MonthTagReadsAsADate) {
  const Release r = ParseString("Some.Magazine.March.2019.MAGAZiNE.eBook-GRP");
  ASSERT_EQ(KindOf(r, "March"), "Date");
  const std::vector<Tag> dates = r.Dates();
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_EQ(dates[1].Date(), std::make_tuple(std::int64_t{2019}, std::int64_t{3},
                                            std::int64_t{0}));
  EXPECT_EQ(dates[1].Format('o'), "March");
  EXPECT_EQ(dates[1].Normalize(), "2019");
}

TEST(UnsetTest, ValuesExclusiveToAnotherType) {
  const struct {
    std::string Name;
    tagsift::Type Type;
    std::vector<std::string> Kinds;
    std::vector<std::string> Audio;
    std::string Platform;
  } cases[] = {
      // A music-only audio marker in a game: the value goes, the word is title text.
      {"Some.Game.320Kbps.PS4-GRP", Type::Game, {"320Kbps=Text"}, {}, "PS4"},
      {"Artist-Album-WEB-320Kbps-2019-GRP", Type::Music, {"320Kbps=Audio"}, {"320Kbps"}, ""},
      // Every equal entry goes with the first such tag; the second tag keeps its kind.
      {"Some.Game.320Kbps.320Kbps.PS4-GRP", Type::Game, {"320Kbps=Text", "320Kbps#2=Audio"},
       {}, "PS4"},
      // A game platform in a book stays only when the book is a strategy guide.
      {"Some.Game.Strategy.Guide.PS4.eBook-GRP", Type::Book, {"PS4=Platform"}, {}, "PS4"},
      {"Some.Game.Guide.PS4.eBook-GRP", Type::Book, {"PS4=Text"}, {}, ""},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(String(r.Type), String(c.Type)) << c.Name;
    ExpectKinds(r, c.Kinds, c.Name);
    EXPECT_EQ(r.Audio, c.Audio) << c.Name;
    EXPECT_EQ(r.Platform, c.Platform) << c.Name;
  }
}

TEST(UnsetTest, MovieSourceAndChannelsOutsideMedia) {
  const struct {
    std::string Name;
    tagsift::Type Type;
    std::vector<std::string> Kinds;
    std::string Source;
    std::string Channels;
  } cases[] = {
      // An app loses a movie source; a later source without that type takes its place.
      {"Some.App.v1.2.WEB-DL.WEB-GRP", Type::App, {"WEB-DL=Text", "WEB=Source"}, "WEB", ""},
      {"Some.App.v1.2.WEB-DL-GRP", Type::App, {"WEB-DL=Text"}, "", ""},
      // An app loses its channel layout; a movie keeps it.
      {"Some.App.v1.2.DD5.1-GRP", Type::App, {"5.1=Text"}, "", ""},
      {"Some.Movie.2019.1080p.BluRay.DD5.1.x264-GRP", Type::Movie, {"5.1=Channels"}, "BluRay",
       "5.1"},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(String(r.Type), String(c.Type)) << c.Name;
    ExpectKinds(r, c.Kinds, c.Name);
    EXPECT_EQ(r.Source, c.Source) << c.Name;
    EXPECT_EQ(r.Channels, c.Channels) << c.Name;
  }
}

}  // namespace
}  // namespace tagsift::testing
