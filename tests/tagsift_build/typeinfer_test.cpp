// The release type a whole name is read as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buildcase.hpp"
#include "tagsift/parse.hpp"

namespace tagsift::testing {
namespace {

struct TypeCase {
  std::string Name;
  tagsift::Type Type;
};

void ExpectTypes(const std::vector<TypeCase>& cases) {
  for (const TypeCase& c : cases) {
    EXPECT_EQ(String(ParseString(c.Name).Type), String(c.Type)) << c.Name;
  }
}

TEST(InspectTest, TableRowsDecide) {
  using T = Type;
  ExpectTypes({
      // A magazine source decides whatever else is set.
      {"Some.Magazine.2019.HDTV.MAGAZiNE-GRP", T::Magazine},
      {"Some.Magazine.S01E02.1080p.MAGAZiNE-GRP", T::Magazine},
      // A book source hands over to a comic source on its left.
      {"Some.Title.001.2019.Digital.Comic.eBook-GRP", T::Comic},
      {"Some.Book.2019.eBook-GRP", T::Book},
      // With a full date a book is a magazine.
      {"Weekly.News.2022.11.18.eBook-GRP", T::Magazine},
      // A music-only marker hands over to an audiobook source on its left.
      {"Some.Author-Some.Book.AUDiOBOOK.2019.320Kbps-GRP", T::Audiobook},
      {"Artist-Album-WEB-320Kbps-2019-GRP", T::Music},
      // A marker music shares with video does not decide against a season or an episode.
      {"Some.Show.S02E07.German.DVDRiP.SVCD-GRP", T::Episode},
      {"Some.Show.Eps.01-02.SVCD.DVDRip-GRP", T::Episode},
      {"Artist-Album-SVCD-2019-GRP", T::Music},
      {"Some.Show.S02E07.320Kbps-GRP", T::Music},
      // A series-kind marker without season or episode: an episode, or with BOXSET a series.
      {"Some.Event.PPV.720p.HDTV.x264-GRP", T::Episode},
      {"Some.Show.2019.BOXSET.DVDRip-GRP", T::Series},
      // An education collection with a season falls through to the season.
      {"Lynda.Some.Course.S01.720p-GRP", T::Series},
      {"Lynda.Some.Course-GRP", T::Education},
      // A game platform, a game group, a comic-archive extension.
      {"Some.Title.v1.2.PS4-GRP", T::Game},
      {"Some.Game.MULTi5-PLAZA", T::Game},
      {"Some.Title.2019.720p.cbz", T::Comic},
      // A lone CBR is the comic-book archive.
      {"Artist-Album-CBR-2019-GRP", T::Comic},
  });
}

TEST(InspectTest, FieldsDecide) {
  using T = Type;
  ExpectTypes({
      {"Some.Show.S01E05.720p.HDTV.x264-GRP", T::Episode},
      {"Some.Show.S02.720p.HDTV.x264-GRP", T::Series},
      // Episode 0 written out is a special, with or without a table row that decides.
      {"Some.Show.S01E00.Special.720p.HDTV", T::Episode},
      {"Some.Show.S01E00.Special.x", T::Episode},
      {"Some.Show.S01.Special.x", T::Series},
      // A full date without season or episode is a broadcast.
      {"Some.Show.2019.03.14.HDTV.x264-GRP", T::Episode},
      {"Some.Show.2012.16.02.PDTV.x264-GRP", T::Episode},
      // A version without resolution is an app; with one a movie.
      {"Some.App.v1.2.3-GRP", T::App},
      {"Some.Movie.v2.1080p.BluRay.x264-GRP", T::Movie},
      {"Some.Movie.2019.1080p.BluRay.x264-GRP", T::Movie},
      // Artist, title, year: music, also with a web source.
      {"Some.Artist-Some.Album-2019-GRP", T::Music},
      {"Some.Artist.Some.Album.WEB.2019-GRP", T::Music},
      // With a TV source it reaches the end undecided.
      {"Some.Artist.Some.Album.HDTV.2019-GRP", T::Unknown},
      {"Just.Some.Title-GRP", T::Unknown},
  });
}

TEST(InspectTest, HyphenEnclosedMarkersMakeMusic) {
  using T = Type;
  ExpectTypes({
      // Two markers between hyphens win over a resolution.
      {"Artist-Album-WEB-MP3-1080p-GRP", T::Music},
      {"Artist-Title-MP3-2019-1080p-GRP", T::Music},
      // One is not enough.
      {"Artist.Title-MP3.2019-1080p-GRP", T::Movie},
  });
}

TEST(InspectTest, PlatformWordsComeBackWhenNothingElseDecides) {
  const struct {
    std::string Name;
    tagsift::Type Type;
    std::string Word;
    std::string Kind;
    std::string Platform;
  } cases[] = {
      {"Some.Title.Linux.Thing.HDTV.2019-GRP", Type::App, "Linux", "Platform", "Linux"},
      {"Some.Title.PS4.Thing.HDTV-GRP", Type::Game, "PS4", "Platform", "PS4"},
      // Something else decided: the word stays a title word.
      {"Show.Linux.S01E01.720p-GRP", Type::Episode, "Linux", "Text", ""},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(String(r.Type), String(c.Type)) << c.Name;
    EXPECT_EQ(KindOf(r, c.Word), c.Kind) << c.Name;
    EXPECT_EQ(r.Platform, c.Platform) << c.Name;
  }
}

TEST(InspectTest, ArchWordComesBack) {
  const Release r = ParseString("Some.Title.x64.Thing.HDTV-GRP");
  EXPECT_EQ(String(r.Type), String(Type::App));
  EXPECT_EQ(KindOf(r, "x64"), "Arch");
  EXPECT_EQ(r.Arch, "x64");
}

}  // namespace
}  // namespace tagsift::testing
