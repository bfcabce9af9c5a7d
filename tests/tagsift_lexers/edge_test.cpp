// The once-lexers: whitespace, extension, metadata and group at the edges of a name.
#include "lexcase.hpp"

namespace tagsift::testing {
namespace {

TEST(EdgeLexersTest, WorkedNames) {
  const LexCase cases[] = {
      {" Title.2019-GRP.mkv ",
       {"Whitespace: | ", "Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:-|-",
        "Group:GRP|GRP", "Ext:.mkv|mkv", "Whitespace: | "},
       4},
      {"[REQ] Some.Title.2019.720p-GRP [site]",
       {"Meta:[REQ] |req|REQ", "Text:Some|Some", "Delim:.|.", "Text:Title|Title", "Delim:.|.",
        "Date:2019|2019||", "Delim:.|.", "Resolution:720p|720p|", "Delim:-|-", "Group:GRP|GRP",
        "Meta: [site]|site|site"},
       8},
      {"Title (2019) [ABCD1234].mkv",
       {"Text:Title|Title", "Delim: (| (", "Date:2019|2019||", "Delim:)|)",
        "Meta: [ABCD1234]|sum|ABCD1234", "Ext:.mkv|mkv"},
       3},
      {"Title [[lang: en]]", {"Text:Title|Title", "Meta: [[lang: en]]|lang|en"}, 1},
      {"Title (REQUEST)", {"Text:Title|Title", "Meta: (REQUEST)|req|REQUEST"}, 1},
      {"{{x}}", {"Meta:{{x}}|pass|x"}, 1},
      {"-={x}=-", {"Meta:-={x}=-|site|x"}, 1},
      // The right one is the request; "req" is then seen, so the site row takes the left.
      {"Title [REQ] [REQ]", {"Text:Title|Title", "Meta: [REQ]|site|REQ", "Meta: [REQ]|req|REQ"}, 1},
      // A known short tag in brackets is no metadata; the "]" still comes off the end.
      {"Title [DTS]", {"Text:Title|Title", "Delim: [| [", "Audio:DTS|DTS", "Delim:]|]"}, 3},
      // Case-sensitive rows: "[req]" is a site.
      {"[req] Title", {"Meta:[req] |site|req", "Text:Title|Title"}, 2},
      // Delimiters between metadata belong to them; those before a word stay for the scan.
      {"[REQ]-[xyz1].Title",
       {"Meta:[REQ]|req|REQ", "Delim:-|-", "Meta:[xyz1]|site|xyz1", "Delim:.|.",
        "Text:Title|Title"},
       5},
      {"Title.-", {"Text:Title|Title", "Delim:.-|.-"}, 1},
      {"Title.tar.gz", {"Text:Title|Title", "Ext:.tar.gz|tar.gz"}, 1},
      {"   ", {"Whitespace:   | "}, 1},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(GroupLexerTest, WorkedNames) {
  const LexCase cases[] = {
      // A closing bracket taken off the end rules out a group before it.
      {"Title.2019-GRP)",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:-|-", "Text:GRP|GRP",
        "Delim:)|)"},
       5},
      {"Title.2019-Some Group",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:-|-",
        "Group:Some Group|Some Group"},
       3},
      {"Title.2019.Some-Thing.That.Is.Long",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:.|.", "Text:Some|Some",
        "Delim:-|-", "Text:Thing|Thing", "Delim:.|.", "Text:That|That", "Delim:.|.",
        "Text:Is|Is", "Delim:.|.", "Text:Long|Long"},
       13},
      {"Title.2019-GRP (1)",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:-|-", "Text:GRP|GRP",
        "Delim: (| (", "Text:1|1", "Delim:)|)"},
       7},
      // A group the table knows comes with its delimiters and finder, in one tag.
      {"Title.2019-CODEX",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Group:-CODEX|CODEX"}, 3},
      // The last hyphen after the year: here inside a date.
      {"Title.2019-03-14",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:-|-", "Text:03|03",
        "Delim:-|-", "Group:14|14"},
       5},
      {"Title.2019-GRP_INT",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:-|-", "Group:GRP|GRP",
        "Other:_INT|INT"},
       3},
      // Hyphens before the year belong to the title.
      {"Spider-Man.2002.1080p-GRP",
       {"Text:Spider|Spider", "Delim:-|-", "Text:Man|Man", "Delim:.|.", "Date:2002|2002||",
        "Delim:.|.", "Resolution:1080p|1080p|", "Delim:-|-", "Group:GRP|GRP"},
       7},
      // Without a year the last hyphen of the name counts.
      {"Some-Title-GRP",
       {"Text:Some|Some", "Delim:-|-", "Text:Title|Title", "Delim:-|-", "Group:GRP|GRP"}, 3},
      // The short-tag set holds upper-case words and is compared as written.
      {"Title-DTS", {"Text:Title|Title", "Delim:-|-", "Audio:DTS|DTS"}, 3},
      {"Title-dts", {"Text:Title|Title", "Delim:-|-", "Group:dts|dts"}, 1},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(GroupLexerTest, ExtensionsAndGroupsCarryFinders) {
  const Parsed p = BuiltinParser().Parse("Title.2019-CODEX.iso");
  ASSERT_EQ(p.Tags.size(), 5u);
  EXPECT_EQ(p.Tags[3].Format('s'), "CODEX");
  EXPECT_EQ(p.Tags[3].InfoType(), Type::Game);
  EXPECT_EQ(p.Tags[4].Format('s'), "iso");
  ASSERT_NE(p.Tags[4].Info(), nullptr);
  EXPECT_EQ(p.Tags[4].Info()->Tag(), "iso");
}

}  // namespace
}  // namespace tagsift::testing
