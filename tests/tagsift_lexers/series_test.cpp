// The series and episode lexers.
#include "lexcase.hpp"

namespace tagsift::testing {
namespace {

TEST(SeriesLexerTest, WorkedNames) {
  const LexCase cases[] = {
      {"Show.S01E02", {"Text:Show|Show", "Delim:.|.", "Series:S01E02|01|02"}, 3},
      {"Show.S01.E02", {"Text:Show|Show", "Delim:.|.", "Series:S01.E02|01|02"}, 3},
      // Without an episode the delimiter after the season is part of the marker.
      {"Show.S01.720p",
       {"Text:Show|Show", "Delim:.|.", "Series:S01.|01|", "Resolution:720p|720p|"},
       4},
      {"Show.S01E01E02E03", {"Text:Show|Show", "Delim:.|.", "Series:S01E01E02E03|01|01|02|03"}, 3},
      {"Show.S01S02S03",
       {"Text:Show|Show", "Delim:.|.", "Series:S01|01|", "Series:S02|02|", "Series:S03|03|"},
       5},
      {"Show.1x02", {"Text:Show|Show", "Delim:.|.", "Series:1x02|1|02"}, 3},
      {"Show.Season.2", {"Text:Show|Show", "Delim:.|.", "Series:Season.2|2|"}, 3},
      {"Show.Vol.1.No.5", {"Text:Show|Show", "Delim:.|.", "Series:Vol.1.No.5|1|5"}, 3},
      {"Show.E05", {"Text:Show|Show", "Delim:.|.", "Series:E05||05"}, 3},
      {"Show.05v2", {"Text:Show|Show", "Delim:.|.", "Series:05||05", "Version:v2|v2"}, 4},
      {"Show.S01D02", {"Text:Show|Show", "Delim:.|.", "Series:S01|01|", "Disc:D02|D|02"}, 4},
      {"Show.S01DVD2",
       {"Text:Show|Show", "Delim:.|.", "Series:S01|01|", "Source:DVD|DVD", "Disc:2|DVD|2"},
       5},
      {"Show.S1998E01",
       {"Text:Show|Show", "Delim:.|.", "Series:S1998E01|1998|01", "Date:|1998||"},
       4},
      // Version and disc values come from the work text; the series tag still ends where
      // they begin, and the disc number is read without the delimiter before it.
      {"Show.05v_2.x",
       {"Text:Show|Show", "Delim:.|.", "Series:05||05", "Version:v 2|v 2", "Delim:.|.", "Text:x|x"},
       6},
      {"Show.S01D-02.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S01|01|", "Disc:D-02|D|02", "Delim:.|.", "Text:x|x"},
       6},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(SeriesLexerTest, LongSeasons) {
  const LexCase cases[] = {
      // A leading zero, and seasons past 89, when an episode follows.
      {"Show.S010E16.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S010E16|010|16", "Delim:.|.", "Text:x|x"}},
      {"Show.S135E01.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S135E01|135|01", "Delim:.|.", "Text:x|x"}},
      {"Show.S95E01.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S95E01|95|01", "Delim:.|.", "Text:x|x"}},
      // A season of the 2000s written as a year, as the 1900s already are.
      {"Show.S2014E18.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S2014E18|2014|18", "Date:|2014||", "Delim:.|.",
        "Text:x|x"}},
      // Without an episode such a number is no season.
      {"Show.S100.x", {"Text:Show|Show", "Delim:.|.", "Text:S100|S100", "Delim:.|.", "Text:x|x"}},
      {"Show.S2014.x",
       {"Text:Show|Show", "Delim:.|.", "Text:S2014|S2014", "Delim:.|.", "Text:x|x"}},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(SeriesLexerTest, OtherLanguages) {
  const LexCase cases[] = {
      {"Show.Saison5.Episode5-8.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Saison5.Episode5-8|5|5|6|7|8", "Delim:.|.",
        "Text:x|x"}},
      {"Show.Staffel.2.Folge.3.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Staffel.2.Folge.3|2|3", "Delim:.|.", "Text:x|x"}},
      // A season alone is a season pack.
      {"Show.Saison3.VOSTFR",
       {"Text:Show|Show", "Delim:.|.", "Series:Saison3|3|", "Delim:.|.",
        "Language:VOSTFR|VOSTFR||||"}},
      {"Show.Temporada.1.Capitulo.5.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Temporada.1.Capitulo.5|1|5", "Delim:.|.",
        "Text:x|x"}},
      {"Show.Seizoen.2.Aflevering.7.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Seizoen.2.Aflevering.7|2|7", "Delim:.|.",
        "Text:x|x"}},
      {"Show.Stagione.1.Episodio.3.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Stagione.1.Episodio.3|1|3", "Delim:.|.",
        "Text:x|x"}},
      {"Show.Sezon.1.Odcinek.4.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Sezon.1.Odcinek.4|1|4", "Delim:.|.", "Text:x|x"}},
      {"Show.S\u00e6son.2.Afsnit.5.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S\u00e6son.2.Afsnit.5|2|5", "Delim:.|.",
        "Text:x|x"}},
      {"Show.S\u00e4song.3.Avsnitt.2.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S\u00e4song.3.Avsnitt.2|3|2", "Delim:.|.",
        "Text:x|x"}},
      {"Show.Sesong.1.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Sesong.1|1|", "Delim:.|.", "Text:x|x"}},
      // An episode word alone, and a season and episode packed after "Cap".
      {"Show.\u00c9pisode.5.x",
       {"Text:Show|Show", "Delim:.|.", "Series:\u00c9pisode.5||5", "Delim:.|.", "Text:x|x"}},
      {"Show.Folge.12.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Folge.12||12", "Delim:.|.", "Text:x|x"}},
      {"Show.Cap.102.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Cap.102|1|02", "Delim:.|.", "Text:x|x"}},
      {"Show.Cap.1003.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Cap.1003|10|03", "Delim:.|.", "Text:x|x"}},
      // The words without a number are words.
      {"Show.Staffel.x",
       {"Text:Show|Show", "Delim:.|.", "Text:Staffel|Staffel", "Delim:.|.", "Text:x|x"}},
      {"Show.Cap.12.x",
       {"Text:Show|Show", "Delim:.|.", "Text:Cap|Cap", "Delim:.|.", "Text:12|12", "Delim:.|.",
        "Text:x|x"}},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(SeriesLexerTest, EpisodeWordsAndRanges) {
  const LexCase cases[] = {
      // The episode word glued to the number, short or long.
      {"Show.EP02.x", {"Text:Show|Show", "Delim:.|.", "Series:EP02||02", "Delim:.|.", "Text:x|x"}},
      {"Show.Ep5.x", {"Text:Show|Show", "Delim:.|.", "Series:Ep5||5", "Delim:.|.", "Text:x|x"}},
      {"Show.Episode4.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Episode4||4", "Delim:.|.", "Text:x|x"}},
      // A range gives every episode in it.
      {"Show.Eps.01-02.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Eps.01-02||01|02", "Delim:.|.", "Text:x|x"}},
      {"Show.Episode.5-8.x",
       {"Text:Show|Show", "Delim:.|.", "Series:Episode.5-8||5|6|7|8", "Delim:.|.", "Text:x|x"}},
      {"Show.S01E01-E03.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S01E01-E03|01|01|02|03", "Delim:.|.", "Text:x|x"}},
      {"Show.S01E09-10.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S01E09-10|01|09|10", "Delim:.|.", "Text:x|x"}},
      // Not ranges: backwards, or too far to be one; the number is left to the other lexers.
      {"Show.S01E05-03.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S01E05|01|05", "Delim:-|-", "Text:03|03",
        "Delim:.|.", "Text:x|x"}},
      {"Show.S01E05-2019.x",
       {"Text:Show|Show", "Delim:.|.", "Series:S01E05|01|05", "Delim:-|-", "Date:2019|2019||",
        "Delim:.|.", "Text:x|x"}},
      // A lone episode keeps the short number it always took with it.
      {"Show.E05-03.x",
       {"Text:Show|Show", "Delim:.|.", "Series:E05-03||05", "Delim:.|.", "Text:x|x"}},
      {"Show.E05.2019.x",
       {"Text:Show|Show", "Delim:.|.", "Series:E05||05", "Delim:.|.", "Date:2019|2019||",
        "Delim:.|.", "Text:x|x"}},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(EpisodeLexerTest, WorkedNames) {
  const LexCase cases[] = {
      {"Show - 05 [720p]",
       {"Text:Show|Show", "Delim: - | - ", "Series:05||05", "Delim: [| [", "Resolution:720p|720p|",
        "Delim:]|]"},
       5},
      // A comma after the number: a list, not an episode.
      {"Show - 05, 06",
       {"Text:Show|Show", "Delim: - | - ", "Text:05|05", "Delim:, |, ", "Text:06|06"},
       5},
      {"Show - 12345", {"Text:Show|Show", "Delim: - | - ", "Text:12345|12345"}, 3},
      {"Show-05.x", {"Text:Show|Show", "Delim:-|-", "Text:05|05", "Delim:.|.", "Text:x|x"}, 5},
      // In a name led by a bracketed group, a number between the title and a bracket.
      {"[Grp]_Show_679_[720p][ABCD1234]",
       {"Meta:[Grp]|site|Grp", "Delim:_|_", "Text:Show|Show", "Delim:_|_", "Series:679||679",
        "Delim:_[|_[", "Resolution:720p|720p|", "Delim:]|]", "Meta:[ABCD1234]|sum|ABCD1234"},
       7},
      {"[Grp] Show 12 (1080p)",
       {"Meta:[Grp] |site|Grp", "Text:Show|Show", "Delim: | ", "Series:12||12", "Delim: (| (",
        "Resolution:1080p|1080p|", "Delim:)|)"},
       6},
      // Not without the bracketed group, a title before the number, or before a year.
      {"Show 679 [720p]",
       {"Text:Show|Show", "Delim: | ", "Text:679|679", "Delim: [| [", "Resolution:720p|720p|",
        "Delim:]|]"},
       5},
      {"[Grp] 05 [1080p]",
       {"Meta:[Grp] |site|Grp", "Text:05|05", "Delim: [| [", "Resolution:1080p|1080p|",
        "Delim:]|]"},
       4},
      {"[Grp] Title 2 (2019)",
       {"Meta:[Grp] |site|Grp", "Text:Title|Title", "Delim: | ", "Text:2|2", "Delim: (| (",
        "Date:2019|2019||", "Delim:)|)"},
       6},
      {"[Grp] Title 2.x",
       {"Meta:[Grp] |site|Grp", "Text:Title|Title", "Delim: | ", "Text:2|2", "Delim:.|.",
        "Text:x|x"},
       6},
      // "_" before a bracket is taken with the number.
      {"Show - 05_(x)",
       {"Text:Show|Show", "Delim: - | - ", "Series:05||05", "Delim:_(|_(", "Text:x|x", "Delim:)|)"},
       5},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(SeriesLexerTest, BareEpisodeStandsAlone) {
  const Parsed p = BuiltinParser().Parse("Show - 07 [x]");
  ASSERT_GE(p.Tags.size(), 3u);
  EXPECT_TRUE(p.Tags[2].SingleEp());
  EXPECT_EQ(p.Tags[2].Normalize(), "S00E07");
}

}  // namespace
}  // namespace tagsift::testing
