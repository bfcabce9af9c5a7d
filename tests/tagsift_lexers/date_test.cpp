// The date, version and ID lexers.
#include "lexcase.hpp"

namespace tagsift::testing {
namespace {

TEST(DateLexerTest, WorkedNames) {
  const LexCase cases[] = {
      {"Show.2019.03.14.720p",
       {"Text:Show|Show", "Delim:.|.", "Date:2019.03.14|2019|03|14", "Delim:.|.",
        "Resolution:720p|720p|"},
       5},
      {"Title.12.31.2019.x",
       {"Text:Title|Title", "Delim:.|.", "Date:12.31.2019|2019|12|31", "Delim:.|.", "Text:x|x"},
       5},
      {"Title.19.01.05", {"Text:Title|Title", "Delim:.|.", "Date:19.01.05|2019|01|05"}, 3},
      {"Show.14th.Mar.2019", {"Text:Show|Show", "Delim:.|.", "Date:14th.Mar.2019|2019|03|14"}, 3},
      {"Title.5.March.2019", {"Text:Title|Title", "Delim:.|.", "Date:5.March.2019|2019|03|05"}, 3},
      {"Title.Jan.5.2019", {"Text:Title|Title", "Delim:.|.", "Date:Jan.5.2019|2019|01|05"}, 3},
      {"Title.2019.09.1",
       {"Text:Title|Title", "Delim:.|.", "Date:2019|2019||", "Delim:.|.", "Text:09|09", "Delim:.|.",
        "Text:1|1"},
       7},
      // The first matching pattern decides: an invalid month sinks the whole date.
      {"Title.2019.13.01",
       {"Text:Title|Title", "Delim:.|.", "Text:2019|2019", "Delim:.|.", "Text:13|13", "Delim:.|.",
        "Text:01|01"},
       7},
      // A day is checked against 31 whatever the month.
      {"Title.2019.02.31", {"Text:Title|Title", "Delim:.|.", "Date:2019.02.31|2019|02|31"}, 3},
      // Year, day, month when the middle number cannot be a month and the last can, with more
      // of the name after it; otherwise no date as above.
      {"Show.2012.16.02.PDTV",
       {"Text:Show|Show", "Delim:.|.", "Date:2012.16.02|2012|02|16", "Delim:.|.",
        "Source:PDTV|PDTV|"},
       5},
      {"Show.2012.16.13.PDTV",
       {"Text:Show|Show", "Delim:.|.", "Text:2012|2012", "Delim:.|.", "Text:16|16", "Delim:.|.",
        "Text:13|13", "Delim:.|.", "Source:PDTV|PDTV|"},
       9},
      {"Show.2012-16-02.PDTV",
       {"Text:Show|Show", "Delim:.|.", "Text:2012|2012", "Delim:-|-", "Text:16|16", "Delim:-|-",
        "Text:02|02", "Delim:.|.", "Source:PDTV|PDTV|"},
       9},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(VersionLexerTest, WorkedNames) {
  const LexCase cases[] = {
      {"Title.31.12.2019.x",
       {"Text:Title|Title", "Delim:.|.", "Version:31.12.2019|v31.12.2019", "Delim:.|.", "Text:x|x"},
       5},
      {"Show.19.1.5.x",
       {"Text:Show|Show", "Delim:.|.", "Version:19.1.5|v19.1.5", "Delim:.|.", "Text:x|x"},
       5},
      {"Title.v1.2.3", {"Text:Title|Title", "Delim:.|.", "Version:v1.2.3|v1.2.3"}, 3},
      {"Title.1.2.3", {"Text:Title|Title", "Delim:.|.", "Version:1.2.3|v1.2.3"}, 3},
      {"Title.Version.10-GRP",
       {"Text:Title|Title", "Delim:.|.", "Version:Version.10|10", "Delim:-|-", "Group:GRP|GRP"},
       3},
      {"Title.Version.V2", {"Text:Title|Title", "Delim:.|.", "Version:Version.V2|v2"}, 3},
      {"Title.v1 2 3", {"Text:Title|Title", "Delim:.|.", "Version:v1 2 3|v1.2.3"}, 3},
      // Never the first word of the scan, even after leading delimiters.
      {"v1.0.Title", {"Text:v1|v1", "Delim:.|.", "Text:0|0", "Delim:.|.", "Text:Title|Title"}, 5},
      {"-v2.Title", {"Delim:-|-", "Text:v2|v2", "Delim:.|.", "Text:Title|Title"}, 4},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(IDLexerTest, WorkedNames) {
  const LexCase cases[] = {
      {"Title.(XYZ12345).720p",
       {"Text:Title|Title", "Delim:.(|.(", "ID:XYZ12345)|XYZ12345", "Delim:.|.",
        "Resolution:720p|720p|"},
       5},
      {"Title.( AB1234).x",
       {"Text:Title|Title", "Delim:.( |.( ", "ID:AB1234)|AB1234", "Delim:.|.", "Text:x|x"},
       5},
      {"Title.(12345678).720p",
       {"Text:Title|Title", "Delim:.(|.(", "ID:12345678)|12345678", "Delim:.|.",
        "Resolution:720p|720p|"},
       5},
      // Two letters and two digits are too few.
      {"Title.(AB-12).720p",
       {"Text:Title|Title", "Delim:.(|.(", "Text:AB|AB", "Delim:-|-", "Text:12|12", "Delim:).|).",
        "Resolution:720p|720p|"},
       7},
      // The final ")" is already off the end, so the body finds none.
      {"Title.(12345678)",
       {"Text:Title|Title", "Delim:.(|.(", "Text:12345678|12345678", "Delim:)|)"},
       3},
      // Not after an opening parenthesis.
      {"Title.XYZ12345).x",
       {"Text:Title|Title", "Delim:.|.", "Text:XYZ12345|XYZ12345", "Delim:).|).", "Text:x|x"},
       5},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

}  // namespace
}  // namespace tagsift::testing
