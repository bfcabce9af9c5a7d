// Scan lexers built from table rows: tag kinds on the work text and on the source, audio
// with channels, genres.
#include "lexcase.hpp"

namespace tagsift::testing {
namespace {

TEST(TableLexersTest, WorkedNames) {
  const LexCase cases[] = {
      // The size row's own two groups follow the tag text.
      {"Title.4.7GB.DVD",
       {"Text:Title|Title", "Delim:.|.", "Size:4.7GB|4.7GB|4.7|GB", "Delim:.|.",
        "Source:DVD|DVD|"},
       5},
      // "HDR10+" ends without a word boundary: the delimiter after it is a tag of its own.
      {"Title.2160p.HDR10+.x265-GRP",
       {"Text:Title|Title", "Delim:.|.", "Resolution:2160p|2160p|", "Delim:.|.",
        "HDR:HDR10+|HDR10+", "Delim:.|.", "Codec:x265|x265", "Delim:-|-", "Group:GRP|GRP"},
       7},
      {"Title.ATV+.WEB-DL",
       {"Text:Title|Title", "Delim:.|.", "Collection:ATV+|ATV+", "Delim:.|.",
        "Source:WEB-DL|WEB-DL|"},
       5},
      {"Title.DD5.1.x264",
       {"Text:Title|Title", "Delim:.|.", "Audio:DD|DD", "Channels:5.1|5.1", "Delim:.|.",
        "Codec:x264|x264"},
       6},
      {"Title.AAC2.0-GRP",
       {"Text:Title|Title", "Delim:.|.", "Audio:AAC|AAC", "Channels:2.0|2.0", "Delim:-|-",
        "Group:GRP|GRP"},
       4},
      // A delimiter between audio and channels stays with the audio.
      {"Title.DTS-HD.MA.5.1",
       {"Text:Title|Title", "Delim:.|.", "Audio:DTS-HD.MA.|DTS-HD.MA", "Channels:5.1|5.1"}, 4},
      {"Title.DD+.5.1.x264",
       {"Text:Title|Title", "Delim:.|.", "Audio:DD+.|DD+", "Channels:5.1|5.1", "Delim:.|.",
        "Codec:x264|x264"},
       6},
      // "_" is no word boundary, so the match takes it after the channels: a tag of its own.
      {"Title.DD5.1_x264",
       {"Text:Title|Title", "Delim:.|.", "Audio:DD|DD", "Channels:5.1|5.1", "Delim:_|_",
        "Codec:x264|x264"},
       6},
      // Case-sensitive lexer, case-folding rows; one value per group of the alternation.
      {"Title.french.720p",
       {"Text:Title|Title", "Delim:.|.", "Language:french|french||||", "Delim:.|.",
        "Resolution:720p|720p|"},
       5},
      {"Title-(Comedy)-2019",
       {"Text:Title|Title", "Delim:-(|-(", "Genre:Comedy)|Comedy", "Delim:-|-",
        "Date:2019|2019||"},
       5},
      {"Title.Comedy.2019",
       {"Text:Title|Title", "Delim:.|.", "Text:Comedy|Comedy", "Delim:.|.", "Date:2019|2019||"},
       5},
      {"Title.ANIME.2019",
       {"Text:Title|Title", "Delim:.|.", "Genre:ANIME|ANIME", "Delim:.|.", "Date:2019|2019||"},
       5},
      {"Title.Anime.2019",
       {"Text:Title|Title", "Delim:.|.", "Text:Anime|Anime", "Delim:.|.", "Date:2019|2019||"},
       5},
      // The first row in table order that matches wins.
      {"Title.x264", {"Text:Title|Title", "Delim:.|.", "Codec:x264|x264"}, 3},
      {"Title.x264.HQ", {"Text:Title|Title", "Delim:.|.", "Codec:x264.HQ|x264.HQ"}, 3},
      // Work-text lexers see "_" as a blank, while the covered text keeps it.
      {"Title.WEB_DL", {"Text:Title|Title", "Delim:.|.", "Source:WEB_DL|WEB DL|"}, 3},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(TableLexersTest, TagsNormalizeThroughTheirRows) {
  const struct {
    std::string Name;
    std::size_t Index;
    TagType Kind;
    std::string Normalized;
  } cases[] = {
      {"Title.4.7GB.DVD", 2, TagType::Size, "4.7GB"},
      {"Title.ATV+.WEB-DL", 2, TagType::Collection, "ATVP"},
      {"Title.DD+.5.1.x264", 2, TagType::Audio, "DDP"},
      {"Title.DD+.5.1.x264", 3, TagType::Channels, "5.1"},
      {"Title.french.720p", 2, TagType::Language, "FRENCH"},
      {"Title-(Comedy)-2019", 2, TagType::Genre, "Comedy"},
  };
  for (const auto& c : cases) {
    const Parsed p = BuiltinParser().Parse(c.Name);
    ASSERT_LT(c.Index, p.Tags.size()) << c.Name;
    EXPECT_EQ(p.Tags[c.Index].TagType(), c.Kind) << c.Name;
    EXPECT_EQ(p.Tags[c.Index].Normalize(), c.Normalized) << c.Name;
  }
}

}  // namespace
}  // namespace tagsift::testing
