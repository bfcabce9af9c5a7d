/*
 * Tests for turning CSV text into tag rows and for finding the row that a text belongs to.
 * CSVReader splits text into records, LoadBytes and Load check a whole file and group its rows by
 * kind into a Table, and Find turns one kind's rows into a callable that returns a matching row or
 * nullptr. New builds a single row without the CSV step, so field rules and matching are tested on
 * it directly. RegisterType changes what later New calls accept, so the order of calls matters in
 * its test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tagsift/taginfo/csv.hpp"
#include "tagsift/taginfo/taginfo.hpp"

namespace tagsift::taginfo {
namespace {

// The loader compares names, their order and their letter case, so an edit here fails the tests
// that expect a table: "type,Tag,..." is refused below.
constexpr const char* kHeader = "Type,Tag,Title,Regexp,Other,ReleaseType,TypeExclusive\n";

std::string WithHeader(const std::string& rows) { return kHeader + rows; }

TEST(LoadTest, Errors) {
  const struct {
    std::string Csv;
    std::string Error;
  } cases[] = {
      {"", "empty csv"},
      {"\n\r\n\n", "empty csv"},
      {"Tag,Type,Title,Regexp,Other,ReleaseType,TypeExclusive\n",
       "must have csv headers Type, Tag, Title, Regexp, Other, ReleaseType, TypeExclusive"},
      {"type,Tag,Title,Regexp,Other,ReleaseType,TypeExclusive\n",
       "must have csv headers Type, Tag, Title, Regexp, Other, ReleaseType, TypeExclusive"},
      {"Type,Tag,Title,Regexp,Other,ReleaseType,TypeExclusive,Extra\n",
       "must have 7 columns, got [\"Type\" \"Tag\" \"Title\" \"Regexp\" \"Other\" \"ReleaseType\" "
       "\"TypeExclusive\" \"Extra\"]"},
      {"a,b\n", "must have 7 columns, got [\"a\" \"b\"]"},
      {WithHeader("audio,DTS,,,,movie\n"), "record on line 2: wrong number of fields"},
      {WithHeader("audio,AAC,,,,,\n\naudio,DTS,,,,movie,,\n"),
       "record on line 4: wrong number of fields"},
      {WithHeader("audio,DTS,,,,movie,\ncodec,x264,,,,movie,\naudio,DTS,,,,,\n"),
       "line 3: type \"audio\" with tag \"DTS\" previously defined on line 1"},
      {WithHeader("audio,DTS,,,,Movie,\n"), "line 1: invalid type \"Movie\""},
      {WithHeader("codec,x264,,,,,\ncodec,,,,,,\n"), "line 2: must define tag"},
      {WithHeader("codec,bad,,(x,,,\n"), "line 1: tag \"bad\" has invalid regexp \"(x\""},
      {WithHeader("codec,x\"264,,,,,\n"), "parse error on line 2, column 8: bare \" in non-quoted-field"},
      {WithHeader("codec,\"x264\"y,,,,,\n"),
       "parse error on line 2, column 12: extraneous or missing \" in quoted-field"},
      {WithHeader("codec,\"x264,,,,,\n"),
       "parse error on line 2, column 18: extraneous or missing \" in quoted-field"},
      {WithHeader("codec,\"x264\nmore\"y,,,,,\n"),
       "record on line 2; parse error on line 3, column 5: extraneous or missing \" in "
       "quoted-field"},
  };
  for (const auto& c : cases) {
    Expected<Table> t = LoadBytes(c.Csv);
    // ASSERT leaves the test if the text loads after all, because the next line reads an error
    // that exists only when there is no value.
    ASSERT_FALSE(t.has_value()) << c.Csv;
    EXPECT_EQ(t.error(), c.Error) << c.Csv;
  }
}

TEST(LoadTest, HeaderOnlyGivesEmptyTable) {
  // A header without rows is a valid file, while input made only of line breaks gives "empty csv".
  Expected<Table> t = LoadBytes(kHeader);
  ASSERT_TRUE(t.has_value()) << t.error();
  EXPECT_TRUE(t->empty());
}

// DTS stands under both audio and codec here and loads without error: a tag has to be unique
// within its kind, not in the whole file.
TEST(LoadTest, RowsKeepFileOrderPerKind) {
  std::istringstream in(WithHeader(
      "audio,DTS-HD.MA,,\"dts[\\-\\._ ]?hd[\\-\\._ ]?ma\",,movie,\n"
      "codec,x264,,,,movie,\n"
      "audio,DTS,Digital Theater,,,movie,1\n"
      "codec,DTS,,,,,\n"));
  Expected<Table> t = Load(in);
  ASSERT_TRUE(t.has_value()) << t.error();
  // Two kinds from four rows: the table has one entry per distinct first column, and the codec row
  // between the audio rows does not disturb their order.
  ASSERT_EQ(t->size(), 2u);
  const Rows& audio = t->at("audio");
  ASSERT_EQ(audio.size(), 2u);
  EXPECT_EQ(audio[0]->Tag(), "DTS-HD.MA");
  EXPECT_EQ(audio[0]->Title(), "DTS-HD.MA");  // empty title takes the tag
  EXPECT_EQ(audio[0]->Regexp(), "dts[\\-\\._ ]?hd[\\-\\._ ]?ma");
  EXPECT_EQ(audio[0]->Type(), Type::Movie);
  EXPECT_FALSE(audio[0]->Excl());
  EXPECT_EQ(audio[1]->Tag(), "DTS");
  EXPECT_EQ(audio[1]->Title(), "Digital Theater");
  EXPECT_TRUE(audio[1]->Excl());
  EXPECT_EQ(t->at("codec")[1]->Tag(), "DTS");
}

// The six fields are the CSV columns after Type, in the same order: tag, title, regexp, other,
// release type and the exclusive flag.
TEST(NewTest, FieldsAndErrors) {
  EXPECT_EQ(New({"a", "b", "c"}).error(), "tag info must have 6 fields");
  EXPECT_EQ(New({"", "", "", "", "", ""}).error(), "must define tag");
  EXPECT_EQ(New({"x", "", "", "", "films", ""}).error(), "invalid type \"films\"");
  EXPECT_EQ(New({"x", "", "a)", "", "", ""}).error(), "tag \"x\" has invalid regexp \"a)\"");

  // Only the exact text "1" sets the flag. Other values such as "true", "11" or " 1" raise no
  // error and read as false.
  const struct {
    const char* Excl;
    bool Want;
  } excl[] = {{"1", true}, {"", false}, {"0", false}, {"true", false}, {"11", false}, {" 1", false}};
  for (const auto& c : excl) {
    Expected<Taginfo> info = New({"x", "", "", "", "game", c.Excl});
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Excl(), c.Want) << c.Excl;
    EXPECT_EQ(info->Type(), Type::Game);
  }
}

// A pattern must cover the whole text, and letter case is ignored unless the pattern turns that
// off with (?-i:...). So dd[p\+] takes "DDP" and "dd+", but the A left over in "DDPA" makes it
// fail.
TEST(TaginfoTest, WholeTextMatching) {
  const struct {
    const char* Tag;
    const char* Regexp;
    const char* Text;
    bool Want;
  } cases[] = {
      {"x264", "", "x264", true},
      {"x264", "", "X264", true},
      {"x264", "", "x.264", false},
      {"x264", "", "x2640", false},
      {"DDP", "dd[p\\+]", "DDP", true},
      {"DDP", "dd[p\\+]", "dd+", true},
      {"DDP", "dd[p\\+]", "DDPA", false},
      {"ES", "(?-i:ES)", "ES", true},
      {"ES", "(?-i:ES)", "es", false},
      {"ES", "(?-i:ES)", "Es", false},
      {"a.b", "", "a.b", true},
      {"a.b", "", "axb", false},  // the tag is taken literally
      {"DUAL", "dual|2audio", "2AUDIO", true},
  };
  for (const auto& c : cases) {
    Expected<Taginfo> info = New({c.Tag, "", c.Regexp, "", "", ""});
    ASSERT_TRUE(info.has_value()) << info.error();
    EXPECT_EQ(info->Match(c.Text), c.Want) << c.Tag << " " << c.Regexp << " " << c.Text;
  }
  // An empty regexp is replaced by the tag between \Q and \E, which keeps its dot from matching
  // other characters. A given regexp comes back as written.
  EXPECT_EQ(New({"a.b", "", "", "", "", ""})->RE(), "\\Qa.b\\E");
  EXPECT_EQ(New({"a.b", "", "a[.]b", "", "", ""})->RE(), "a[.]b");
}

// "DTS_HD" fails the first row, which also needs "ma", and matches the second, whose optional
// separator may be an underscore. "other" falls through to the .* row, which has to stay last:
// placed first, it would answer for every text here.
TEST(FindTest, FirstMatchingRowInOrder) {
  Expected<Table> t = LoadBytes(WithHeader(
      "audio,DTS-HD.MA,,\"dts[\\-\\._ ]?hd[\\-\\._ ]?ma\",,movie,\n"
      "audio,DTS-HD,,\"dts[\\-\\._ ]?hd\",,movie,\n"
      "audio,DTS,,,,movie,\n"
      "audio,ANY,,.*,,,\n"));
  ASSERT_TRUE(t.has_value()) << t.error();
  FinderPtr f = Find(t->at("audio"));
  const struct {
    const char* Text;
    const char* Tag;  // nullptr: no row
  } cases[] = {
      {"dts-hd.ma", "DTS-HD.MA"}, {"DTS_HD", "DTS-HD"}, {"dts", "DTS"}, {"other", "ANY"},
  };
  for (const auto& c : cases) {
    const Taginfo* row = (*f)(c.Text);
    ASSERT_NE(row, nullptr) << c.Text;
    EXPECT_EQ(row->Tag(), c.Tag) << c.Text;
  }
  // With the DTS row alone there is no catch-all, and "dts" covers only part of "dts-hd", so the
  // answer is nullptr.
  FinderPtr none = Find({t->at("audio")[2]});
  EXPECT_EQ((*none)("dts-hd"), nullptr);
}

// Answers are remembered per finder: a finder made after another one is gone (perhaps at the
// same address) must not see its answers, and answers stay right while the memory of them
// fills up and is emptied.
TEST(FindTest, RepeatedLookupsKeepEachFindersOwnAnswers) {
  // "H264" matches a row in both kinds, but with different tags, so an answer leaking from one
  // finder to the other shows up as a wrong tag or an unexpected row.
  Expected<Table> t = LoadBytes(WithHeader(
      "codec,x264,,\"[xh]\\.?264\",,movie,\n"
      "codec,HEVC,,\"hevc|[xh]\\.?265\",,movie,\n"
      "group,H264,,,,,\n"));
  ASSERT_TRUE(t.has_value()) << t.error();
  const struct {
    const char* Text;
    const char* Codec;  // nullptr: no row
    const char* Group;
  } cases[] = {
      {"h.264", "x264", nullptr}, {"H264", "x264", "H264"}, {"x265", "HEVC", nullptr},
      {"DTS", nullptr, nullptr},
  };
  // An ASSERT in here leaves only the lambda, so the calling test goes on. The round is just a
  // label for failure messages.
  auto check = [&cases](const FinderPtr& f, bool codec, int round) {
    for (const auto& c : cases) {
      const char* want = codec ? c.Codec : c.Group;
      const Taginfo* row = (*f)(c.Text);
      if (want == nullptr) {
        EXPECT_EQ(row, nullptr) << c.Text << " round " << round;
      } else {
        ASSERT_NE(row, nullptr) << c.Text << " round " << round;
        EXPECT_EQ(row->Tag(), want) << c.Text << " round " << round;
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    // The finder is a temporary that is destroyed at the end of the statement, so the group finder
    // on the next line is made after it is gone.
    check(Find(t->at("codec")), true, round);
    check(Find(t->at("group")), false, round);
  }
  FinderPtr codec = Find(t->at("codec"));
  check(codec, true, 0);
  // These are 20000 different texts without a row, so the misses pile up in one living finder. The
  // known answers are checked again at k = 0, 5000, 10000 and 15000, and once more after the loop.
  for (int k = 0; k < 20000; ++k) {
    EXPECT_EQ((*codec)("word" + std::to_string(k)), nullptr);
    if (k % 5000 == 0) check(codec, true, k);
  }
  check(codec, true, 1);
}

TEST(RegisterTypeTest, AddsNames) {
  // This has to run before RegisterType, since afterwards "film" is a valid name. NewTest uses
  // "films" as its invalid name, which this registration does not add.
  EXPECT_EQ(New({"x", "", "", "", "film", ""}).error(), "invalid type \"film\"");
  RegisterType("film", Type::Movie);
  Expected<Taginfo> info = New({"x", "", "", "", "film", ""});
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->Type(), Type::Movie);
}

TEST(AllTest, MergesExtraTablesAfterEmbeddedRows) {
  Expected<Table> extra = LoadBytes(WithHeader("audio,MYAUDIO,,,,music,1\nnewkind,Thing,,,,,\n"));
  ASSERT_TRUE(extra.has_value());
  const Table base = All();
  // The same table is passed twice on purpose: repeated tags are refused within one CSV file but
  // kept when tables are merged, so audio grows by 2 and newkind holds 2 rows.
  const Table all = All({*extra, *extra});
  ASSERT_EQ(all.at("audio").size(), base.at("audio").size() + 2);
  EXPECT_EQ(all.at("audio").back()->Tag(), "MYAUDIO");
  EXPECT_EQ(all.at("audio").front()->Tag(), base.at("audio").front()->Tag());
  EXPECT_EQ(all.at("newkind").size(), 2u);
  EXPECT_EQ(All().at("audio").size(), base.at("audio").size());  // the embedded table is untouched
}

// Blank lines are skipped, spaces are kept, and the last record needs no line break. A carriage
// return is dropped before a line feed, even inside quotes, and at the end of the input, but stays
// as data elsewhere, as in "a\rb".
TEST(CSVReaderTest, Records) {
  const struct {
    std::string Csv;
    std::vector<std::vector<std::string>> Records;
  } cases[] = {
      {"a,b\r\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\n\n\r\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"\"a,b\",\"say \"\"hi\"\"\"\n", {{"a,b", "say \"hi\""}}},
      {"\"two\r\nlines\",x\n", {{"two\nlines", "x"}}},
      {"  a , b\n", {{"  a ", " b"}}},
      {"a,\n", {{"a", ""}}},
      {"a,b\r", {{"a", "b"}}},
      {"a\rb,c\n", {{"a\rb", "c"}}},
  };
  for (const auto& c : cases) {
    CSVReader r(c.Csv);
    // The same vector serves every Read, so a record must replace the previous fields; leftovers
    // would fail the comparison.
    std::vector<std::string> rec;
    std::string err;
    for (const auto& want : c.Records) {
      ASSERT_EQ(r.Read(&rec, &err), CSVReader::Status::Record) << c.Csv << err;
      EXPECT_EQ(rec, want) << c.Csv;
    }
    // Checks that nothing follows the expected records, such as an empty record for a final line
    // break.
    EXPECT_EQ(r.Read(&rec, &err), CSVReader::Status::End) << c.Csv;
  }
}

}  // namespace
}  // namespace tagsift::taginfo
