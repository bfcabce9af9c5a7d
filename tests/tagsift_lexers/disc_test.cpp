// The disc-source-year and disc lexers.
#include "lexcase.hpp"

namespace tagsift::testing {
namespace {

// Checks how disc counts, disc numbers and disc sources are split into tags, and how a disc tag
// prints. One table runs whole names through ExpectTags, which compares the full tag list and End;
// the other parses a name and looks at a single disc tag by its index. Both go through the shared
// built-in parser, so the order in which lexers get their turn is tested too.
TEST(DiscLexersTest, WorkedNames) {
  // The first value is the text a tag covers, so first values joined in order spell the name: "2C"
  // and "D" give "2CD", though the source value still reads CD.
  const LexCase cases[] = {
      {"Artist-Album-2CD2019-x",
       {"Text:Artist|Artist", "Delim:-|-", "Text:Album|Album", "Delim:-|-", "Disc:2|X|2",
        "Source:CD|CD", "Date:2019|2019||", "Delim:-|-", "Group:x|x"},
       7},
      {"Artist-Album-WEB2019-x",
       {"Text:Artist|Artist", "Delim:-|-", "Text:Album|Album", "Delim:-|-", "Source:WEB|WEB",
        "Date:2019|2019||", "Delim:-|-", "Group:x|x"},
       6},
      // The scan goes on right after the glued word.
      {"Album.CD2019.FLAC",
       {"Text:Album|Album", "Delim:.|.", "Source:CD|CD", "Date:2019|2019||", "Delim:.|.",
        "Audio:FLAC|FLAC"},
       6},
      {"Album.CD1", {"Text:Album|Album", "Delim:.|.", "Source:CD|CD|CD", "Disc:1|CD|1"}, 4},
      {"Album.DVD2", {"Text:Album|Album", "Delim:.|.", "Source:DVD|DVD|DVD", "Disc:2|DVD|2"}, 4},
      // The size lexer runs first, and the disc pattern leaves out 5 and 9 after "DVD".
      {"Album.DVD5", {"Text:Album|Album", "Delim:.|.", "Size:DVD5|DVD5||"}, 3},
      {"Album.Disc.1", {"Text:Album|Album", "Delim:.|.", "Disc:Disc.1|D|1"}, 3},
      {"Album.2.Discs", {"Text:Album|Album", "Delim:.|.", "Disc:2.Discs|S|2"}, 3},
      {"Album.2xCD", {"Text:Album|Album", "Delim:.|.", "Disc:2x|X|2", "Source:CD|CD"}, 4},
      {"Album.2xDVD9", {"Text:Album|Album", "Delim:.|.", "Disc:2x|X|2", "Size:DVD9|DVD9"}, 4},
      // Without an "x" the split still falls one byte after the count.
      {"Album.2CD", {"Text:Album|Album", "Delim:.|.", "Disc:2C|X|2", "Source:D|CD"}, 4},
      {"Album.CDS2", {"Text:Album|Album", "Delim:.|.", "Disc:CD|X|2", "Source:S2|CD"}, 4},
      {"Album.2DVD9", {"Text:Album|Album", "Delim:.|.", "Disc:2D|X|2", "Size:VD9|DVD9"}, 4},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(DiscLexersTest, DiscsPrintInTheirForms) {
  // The tag's second value picks the printed form: D pads the number to two digits, so "1" prints
  // as "D01", while X prints "2x" and S prints "2DiSCS".
  const struct {
    std::string Name;
    std::size_t Index;
    std::string Disc;
  } cases[] = {
      {"Album.CD1", 3, "CD1"},
      {"Album.Disc.1", 2, "D01"},
      {"Album.2.Discs", 2, "2DiSCS"},
      {"Album.2xCD", 2, "2x"},
      {"Show.S01D-02.x", 3, "D02"},
  };
  for (const auto& c : cases) {
    const Parsed p = BuiltinParser().Parse(c.Name);
    // Indexing past the last tag would be undefined, so a shorter parse must stop the test here.
    ASSERT_LT(c.Index, p.Tags.size()) << c.Name;
    EXPECT_EQ(p.Tags[c.Index].Disc(), c.Disc) << c.Name;
  }
}

}  // namespace
}  // namespace tagsift::testing
