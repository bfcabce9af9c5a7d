// The tag fixes: markers inside titles become title words, a few tags change kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "buildcase.hpp"
#include "tagsift/parse.hpp"

namespace tagsift::testing {
namespace {

struct KindCase {
  std::string Name;
  std::vector<std::string> Kinds;  // "covered text=Kind"
};

void ExpectCases(const std::vector<KindCase>& cases) {
  for (const KindCase& c : cases) ExpectKinds(ParseString(c.Name), c.Kinds, c.Name);
}

TEST(FixDatesTest, OnlyTheLastFrontDateStaysADate) {
  const struct {
    std::string Name;
    std::vector<std::string> Kinds;
    std::int64_t Year;
    std::vector<std::string> Dates;  // covered texts at the date positions, in order
  } cases[] = {
      // The only date is the first word: it is the title.
      {"2019.1080p.BluRay.x264-GRP", {"2019=Text"}, 0, {}},
      // A leading year and a later one: only the later one is a date.
      {"2012.Some.Title.2019.1080p.BluRay-GRP", {"2012=Text", "2019=Date"}, 2019,
       {"2019", "2012"}},
      // A year in parentheses stays a date even as the first word.
      {"(2019).Title.1080p-GRP", {"2019=Date"}, 2019, {"2019"}},
      // Two dates in the title part: the later one first in the date list.
      {"Title.1999.Other.2019.720p.x264-GRP", {"1999=Text", "2019=Date"}, 2019,
       {"2019", "1999"}},
      {"Title.1985.Part.1999.Other.2019.720p-GRP", {"1985=Text", "1999=Text", "2019=Date"}, 2019,
       {"2019", "1999", "1985"}},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    ExpectKinds(r, c.Kinds, c.Name);
    EXPECT_EQ(r.Year, c.Year) << c.Name;
    EXPECT_EQ(DateTexts(r), c.Dates) << c.Name;
  }
}

TEST(FixTitleMarkersTest, LanguageInsideTheTitle) {
  ExpectCases({
      // Between two title words before the year: a title word.
      {"Title.French.Title.2019.1080p.BluRay-GRP", {"French=Text"}},
      // Right after the title and before a source: a language.
      {"Title.French.BluRay.1080p-GRP", {"French=Language"}},
      // After the pivot, with title words on both sides: still a title word.
      {"Title.2019.Word.FRENCH.Word.720p-GRP", {"FRENCH=Text"}},
      // ...but not when the word after it is the last front tag.
      {"Title.2019.Word.FRENCH.Word-GRP", {"FRENCH=Language"}},
      // The first word is never a marker.
      {"FRENCH.2019.1080p-GRP", {"FRENCH=Text"}},
  });
}

TEST(FixTitleMarkersTest, PlatformAndArchBeforeSeriesOrDate) {
  ExpectCases({
      // With a season marker, platform and architecture words before it are title words.
      {"Show.x64.S01E01.720p-GRP", {"x64=Text"}},
      {"Show.Linux.S01E01.720p-GRP", {"Linux=Text"}},
      // Without one, an architecture after the title and before a version stays.
      {"Title.x64.v1.2-GRP", {"x64=Arch"}},
      {"Show.Linux.2019.720p-GRP", {"Linux=Platform"}},
  });
}

TEST(FixTitleMarkersTest, CommonWordsBeforeTheDate) {
  ExpectCases({
      {"Some.Title.Web.2019.1080p-GRP", {"Web=Text"}},
      {"Some.Title.WEB.2019.1080p-GRP", {"WEB=Source"}},
      {"Some.Title.Uncut.2019.1080p.BluRay-GRP", {"Uncut=Text"}},
      {"Some.Title.2019.Uncut.1080p.BluRay-GRP", {"Uncut=Cut"}},
      {"Some.Title.DC.2019.1080p-GRP", {"DC=Text"}},
      {"Some.Title.RED.2019.1080p.BluRay-GRP", {"RED=Text"}},
      {"Some.Title.Amazon.2019.1080p.WEB-DL-GRP", {"Amazon=Text"}},
      {"Some.Title.AMZN.2019.1080p.WEB-DL-GRP", {"AMZN=Collection"}},
      {"Some.Title.MD.2019.720p-GRP", {"MD=Text"}},
      {"Some.Title.RESTORATiON.2019.1080p-GRP", {"RESTORATiON=Text"}},
  });
}

TEST(FixTitleMarkersTest, OtherMarkersBetweenTitleWords) {
  ExpectCases({
      {"Artist-Title.REMiX.Thing-2019-GRP", {"REMiX=Other"}},
      {"Artist-Title.Proper.Thing-2019-GRP", {"Proper=Text"}},
  });
}

TEST(FixTitleMarkersTest, WithoutPivotTheNameEndCounts) {
  // No date, source, series, version or disc: the title runs up to the last title word.
  ExpectCases({
      {"Some.Title.FRENCH.Thing.720p.x264-GRP", {"FRENCH=Text"}},
      {"Some.Title.FRENCH.720p.x264-GRP", {"FRENCH=Language"}},
  });
}

TEST(FixTitleMarkersTest, CollectionAsTheOnlyTitle) {
  const struct {
    std::string Name;
    std::string Kind;
    std::string Collection;
  } cases[] = {
      {"Lynda.2019.720p-GRP", "Text", ""},
      {"Lynda.Some.Course-GRP", "Collection", "Lynda"},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(KindOf(r, "Lynda"), c.Kind) << c.Name;
    EXPECT_EQ(r.Collection, c.Collection) << c.Name;
  }
}

TEST(FixMusicTest, Bootleg) {
  ExpectCases({
      {"Artist-Title-BOOTLEG-2019-GRP", {"BOOTLEG=Other"}},
      {"Artist-Title-(BOOTLEG)-2019-GRP", {"BOOTLEG=Other"}},
      {"Artist-Title.BOOTLEG-2019-GRP", {"BOOTLEG=Text"}},
      {"Artist-Title-BOOTLEG.2019-GRP", {"BOOTLEG=Text"}},
  });
}

TEST(FixMusicTest, SixteenBitAndTrackNumbers) {
  const struct {
    std::string Name;
    std::vector<std::string> Kinds;
    std::string Arch;
    std::vector<std::string> Audio;
    std::int64_t Episode;
  } cases[] = {
      // A later music-only audio marker makes "16bit" an audio marker.
      {"Artist-Title-16Bit-24BIT-2019-GRP", {"16Bit=Audio"}, "", {"16BIT", "24BIT"}, 0},
      // FLAC is not music-only: "16bit" stays an architecture.
      {"Artist-Title-16bit-WEB-FLAC-2019-GRP", {"16bit=Arch"}, "16bit", {"FLAC"}, 0},
      {"Artist-Album-16bit-WEB-2019-GRP", {"16bit=Arch"}, "16bit", {}, 0},
      // A bare track number before a music-only marker is a title word...
      {"Artist_-_07_-_Title-VBR-2019-GRP", {"07=Text"}, "", {"VBR"}, 0},
      // ...and stays an episode number without one.
      {"Artist_-_07_-_Title-MP3-2019-GRP", {"07=Series"}, "", {"MP3"}, 7},
      // Several markers: the music-only one after them decides for each.
      {"Artist_-_07_-_Title-16bit-VBR-2019-GRP", {"07=Text", "16bit=Audio"}, "",
       {"16BIT", "VBR"}, 0},
      {"Artist_-_07_-_Title-16bit-MP3-2019-GRP", {"07=Series", "16bit=Arch"}, "16bit", {"MP3"}, 7},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    ExpectKinds(r, c.Kinds, c.Name);
    EXPECT_EQ(r.Arch, c.Arch) << c.Name;
    EXPECT_EQ(r.Audio, c.Audio) << c.Name;
    EXPECT_EQ(r.Episode, c.Episode) << c.Name;
  }
}

TEST(FixMusicTest, LoneCBRIsAComicArchive) {
  const struct {
    std::string Name;
    std::string Kind;
    std::string Container;
    std::vector<std::string> Audio;
    tagsift::Type Type;
  } cases[] = {
      {"Artist-Album-CBR-2019-GRP", "Container", "CBR", {}, Type::Comic},
      {"Artist-Album-CBR-MP3-2019-GRP", "Audio", "", {"CBR", "MP3"}, Type::Music},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(KindOf(r, "CBR"), c.Kind) << c.Name;
    EXPECT_EQ(r.Container, c.Container) << c.Name;
    EXPECT_EQ(r.Audio, c.Audio) << c.Name;
    EXPECT_EQ(r.Type, c.Type) << c.Name;
  }
}

}  // namespace
}  // namespace tagsift::testing
