/*
 * Checks single tags: how each kind normalizes, what re-typing keeps, the typed accessors, table
 * lookups through a finder, the format verbs and pattern matching. Tags are built with NewTag from
 * a list of values, the covered text first and the captured parts after it. FinderOf supplies the
 * lookup for kinds whose normal form depends on the table, and a null finder shows the result
 * without one.
 */
#include <gtest/gtest.h>

#include "tagsift/tag.hpp"

namespace tagsift {
namespace {

using V = std::vector<std::string>;

// The table is loaded on the first call and reused, but Find is called each time. A test that
// compares finder pointers therefore keeps the one it got.
taginfo::FinderPtr FinderOf(const std::string& kind) {
  static const taginfo::Table kTable = taginfo::All();
  return taginfo::Find(taginfo::RowsOf(kTable, kind));
}

// Dates need a month before a day counts, so {"2019", "", "14"} gives just "2019". A year that is
// not a number becomes 0, and month and day are padded to two digits: "0-01-02". Series use the
// first episode only, and a missing season reads as S00. A kind outside the enum normalizes to an
// empty string.
TEST(TagTest, NormalizePerKind) {
  const struct {
    TagType Typ;
    // With a finder the text takes the table's spelling, so "h264" becomes "H.264". Without one,
    // or when no row matches, it stays as written, as "bluray" and "Made Up" do. Templates are
    // filled from the captured values, which is how "25th" ends up in "25th.Anniversary.Edition".
    const char* Kind;  // finder over these rows; nullptr: none
    tagsift::V V;
    const char* Want;
  } cases[] = {
      {TagType::Whitespace, nullptr, {"  ", " "}, " "},
      {TagType::Delim, nullptr, {"-._", "-._"}, "-._"},
      {TagType::Text, nullptr, {"Some", "Some"}, "Some"},
      {TagType::Version, nullptr, {"V1.2", "v1.2"}, "v1.2"},
      {TagType::Group, nullptr, {"-GRP", "GRP"}, "GRP"},
      {TagType::Date, nullptr, {"2019.03", "2019", "03", ""}, "2019"},
      {TagType::Date, nullptr, {"2019.03.14", "2019", "03", "14"}, "2019-03-14"},
      {TagType::Date, nullptr, {"x", "2019", "", "14"}, "2019"},
      {TagType::Date, nullptr, {"x", "20a9", "1", "2"}, "0-01-02"},
      {TagType::Series, nullptr, {"S01", "1", ""}, "S01"},
      {TagType::Series, nullptr, {"E05", "", "5"}, "S00E05"},
      {TagType::Series, nullptr, {"S01E02", "01", "02", "03"}, "S01E02"},
      {TagType::Meta, nullptr, {"[ABCD1234]", "sum", "ABCD1234"}, "[ABCD1234]"},
      {TagType::Meta, nullptr, {"[[lang: en]]", "lang", "en"}, "[[lang:en]]"},
      {TagType::Meta, nullptr, {"[REQ]", "req", "REQUEST"}, "[REQ]"},
      {TagType::Meta, nullptr, {"{{pw}}", "pass", "pw"}, "{{pw}}"},
      {TagType::Meta, nullptr, {"[site]", "site", "site"}, "[site]"},
      {TagType::Ext, nullptr, {".MKV", "MKV"}, "mkv"},
      {TagType::Disc, nullptr, {"2.Discs", "S", "2"}, "2DiSCS"},
      {TagType::Disc, nullptr, {"2x", "X", "2"}, "2x"},
      {TagType::Disc, nullptr, {"2", "CD", "02"}, "CD2"},
      {TagType::Disc, nullptr, {"2", "DVD", "2"}, "DVD2"},
      {TagType::Disc, nullptr, {"Disc.1", "D", "1"}, "D01"},
      {TagType::Disc, nullptr, {"1", "DVDA", "1"}, "D01"},
      {TagType::Channels, "channels", {"5.1", "5.1"}, "5.1"},
      {TagType::Channels, nullptr, {"71", "71"}, "7.1"},
      {TagType::Channels, "channels", {"2.0.Audio", "2.0.Audio"}, "2.0"},
      {TagType::Size, "size", {"1.4GIB", "1.4GIB", "1.4", "GIB"}, "1.4GiB"},
      {TagType::Size, "size", {"4.7gb", "4.7gb", "4.7", "gb"}, "4.7GB"},
      {TagType::Other, "other", {"19xx", "19xx", "19x", ""}, "19XX"},
      {TagType::Other, "other", {"ws", "ws", "", ""}, "WS"},
      {TagType::Other, nullptr, {"20xx", "20xx"}, "20XX"},
      {TagType::Source, "source", {"Blu-Ray", "Blu-Ray"}, "BluRay"},
      {TagType::Source, "source", {"Made Up", "Made Up"}, "Made Up"},
      {TagType::Source, nullptr, {"bluray", "bluray"}, "bluray"},
      {TagType::Resolution, "resolution", {"1234p", "1234p", "1234"}, "1234p"},
      {TagType::Edition, "edition",
       {"25th.Anniversary", "25th.Anniversary", "25th"}, "25th.Anniversary.Edition"},
      {TagType::Audio, "audio", {"dd+", "dd+"}, "DDP"},
      {TagType::Codec, "codec", {"h264", "h264"}, "H.264"},
      {TagType::Language, "language", {"VOSTFR", "VOSTFR"}, "VOSTFR"},
      {static_cast<TagType>(40), nullptr, {"x", "y"}, ""},
  };
  for (const auto& c : cases) {
    const Tag t = NewTag(c.Typ, c.Kind ? FinderOf(c.Kind) : nullptr, c.V);
    EXPECT_EQ(t.Normalize(), c.Want) << String(c.Typ) << " " << c.V[0];
    // 's' and 'r' both print the normalized text; they differ only in how Match uses them.
    EXPECT_EQ(t.Format('s'), c.Want);
    EXPECT_EQ(t.Format('r'), c.Want);
  }
}

// As changes the kind and finder but keeps the values, and remembers the previous kind and finder.
// That is why Revert can bring back "2019-03-14" from a tag that printed "2019.03.14" as text.
TEST(TagTest, RetypeAndRevert) {
  const taginfo::FinderPtr f = FinderOf("source");
  const Tag date = NewTag(TagType::Date, f, {"2019.03.14", "2019", "03", "14"});
  const Tag text = date.As(TagType::Text, nullptr);
  EXPECT_EQ(text.TagType(), TagType::Text);
  EXPECT_EQ(text.Prev(), TagType::Date);
  EXPECT_EQ(text.Finder(), nullptr);
  EXPECT_TRUE(text.Was({TagType::Date}));
  EXPECT_FALSE(text.Was({}));
  EXPECT_EQ(text.Format('s'), "2019.03.14");  // re-typed dates read as their covered text
  EXPECT_EQ(text.Values(), date.Values());

  const Tag back = text.Revert();
  EXPECT_EQ(back.TagType(), TagType::Date);
  EXPECT_EQ(back.Finder(), f);
  // After Revert no history is left, and Prev reads as Whitespace.
  EXPECT_EQ(back.Prev(), TagType::Whitespace);
  EXPECT_FALSE(back.Was({TagType::Date}));
  EXPECT_EQ(back.Normalize(), "2019-03-14");

  // One level of history only.
  const Tag twice = text.As(TagType::Other, nullptr);
  // A second As overwrites the remembered kind, so the Date from the first one is gone.
  EXPECT_EQ(twice.Prev(), TagType::Text);
  EXPECT_TRUE(twice.Is({TagType::Cut, TagType::Other}));
  EXPECT_FALSE(twice.Is({}));
}

// A re-typed tag reads as its covered text, not as its normalized form. TextReplace takes a limit:
// a negative one replaces all, 0 none, and one above the number of hits simply replaces all of
// them.
TEST(TagTest, TextForms) {
  const Tag series = NewTag(TagType::Series, nullptr, {"S01E02", "01", "02"}).As(TagType::Text, nullptr);
  EXPECT_EQ(series.Text(), "S01E02");
  const Tag ch = NewTag(TagType::Channels, nullptr, {"5.1", "5.1"}).As(TagType::Text, nullptr);
  EXPECT_EQ(ch.Text(), "5.1");
  EXPECT_EQ(ch.TextReplace(".", " ", -1), "5.1");  // channels keep their dot
  const Tag plain = NewTag(TagType::Text, nullptr, {"A.B.C", "A.B.C"});
  const struct {
    int N;
    const char* Want;
  } replace[] = {{-1, "A B C"}, {0, "A.B.C"}, {1, "A B.C"}, {5, "A B C"}};
  for (const auto& c : replace) EXPECT_EQ(plain.TextReplace(".", " ", c.N), c.Want) << c.N;
}

// Values that are not numbers read as 0, so the day "x1" gives 0. Episodes goes further and drops
// zeros, so "01", "02", "00", "x" leaves 1 and 2. Ext lower-cases letters beyond ASCII too.
TEST(TagTest, Accessors) {
  const Tag date = NewTag(TagType::Date, nullptr, {"x", "2019", "03", "x1"});
  EXPECT_EQ(date.Date(), std::make_tuple(std::int64_t{2019}, std::int64_t{3}, std::int64_t{0}));
  const Tag series = NewTag(TagType::Series, nullptr, {"S01E01E02E00", "01", "01", "02", "00", "x"});
  EXPECT_EQ(series.Series(), std::make_pair(std::int64_t{1}, std::int64_t{1}));
  EXPECT_EQ(series.Episodes(), (std::vector<std::int64_t>{1, 2}));
  const Tag meta = NewTag(TagType::Meta, nullptr, {"[x]", "site", "x"});
  EXPECT_EQ(meta.Meta(), std::make_pair(std::string("site"), std::string("x")));
  EXPECT_EQ(NewTag(TagType::Ext, nullptr, {".ÄVI", "ÄVI"}).Ext(), "ävi");
  EXPECT_EQ(NewTag(TagType::Group, nullptr, {"-GRP", "GRP"}).Group(), "GRP");

  // A single episode is a bare number: a Series tag with no season whose covered text equals its
  // episode value and is not zero. "E07" fails because of its letter, "00" because of its value.
  const struct {
    tagsift::V V;
    TagType Typ;
    bool Want;
  } single[] = {
      {{"07", "", "07"}, TagType::Series, true},
      {{"S01E07", "01", "07"}, TagType::Series, false},
      {{"E07", "", "07"}, TagType::Series, false},
      {{"00", "", "00"}, TagType::Series, false},
      {{"07", "", "07"}, TagType::Text, false},
  };
  for (const auto& c : single) {
    EXPECT_EQ(NewTag(c.Typ, nullptr, c.V).SingleEp(), c.Want) << c.V[0];
  }
}

// The finder matches the written text to a table row regardless of case, and title, release type
// and exclusiveness come from that row. A title can be a template: the captures "700" and "MB"
// give "700 MB".
TEST(TagTest, InfoFromTheFinder) {
  const Tag dts = NewTag(TagType::Audio, FinderOf("audio"), {"dts-hd.ma", "dts-hd.ma"});
  ASSERT_NE(dts.Info(), nullptr);
  EXPECT_EQ(dts.Info()->Tag(), "DTS-HD.MA");
  EXPECT_EQ(dts.InfoType(), Type::Movie);
  EXPECT_FALSE(dts.InfoExcl());

  const Tag size = NewTag(TagType::Size, FinderOf("size"), {"700MB", "700MB", "700", "MB"});
  EXPECT_EQ(size.InfoTitle(), "700 MB");
  EXPECT_EQ(size.InfoType(), Type::Movie);

  const Tag vbr = NewTag(TagType::Audio, FinderOf("audio"), {"VBR", "VBR"});
  EXPECT_TRUE(vbr.InfoExcl());
  EXPECT_EQ(vbr.InfoType(), Type::Music);

  // With no matching row Info is null, and the derived accessors fall back to Unknown, false and
  // an empty title, so callers may use them without checking Info first.
  const Tag none = NewTag(TagType::Audio, FinderOf("audio"), {"nothing", "nothing"});
  EXPECT_EQ(none.Info(), nullptr);
  EXPECT_EQ(none.InfoType(), Type::Unknown);
  EXPECT_FALSE(none.InfoExcl());
  EXPECT_EQ(none.InfoTitle(), "");
  EXPECT_EQ(NewTag(TagType::Text, nullptr, {"a", "a"}).Info(), nullptr);
}

// 'q' lists all values with the covered text first, while 'v' names the kind and leaves the
// covered text out. An unknown verb gives an empty string. In fmt, a plain {} means 'v'.
TEST(TagTest, FormatVerbs) {
  const Tag t = NewTag(TagType::Date, nullptr, {"2019.03.14", "2019", "03", "14"});
  const struct {
    char Verb;
    const char* Want;
  } cases[] = {
      {'o', "2019.03.14"},
      {'s', "2019-03-14"},
      {'r', "2019-03-14"},
      {'e', "<Date:2019-03-14>"},
      {'q', "[\"2019.03.14\" \"2019\" \"03\" \"14\"]"},
      {'v', "Date:[\"2019\" \"03\" \"14\"]"},
      {'x', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Format(c.Verb), c.Want) << c.Verb;
  EXPECT_EQ(fmt::format("{:o}|{:e}|{}", t, t, t), "2019.03.14|<Date:2019-03-14>|Date:[\"2019\" \"03\" \"14\"]");

  // Quotes, backslashes, newlines and bad bytes are escaped so the output stays on one line.
  // Printable letters such as é stay as they are, while a no-break space and control characters
  // are escaped.
  const Tag odd = NewTag(TagType::Text, nullptr, {"a\"b\\\n\xff", "a\"b\\\n\xff"});
  EXPECT_EQ(odd.Format('e'), "<Text:a\\\"b\\\\\\n\\xff>");
  EXPECT_EQ(odd.Format('q'), "[\"a\\\"b\\\\\\n\\xff\" \"a\\\"b\\\\\\n\\xff\"]");
  EXPECT_EQ(NewTag(TagType::Text, nullptr, {"é\u00a0\x01", "é\u00a0\x01"}).Format('e'),
            "<Text:é\\u00a0\\x01>");
}

// An empty list of kinds accepts any kind, and an empty pattern then matches on kind alone. 's'
// also accepts other spellings that the finder maps to the same tag, such as "bd" for BluRay. 'o'
// wants the exact covered text, and 'r' searches the normalized text with a regular expression.
TEST(TagTest, Match) {
  const Tag src = NewTag(TagType::Source, FinderOf("source"), {"Blu-Ray", "Blu-Ray"});
  const struct {
    const char* Pattern;
    char Verb;
    std::initializer_list<TagType> Kinds;
    bool Want;
  } cases[] = {
      {"", 's', {}, true},
      {"", 's', {TagType::Codec}, false},
      {"BluRay", 's', {}, true},
      {"bd", 's', {}, true},  // the finder reads the pattern as its row's tag
      {"blu.ray", 's', {TagType::Source}, true},
      {"Blu-Ray", 'o', {}, true},
      {"BluRay", 'o', {}, false},
      {"^Blu", 'r', {}, true},
      {"Ray$", 'r', {TagType::Codec, TagType::Source}, true},
      {"^Ray", 'r', {}, false},
      {"<Source:BluRay>", 'e', {}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(src.Match(c.Pattern, c.Verb, c.Kinds), c.Want) << c.Pattern;
}

// These are mistakes in calling code, not bad input, so they end the process. Disc needs a third
// value at index 2, which a two-value tag lacks, and 'r' compiles its pattern, so an unclosed "("
// is fatal.
TEST(TagDeathTest, ProgrammingErrors) {
  EXPECT_DEATH(NewTag(TagType::Text, nullptr, {"only one"}), "must provide at least 2 values to NewTag");
  EXPECT_DEATH(NewTag(TagType::Disc, nullptr, {"D1", "D"}).Disc(), "has no value 2");
  EXPECT_DEATH(NewTag(TagType::Text, nullptr, {"a", "a"}).Match("(", 'r'), "invalid pattern");
}

}  // namespace
}  // namespace tagsift
