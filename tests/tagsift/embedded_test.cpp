/*
 * Checks the tag table built into the program, from its raw rows up to lookups. The first tests
 * pin row counts, sample fields and row positions, because row order decides which tag wins when
 * several expressions match one text. The later tests call Find on the rows of one kind and pass
 * texts to the finder it returns, which yields a row pointer or null. The last two compare that
 * finder with a plain row-by-row search and run it from several threads over one shared table.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <thread>

#include "tagsift/taginfo/taginfo.hpp"

namespace tagsift::taginfo {
namespace {

TEST(EmbeddedTest, LoadsWithRowCountsPerKind) {
  Expected<Table> t = LoadBytes(EmbeddedCSV());
  // A failed load stops here, since the table is dereferenced below and the error text is only
  // meaningful on failure.
  ASSERT_TRUE(t.has_value()) << t.error();  // every row's expression compiled
  // Expected number of rows for each kind. The counts add up to the 807 checked at the end, so
  // adding or removing a row means changing both its kind's count and the total.
  const std::map<std::string, std::size_t> want = {
      {"arch", 11},      {"audio", 38},     {"channels", 13}, {"codec", 18},   {"collection", 103},
      {"container", 17}, {"cut", 10},       {"edition", 21},  {"ext", 60},     {"genre", 32},
      {"hdr", 7},        {"language", 59},  {"other", 106},   {"platform", 59}, {"region", 23},
      {"resolution", 17}, {"size", 21},     {"source", 123},  {"group", 69},
  };
  std::size_t total = 0;
  for (const auto& [kind, rows] : *t) {
    // Must come before want.at(kind), which throws for a key that is not in the map.
    ASSERT_TRUE(want.contains(kind)) << kind;
    EXPECT_EQ(rows.size(), want.at(kind)) << kind;
    total += rows.size();
  }
  // The loop visits only kinds that were loaded, so a kind missing from the table shows up here
  // and in the total.
  EXPECT_EQ(t->size(), want.size());
  EXPECT_EQ(total, 807u);
}

TEST(EmbeddedTest, SampleRowsFieldByField) {
  // Index is the zero-based place of the row within its kind. Many kinds are sampled at their last
  // row, such as index 10 of the 11 "arch" rows, so a row inserted earlier in the kind shifts the
  // sample and fails the test.
  const struct {
    const char* Kind;
    std::size_t Index;
    const char* Tag;
    const char* Regexp;
    // Qualified because the member has the same name as the type; a bare Type would change its
    // meaning inside the struct, which the language forbids.
    tagsift::Type Type;
    bool Excl;
    const char* Title;  // nullptr: not checked
    const char* Other;
  } cases[] = {
      {"arch", 0, "ARM64", "aarch[\\-\\._ ]?64|arm[\\-\\._ ]?64", Type::App, true, nullptr, ""},
      {"arch", 7, "PPC", "", Type::App, true, nullptr, ""},
      {"arch", 10, "x64", "x64|amd64", Type::App, true, nullptr, ""},
      {"audio", 0, "AAC-LC", "aac[\\-\\._ ]?lc", Type::Unknown, false, nullptr, ""},
      {"audio", 12, "DTS-HD.MA", "dts[\\-\\._ ]?hd[\\-\\._ ]?ma", Type::Movie, false, nullptr, ""},
      {"audio", 19, "ES", "(?-i:ES)", Type::Movie, false, nullptr, ""},
      {"audio", 37, "VBR", "", Type::Music, true, nullptr, ""},
      {"channels", 0, "7.1", "7\\.1(?:[\\-\\._ ]?audios?)?", Type::Unknown, false, nullptr, ""},
      {"channels", 12, "1.0", "1\\.0(?:[\\-\\._ ]?audios?)?", Type::Unknown, false, nullptr, ""},
      {"codec", 0, "DiVX.SBC", "(?:divx[\\-\\._ ]?)?sbc", Type::Movie, false, nullptr, ""},
      {"codec", 12, "x264", "x[\\-\\._ ]?264", Type::Movie, false, nullptr, ""},
      {"codec", 17, "VP7", "vp[\\-\\._ ]?7", Type::Movie, false, nullptr, ""},
      {"collection", 0, "ABC", "", Type::Unknown, false, nullptr, ""},
      {"collection", 3, "AMZN", "amzn|amazon(?:hd)?", Type::Unknown, false, nullptr, ""},
      {"collection", 62, "NF", "(?-i:NF)|netflix(?:[\\-\\._ ]originals)?", Type::Unknown, false,
       nullptr, ""},
      {"collection", 66, "OREILLY", "o[\\-\\._ ]?reilly(?:[\\-\\._ ]?com)?", Type::Education,
       false, nullptr, ""},
      {"collection", 102, "ZEE5", "", Type::Unknown, false, nullptr, ""},
      {"container", 3, "CBZ", "", Type::Comic, true, nullptr, ""},
      {"container", 16, "WMV", "", Type::Movie, false, nullptr, ""},
      {"cut", 1, "Directors.Cut", "director[\\-\\._ ']?s[\\-\\._ ]cut|(?-i:DC)", Type::Movie,
       false, nullptr, ""},
      {"cut", 8, "Uncut", "uncut|ungek[uü]e?rzt", Type::Movie, false, nullptr, ""},
      {"edition", 2, "Collectors.Edition", "collector[[\\-\\._ ']?s[\\-\\._ ]edition", Type::Movie,
       false, nullptr, ""},
      {"edition", 20, "$1.Anniversary.Edition",
       "(\\d+(?:th|st|nd|rd))[\\-\\._ ]anniversary(?:[\\-\\._ ]edition)?", Type::Movie, false,
       "Anniversary ($1)", ""},
      {"ext", 0, "aac", "(?-i:aac)", Type::Music, false, nullptr, ""},
      {"ext", 42, "strm", "", Type::Game, true, nullptr, ""},
      {"ext", 59, "zip", "", Type::Unknown, false, nullptr, ""},
      {"genre", 3, "Anime", "", Type::Movie, false, nullptr, "(?-i:AN[iI]ME)"},
      {"genre", 8, "Documentary", "do[ck](?:u(?:mentary)?)?", Type::Movie, false, nullptr,
       "(?-i:DO[CK]U?)"},
      {"genre", 31, "Western", "", Type::Movie, false, nullptr, ""},
      {"hdr", 0, "HDR10+", "hdr[\\-\\.]?10\\+|10\\+[\\-\\.]?bit|hdr10plus|hi10p", Type::Movie,
       false, nullptr, ""},
      {"hdr", 6, "DV", "dolby[\\-\\._ ]vision|dovi|dv", Type::Movie, false, nullptr, ""},
      {"language", 1, "BALTIC", "", Type::Unknown, false, nullptr, ""},
      {"language", 57, "$1$2UB$3", "([A-Zi]*)([SD])UB([A-Zi]*)", Type::Unknown, false,
       "$2ubs ($1$3)", ""},
      {"language", 58, "MULTi$2", "(?i:multi)[\\-\\._ ]?(\\d+)", Type::Unknown, false,
       "Multi ($2)", ""},
      {"other", 45, "INTERNAL", "(?-i:[iI]NT)|internal", Type::Unknown, false, nullptr, "int"},
      {"other", 104, "$1X", "((?:19|20)[\\d|x])x", Type::Music, true, "$1X", ""},
      {"other", 105, "Plus.$2.Trainer", "(?:plus[\\-\\._ ])?(\\d\\d?)[\\-\\._ ]?trainer",
       Type::Game, true, "Trainer ($2)", ""},
      {"platform", 30, "PS1", "ps[\\-\\._ ]?[x1]|(?-i:PS)", Type::Game, true, nullptr, ""},
      {"platform", 54, "WinPE", "(based[\\-\\._ ]on[\\-\\._ ])?(?:windows|win)[\\-\\._ ]?pe",
       Type::App, false, nullptr, ""},
      {"platform", 58, "XBOX", "xbox(?:rip)?", Type::Game, true, nullptr, ""},
      {"region", 0, "R0", "", Type::Movie, false, nullptr, ""},
      {"region", 22, "USA", "(?-i:US|USA)", Type::Unknown, false, nullptr, ""},
      {"resolution", 0, "PN.Selector", "p(?:al)?[\\-\\._ ]?n(?:tsc)?[\\-\\._ ]selector",
       Type::Game, true, nullptr, ""},
      {"resolution", 16, "$1p", "([123]\\d{3})p", Type::Unknown, false, "Other ($1p)", ""},
      {"size", 19, "512MS", "", Type::Game, true, nullptr, ""},
      {"size", 20, "$1$2", "(\\d+(?:\\.\\d+)?)[\\-\\._ ]?([kmgt]i?b)", Type::Movie, false, "$1 $2",
       ""},
      {"source", 1, "AUDiOBOOK", "a(?:udio[\\-\\._ ]?)?books?", Type::Audiobook, true, nullptr,
       ""},
      {"source", 66, "MAGAZiNE", "(?-i:MAGAZ[iI]NE)", Type::Magazine, true, nullptr, ""},
      {"source", 122, "$1INCH.ViNYL", "(\\d\\d?)[\\-\\._ ]?inch(?:[\\-\\._ ]?vinyl)?", Type::Music,
       true, "Vinyl ($1 inch)", ""},
      {"group", 0, "CODEX", "", Type::Game, true, nullptr, ""},
      {"group", 7, "I_KnoW", "i[\\-\\._ ]?know", Type::Game, true, nullptr, ""},
      {"group", 68, "VREX", "", Type::Game, true, nullptr, ""},
  };
  const Table t = All();
  for (const auto& c : cases) {
    const Rows& rows = RowsOf(t, c.Kind);
    // Stops before the indexing below would run past the end of the kind's rows.
    ASSERT_LT(c.Index, rows.size()) << c.Kind;
    const Taginfo& row = *rows[c.Index];
    EXPECT_EQ(row.Tag(), c.Tag) << c.Kind << " " << c.Index;
    EXPECT_EQ(row.Regexp(), c.Regexp) << c.Tag;
    EXPECT_EQ(row.Type(), c.Type) << c.Tag;
    EXPECT_EQ(row.Excl(), c.Excl) << c.Tag;
    EXPECT_EQ(row.Other(), c.Other) << c.Tag;
    // Comparing against a null C string is not possible, so rows without an expected title skip
    // the check.
    if (c.Title != nullptr) {
      EXPECT_EQ(row.Title(), c.Title) << c.Tag;
    }
  }
}

TEST(EmbeddedTest, RowsDescribedInWordsFitTheirPlaces) {
  // Web-domain rows of our own: two radio stations (music, exclusive), a games-news site
  // and an e-learning site (education, exclusive), each between the given neighbours.
  const struct {
    std::size_t Index;
    const char* Before;
    const char* After;
    tagsift::Type Type;
    bool Excl;
  } cases[] = {
      {27, "DCU", "DigitalTutors", Type::Music, true},
      {47, "IDT.Radio", "IMAX", Type::Unknown, false},
      {54, "KelbyOne", "LearnNowOnline", Type::Education, true},
      {74, "PSN", "RED", Type::Music, true},
  };
  const Table t = All();
  const Rows& rows = RowsOf(t, "collection");
  for (const auto& c : cases) {
    // The neighbours pin the row's place without spelling out its tag. Indices 27 to 74 lie well
    // inside the 103 "collection" rows counted above, so both neighbours exist.
    EXPECT_EQ(rows[c.Index - 1]->Tag(), c.Before);
    EXPECT_EQ(rows[c.Index + 1]->Tag(), c.After);
    EXPECT_EQ(rows[c.Index]->Type(), c.Type) << rows[c.Index]->Tag();
    EXPECT_EQ(rows[c.Index]->Excl(), c.Excl) << rows[c.Index]->Tag();
    EXPECT_NE(rows[c.Index]->Tag().find('.'), std::string::npos) << "written as a domain";
  }
}

// Specific rows have to stand before general ones of the same kind. "1920x1080" gives the fixed
// row "1080p", while "1234p" has no such row and falls through to the general "([123]\d{3})p",
// whose tag is the unexpanded template "$1p".
TEST(EmbeddedTest, EarlierSpecificRowsWin) {
  const Table t = All();
  const struct {
    const char* Kind;
    const char* Text;
    const char* Tag;
  } cases[] = {
      {"audio", "dts-hd.ma", "DTS-HD.MA"}, {"audio", "DTS-HD", "DTS-HD"}, {"audio", "dts", "DTS"},
      {"audio", "DD+", "DDP"},             {"codec", "x264.HQ", "x264.HQ"}, {"codec", "X264", "x264"},
      {"source", "web-dl", "WEB-DL"},      {"source", "BluRay", "BluRay"},
      {"resolution", "1920x1080", "1080p"}, {"resolution", "1234p", "$1p"},
      {"platform", "PS", "PS1"},           {"language", "VOSTFR", "VOSTFR"},
      {"language", "MULTISUBS", "MULTiSUB"}, {"other", "iNT", "INTERNAL"},
      {"group", "codex", "CODEX"},
  };
  for (const auto& c : cases) {
    // Find returns a pointer to a callable finder, hence the dereference before the call. The row
    // it returns belongs to the table, so t has to outlive the use of row.
    const Taginfo* row = (*Find(RowsOf(t, c.Kind)))(c.Text);
    ASSERT_NE(row, nullptr) << c.Kind << " " << c.Text;
    EXPECT_EQ(row->Tag(), c.Tag) << c.Kind << " " << c.Text;
  }
  EXPECT_EQ((*Find(RowsOf(t, "platform")))("ps"), nullptr);  // (?-i:PS) only upper case
}

// The finder answers in one pass over all rows; it must agree with trying them in order.
TEST(EmbeddedTest, FinderAgreesWithRowByRowMatching) {
  const Table t = All();
  // Fixed edge cases first: empty and blank text, bytes that are not valid UTF-8, and texts aimed
  // at rows with digit groups. The loop below adds four more texts per row: tag, title,
  // lower-cased tag, and tag with dots turned into blanks.
  std::vector<std::string> texts = {"", " ", "\xff", "DTS\xff", "x264", "X.264", "19xx", "2019x",
                                    "700MB", "1.4GiB", "25th.Anniversary", "S01", "[REQ]"};
  for (const auto& [kind, rows] : t) {
    for (const Row& row : rows) {
      texts.push_back(row->Tag());
      texts.push_back(row->Title());
      std::string lower = row->Tag();
      // The cast to unsigned char is needed because std::tolower is undefined for negative values
      // other than EOF, and a plain char may be negative for non-ASCII bytes.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      texts.push_back(lower);
      std::string spaced = row->Tag();
      for (char& c : spaced) {
        if (c == '.') c = ' ';
      }
      texts.push_back(spaced);
    }
  }
  // Each text is tried against each kind, not just the one it came from, so texts that should find
  // nothing are covered too.
  for (const auto& [kind, rows] : t) {
    const FinderPtr f = Find(rows);
    for (const std::string& text : texts) {
      // The reference answer is the first row in table order that matches, or null when none does.
      const Taginfo* want = nullptr;
      for (const Row& row : rows) {
        if (row->Match(text)) {
          want = row.get();
          break;
        }
      }
      // Compares row addresses, so a different row with an equal tag still counts as a mismatch.
      // The assertion ends the test at the first difference instead of repeating it for thousands
      // of texts.
      ASSERT_EQ((*f)(text), want) << kind << " " << text;
    }
  }
  // A finder over no rows can still be called and finds nothing.
  EXPECT_EQ((*Find({}))("x"), nullptr);
}

TEST(EmbeddedTest, RowsCompileOnceUnderConcurrentLookups) {
  // Rows of the shared table compile on first use; many threads may get there at once.
  const Table t = All();
  std::vector<std::thread> threads;
  // One slot per thread, sized before any thread starts. Each thread writes only its own element
  // and the vector never grows meanwhile, so the counters need no lock.
  std::vector<int> found(4, 0);
  for (int k = 0; k < 4; ++k) {
    // k is captured by value because the loop changes it while earlier threads may still be
    // running. The table and the counters are captured by reference and stay alive until the joins
    // below.
    threads.emplace_back([&t, &found, k] {
      for (const auto& [kind, rows] : t) {
        // Each thread calls Find itself while the row objects are shared through t, so first use
        // of the same row can happen in several threads at once.
        const FinderPtr f = Find(rows);
        for (const Row& row : rows) {
          if ((*f)(row->Tag()) != nullptr) ++found[k];
        }
      }
    });
  }
  // All threads must finish before found is read; the joins also make their writes visible here.
  for (std::thread& th : threads) th.join();
  // The bound is below the 807 rows because a template tag such as "$1p" need not match its own
  // expression.
  EXPECT_GT(found[0], 700);
  // Equal counts in all four slots show that no thread missed rows that another one found.
  EXPECT_EQ(found, std::vector<int>(4, found[0]));
}

}  // namespace
}  // namespace tagsift::taginfo
