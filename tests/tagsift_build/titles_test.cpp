/*
 * Checks how titles are put together from tags, from single delimiters up to whole release names.
 * The lower layers run on hand-made tag lists: one delimiter's contribution, one title from a
 * stretch of tags, the title fields for a release type, and the handling of the last leftover
 * word. The title rules return the tag position where they stopped, and the leftover step takes
 * such a position as its starting point, so the tests pin positions as well as texts. The last
 * tests send full names through the parser, where both steps depend on what the rest of the build
 * has already set. A single set of patterns is shared by the tests that call the builder directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handtags.hpp"
#include "tagsift/builder/title.hpp"
#include "tagsift/parse.hpp"

namespace tagsift::builder {
namespace {

using testing::Hand;
using testing::Tags;
using enum TagType;

const Patterns& ThePatterns() {
  // Constructed on the first call and kept for the rest of the run; callers get a const reference,
  // so no test can alter what the next one sees.
  static const Patterns kP;
  return kP;
}

// Reduces tags to their texts, so that leftover lists can be compared with plain strings and a
// failure prints readable words.
std::vector<std::string> Texts(const std::vector<Tag>& tags) {
  std::vector<std::string> out;
  for (const Tag& t : tags) out.push_back(t.Text());
  return out;
}

// The result depends on the delimiter's own text, on its direct neighbours and on the tag two
// places before it. In "X-A.B" the dot at 3 stands between two capitals, but the hyphen at 1 turns
// it into a space, while the underscore in "X_A.B" lets the dot stay.
TEST(DelimTest, WhatADelimiterContributes) {
  const struct {
    const char* Written;  // the stretch
    std::size_t I;        // the delimiter's position in it
    const char* Want;
  } cases[] = {
      {"A.B", 1, "."},       // single capitals keep their dot
      {"1.2", 1, "."},       // so do single digits
      {"\u00C9.Z", 1, "."},  // any upper-case letter
      {"Ab.B", 1, " "},      // a word is separated by a space
      {"A.bc", 1, " "},
      {"1.B", 1, " "},  // a digit and a capital do not pair
      {"10.2", 1, " "},
      {"A.", 1, " "},             // the last tag of the stretch
      {"A.{Date:2019}", 1, "."},  // a tag of another kind counts as empty text
      {"X-A.B", 3, " "},          // a hyphen two tags back starts another part
      {"X~1.2", 3, " "},
      {"X_A.B", 3, "."},
      {"-A.B", 2, "."},  // only from the fourth tag on is the far one looked at
      {"A-B", 1, "-"},
      {"A_-_B", 1, " - "},
      {"A.-.B", 1, " - "},
      {"A_B", 1, " "},
      {"A+B", 1, "+"},
      {"A~B", 1, "~"},
      {"A,_B", 1, ", "},
      {"A._B", 1, " "},  // dots become spaces unless the dot stands alone
      {"A. B", 1, ". "},
      {"A..B", 1, ". "},
      {"A...B", 1, "..."},
      {"A....B", 1, " "},
  };
  for (const auto& c : cases) {
    // Words and delimiter runs alternate in the list, so in "A.B" the delimiter is tag 1 and in
    // "X-A.B" the second one is tag 3. The index is used unchecked, so a new row must name an
    // existing tag.
    const std::vector<Tag> tags = Tags(c.Written);
    const std::string text = tags[c.I].Text();
    // The text is passed apart from the list, which supplies the neighbours; the checks below use
    // this to give a text that differs from the tag at that position.
    EXPECT_EQ(DelimInTitle(text, tags, c.I, {Text}), c.Want) << c.Written;
  }
  // Not a delimiter tag in the name but an empty text given: one space.
  const std::vector<Tag> two = Tags("A.B");
  EXPECT_EQ(DelimInTitle("", two, 1, {Text}), " ");
  // Characters that are no word delimiters contribute nothing.
  EXPECT_EQ(DelimInTitle("'", two, 1, {Text}), "");
  // Neighbours of other kinds than the title's count as empty: "." between them.
  EXPECT_EQ(DelimInTitle(".", Tags("Ab.Cd"), 1, {Date}), ".");
}

// Covers which tags a title may take, where it ends and how its text is cleaned. The kinds decide
// the first point: with Text alone a leading date gives an empty title and a count of 0, while
// Text and Date together turn "Program" and the year into "Program 2019".
TEST(TitleTest, OneTitleFromAStretch) {
  const struct {
    const char* Written;
    tagsift::builder::Kinds Kinds;
    const char* Want;
    // Tags consumed, delimiters included, not words or characters. "S.W.A.T." before a date gives
    // 8, four letters and four dots. "Artist__Title" gives 1, because the double underscore ends
    // the title and is not consumed itself.
    int Count;
  } cases[] = {
      {"Der.Name.{Date:2019}.{Resolution:1080p}", {Text}, "Der Name", 4},
      {"S.W.A.T.{Date:2017}", {Text}, "S.W.A.T.", 8},  // dotted initials
      {"S_W_A_T.{Date:2017}", {Text}, "S.W.A.T.", 8},  // spaced initials
      {"The.F.B.I.Files.{Date:2017}", {Text}, "The F.B.I. Files", 10},
      {"Name.J.{Date:2019}", {Text}, "Name J", 4},  // a stray dotted initial
      {"Area.5.1.Story", {Text}, "Area 5.1 Story", 7},
      {"X-1.2", {Text}, "X-1 2", 5},
      {"Love+Hate.{Date:2019}", {Text}, "Love+Hate", 4},  // one plus stays
      {"Love+Hate+War.{Date:2019}", {Text}, "Love Hate War", 6},
      {"Tom.&amp;.Jerry", {Text}, "Tom & Jerry", 5},
      {"Caf&#xE9;.Society", {Text}, "Caf\u00E9 Society", 3},
      {"Wait...What", {Text}, "Wait...What", 3},
      {"Show.Name.[Extra].Words", {Text}, "Show Name", 3},  // a bracket ends the title
      {"Artist__Title", {Text}, "Artist", 1},
      {"One.Two/Three", {Text}, "One Two", 3},
      {"_-_Name_-_", {Text}, "Name", 3},  // delimiters at both ends
      {"{Date:2019}.Name", {Text}, "", 0},
      {"Program.{Date:2019}.{Version:v1.0}", {Text, Date}, "Program 2019", 4},
      {"Sub.{Cut:Uncut}.{Edition:Remastered}.{Source:WEB}",
       {Text, Cut, Edition},
       "Sub Uncut Remastered",
       6},
      {"__Name", {Text}, "", 0},
  };
  for (const auto& c : cases) {
    const std::vector<Tag> tags = Tags(c.Written);
    // Text and count are checked together because either can be right alone: a trailing delimiter
    // adds to the count but leaves no trace in "Der Name".
    const Taken t = Title(ThePatterns(), tags, c.Kinds);
    EXPECT_EQ(t.Text, c.Want) << c.Written;
    EXPECT_EQ(t.Count, c.Count) << c.Written;
  }
}

TEST(TitleTest, RetypedTagsReadAsTheirCoveredText) {
  // A year that became title text reads as written; dots of a word become spaces.
  std::vector<Tag> tags = Tags("{Date:2012}.Doomsday");
  // Changes the kind to Text and drops the finder, leaving a tag that was created with date
  // captures. The title must still show "2012" for it.
  tags[0] = tags[0].As(Text, nullptr);
  EXPECT_EQ(Title(ThePatterns(), tags, {Text}).Text, "2012 Doomsday");
  // Built directly because the tag notation would split "Mr.Robot" at the dot into three tags, and
  // the case needs one Text tag with a dot inside.
  tags = {NewTag(Text, nullptr, {"Mr.Robot", "Mr.Robot"})};
  EXPECT_EQ(Title(ThePatterns(), tags, {Text}).Text, "Mr Robot");
}

// One row for the title rules. Rows are filled by position, so the order of the fields matters,
// and the artist, title, subtitle and alternative title that are expected empty must be written
// out as "".
struct TitlesCase {
  const char* Name;
  tagsift::Type Type;
  const char* Written;
  int End;  // -1: every tag is a front tag
  std::string Artist, Title, Subtitle, Alt;
  int Pos;  // what titles returns
  // Words the title rules are expected to set aside. Rows that omit it still assert something:
  // that nothing was set aside.
  std::vector<std::string> Unused = {};
};

// Takes the release by value, since the title rules write into it. Callers can first set fields
// that the hand-made release leaves empty, such as the disc or the month and day.
void ExpectTitles(const TitlesCase& c, Release r) {
  const int pos = Titles(ThePatterns(), r);
  EXPECT_EQ(r.Artist, c.Artist) << c.Name;
  EXPECT_EQ(r.Title, c.Title) << c.Name;
  EXPECT_EQ(r.Subtitle, c.Subtitle) << c.Name;
  EXPECT_EQ(r.Alt, c.Alt) << c.Name;
  EXPECT_EQ(pos, c.Pos) << c.Name;
  // Holds just what the title rules recorded. In the "unknown type" row the word "More" lies
  // beyond the returned position 6 and is not listed; collecting such words is the job of the
  // later leftover step.
  EXPECT_EQ(Texts(r.Unused()), c.Unused) << c.Name;
  // The type is input here: the title rules choose by it and must leave it as it was.
  EXPECT_EQ(r.Type, c.Type) << c.Name;
}

// Types without title rules of their own take the first run of words, even after a leading source
// tag. Apps and games also accept a year as part of the title. When there is no text at all, the
// position returned is the tag count, 3 for a date, a dot and a source.
TEST(TitlesTest, DefaultAndApplication) {
  const TitlesCase cases[] = {
      {"unknown type", Type::Unknown, "{Source:WEB}.Some.Words.{Date:2019}.More", -1, "",
       "Some Words", "", "", 6},
      {"magazine", Type::Magazine, "Mag.Name.{Date:2019}", -1, "", "Mag Name", "", "", 4},
      {"no text", Type::Comic, "{Date:2019}.{Source:WEB}", -1, "", "", "", "", 3},
      {"app takes a year", Type::App, "Program.{Date:2019}.{Version:v1.0}", -1, "", "Program 2019",
       "", "", 4},
      {"game from a year", Type::Game, "{Source:WEB}.{Date:1943}.Battle", -1, "", "1943 Battle", "",
       "", 5},
      {"no AKA split", Type::Unknown, "One.AKA.Two", -1, "", "One AKA Two", "", "", 5},
  };
  for (const auto& c : cases) ExpectTitles(c, Hand(c.Type, c.Written, c.End));
}

// The position stays at the end of the main title even when a subtitle is found further on: with
// the year at tag 2 the result is 2, although "Sub Part Uncut" was read from behind it. The tilde
// rows differ in one tag: PROPER between year and resolution lets the tilde split, while a year
// directly before the resolution keeps it.
TEST(TitlesTest, Movie) {
  const TitlesCase cases[] = {
      {"AKA", Type::Movie, "Der.Name.AKA.The.Name.{Date:2019}.{Resolution:1080p}", -1, "",
       "Der Name", "", "The Name", 10},
      {"AKA twice stays", Type::Movie, "A1.AKA.B1.AKA.C1.{Date:2019}", -1, "", "A1 AKA B1 AKA C1",
       "", "", 10},
      {"AKA at the start", Type::Movie, "AKA.Name.{Date:2019}", -1, "", "AKA Name", "", "", 4},
      {"subtitle between year and resolution", Type::Movie,
       "Title.{Date:2019}.Sub.Part.{Cut:Uncut}.{Resolution:1080p}.{Source:BluRay}", -1, "", "Title",
       "Sub Part Uncut", "", 2},
      {"other tags between year and resolution", Type::Movie,
       "Title.{Date:2019}.{Source:WEB}.Sub.{Resolution:1080p}", -1, "", "Title", "", "", 2},
      {"tilde splits when no subtitle", Type::Movie,
       "Main~Second.{Date:2019}.{Other:PROPER}.{Resolution:1080p}", -1, "", "Main", "Second", "",
       4},
      {"spaced tilde", Type::Movie, "Main.~.Second.{Date:2019}.{Other:PROPER}.{Resolution:1080p}",
       -1, "", "Main", "Second", "", 4},
      {"year just before resolution keeps the tilde", Type::Movie,
       "Main~Second.{Date:2019}.{Resolution:1080p}", -1, "", "Main~Second", "", "", 4},
      {"resolution before the title", Type::Movie, "{Resolution:720p}.{Date:2019}.Name", -1, "",
       "Name", "", "", 5},
      {"title after the resolution", Type::Movie, "{Date:2019}.{Source:WEB}.{Resolution:720p}.Name",
       -1, "", "Name", "", "", 4},
  };
  for (const auto& c : cases) ExpectTitles(c, Hand(c.Type, c.Written, c.End));
}

TEST(TitlesTest, BoxSet) {
  // The words sit at even positions: "The" is tag 4, the edition tag 10 and the disc tag 12. The
  // split happens at "The", and the edition joins the subtitle, so the position moves on to 12.
  const char* kBox = "Star.Wars.The.Complete.Saga.{Edition:EXTENDED}.{Disc:3DISCS}.{Source:BluRay}";
  const TitlesCase cases[] = {
      {"box name", Type::Movie, kBox, -1, "", "Star Wars", "The Complete Saga EXTENDED", "", 12},
      {"no the", Type::Movie, "Star.Wars.Complete.Saga.{Edition:EXTENDED}.{Disc:3DISCS}", -1, "",
       "Star Wars Complete Saga", "", "", 8},
      {"the as first word", Type::Movie, "The.Saga.{Edition:EXTENDED}.{Disc:3DISCS}", -1, "",
       "The Saga", "", "", 4},
      {"the too far back", Type::Movie, "Name.The.A1.B1.C1.D1.{Edition:EXTENDED}.{Disc:3DISCS}", -1,
       "", "Name The A1 B1 C1 D1", "", "", 12},
  };
  for (const auto& c : cases) {
    Release r = Hand(c.Type, c.Written, c.End);
    // The hand-made release gets its type, tags and end but no fields from the tags, so the disc
    // has to be set here; the Disc tag alone does not trigger the box set rule.
    r.Disc = "3DiSCS";
    ExpectTitles(c, std::move(r));
  }
  // Without a disc the edition after the title is left alone.
  Release r = Hand(Type::Movie, kBox);
  // Same tags with the disc field empty: the position stops at the edition, 10 instead of 12, and
  // "The" no longer splits the title.
  EXPECT_EQ(Titles(ThePatterns(), r), 10);
  EXPECT_EQ(r.Title, "Star Wars The Complete Saga");
  EXPECT_EQ(r.Subtitle, "");
}

// Uses a table made for this case, whose single row marks an Other tag as a book word.
TEST(TitlesTest, Episode) {
  const TitlesCase cases[] = {
      {"words before the season are left over",
       Type::Episode,
       "Show.Name.[Extra.Words].{Series:S01E02}.Episode.Title.{Resolution:720p}",
       -1,
       "",
       "Show Name",
       "Episode Title",
       "",
       14,
       {"Extra", "Words"}},
      {"markers after the season are passed", Type::Series,
       "Show.{Series:S01}.{Source:WEB}.{Language:GERMAN}.{Date:2019}.Title.{Codec:x264}", -1, "",
       "Show", "Title", "", 12},
      {"another kind stops the search", Type::Episode, "Show.{Series:S01E01}.{Codec:x264}.Title",
       -1, "", "Show", "", "", 4},
      {"no season marker",
       Type::Series,
       "Show.Name.{Source:WEB}.Extra",
       -1,
       "",
       "Show Name",
       "",
       "",
       7,
       {"Extra"}},
      {"AKA", Type::Episode, "Show.AKA.Other.{Series:S01E01}", -1, "", "Show", "", "Other", 7},
  };
  // These rows need the tags alone, because the season marker is found by its tag kind. The dated
  // show below also needs fields.
  for (const auto& c : cases) ExpectTitles(c, Hand(c.Type, c.Written, c.End));

  // A dated show: the full date is the marker.
  const TitlesCase daily = {"daily",
                            Type::Episode,
                            "Show.{Date:2019.03.14}.Guest.Name.{Resolution:720p}.{Source:WEB}",
                            -1,
                            "",
                            "Show",
                            "Guest Name",
                            "",
                            8};
  Release r = Hand(daily.Type, daily.Written);
  // Month and day are not copied from the Date tag by the helper. They are set here so that the
  // release carries a full date, which then takes the place of the season marker: "Show" comes
  // from before it and "Guest Name" from behind it.
  r.Month = 3;
  r.Day = 14;
  ExpectTitles(daily, std::move(r));
}

// Artist and title are parted by a hyphen, and a spaced hyphen goes first: "Jay-Z_-_Album" keeps
// the hyphen in the artist. Several rows give an explicit end, since tags from that index on must
// not be read. With end 4 the parenthesis opens at tag 3 but "Live" is tag 4, so no subtitle
// results.
TEST(TitlesTest, Music) {
  const TitlesCase cases[] = {
      {"artist and album", Type::Music, "Artist-Album-{Date:2019}-{Group:GRP}", 5, "Artist",
       "Album", "", "", 4},
      {"AKA kept together", Type::Music, "Artist-Name_AKA_Other-{Source:WEB}-{Date:2019}", -1,
       "Artist", "Name AKA Other", "", "", 8},
      {"spaced hyphen first", Type::Music, "Jay-Z_-_Album-{Date:2019}", -1, "Jay-Z", "Album", "",
       "", 6},
      {"part in parentheses", Type::Music,
       "Some_Song_(Live_Version)_Other_Part-{Date:2019}-{Group:GRP}", 13, "Some Song",
       "(Live Version) Other Part", "", "", 12},
      {"title after the year", Type::Music, "Artist_Name-{Date:2019}-Album_Title-{Group:GRP}", 9,
       "Artist Name", "Album Title", "", "", 9},
      {"title after a closing parenthesis", Type::Music, "Word)_Other", -1, "Word", "Other", "", "",
       3},
      {"subtitle in parentheses", Type::Music, "Artist_-_Song_(Live_Version)-{Source:WEB}", -1,
       "Artist", "Song", "Live Version", "", 7},
      {"subtitle only among front tags", Type::Music, "Artist_-_Song_(Live_Version)", 4, "Artist",
       "Song", "", "", 3},
      {"artist split again", Type::Music, "A1_-_B1_-_C1-{Source:WEB}", -1, "A1", "B1", "C1", "", 6},
      {"remix words belong to the title", Type::Music,
       "Artist-Song_{Other:REMiX}-{Other:PROMO}-{Date:2019}", -1, "Artist", "Song REMiX", "", "",
       6},
      {"stops at the front tags' end", Type::Music, "Artist-Album-Extra", 3, "Artist", "Album", "",
       "", 3},
  };
  for (const auto& c : cases) ExpectTitles(c, Hand(c.Type, c.Written, c.End));
}

// Book titles are gathered across brackets, dates and other tags instead of ending at the first of
// them: "One.[Two]", a year and "Three" become "One Two Three". A plain hyphen parts author and
// title, but not when a digit stands next to it, as in "Book-2" and "Vol1-Title".
TEST(TitlesTest, Book) {
  const taginfo::Table table = taginfo::All();
  const TitlesCase cases[] = {
      {"author, title and subtitle", Type::Book,
       "Author_Name_-_Book_Title;_The_Subtitle-{Date:2019}", -1, "Author Name", "Book Title",
       "The Subtitle", "", 12},
      {"second separator gives the subtitle", Type::Book, "Author_-_Title_-_Sub", -1, "Author",
       "Title", "Sub", "", 5},
      {"tilde", Type::Audiobook, "Title~Sub", -1, "Title", "Sub", "", "", 3},
      {"hyphen", Type::Book, "Author-Title-{Date:2019}", -1, "Author", "Title", "", "", 4},
      {"hyphen before digits", Type::Book, "Book-2-{Date:2019}", -1, "", "Book-2", "", "", 4},
      {"hyphen after digits", Type::Book, "Vol1-Title", -1, "", "Vol1-Title", "", "", 3},
      {"pieces joined", Type::Book, "One.[Two].{Date:2019}.Three", -1, "", "One Two Three", "", "",
       7},
      {"strategy guide", Type::Book, "Game_Name_{Other:Strategy.Guide}_{Date:2019}", -1, "",
       "Game Name Strategy Guide", "", "", 5},
      {"other words of other types skipped", Type::Book, "Name_{Other:PROPER}_More_{Date:2019}", -1,
       "", "Name More", "", "", 6},
      {"platform and region words", Type::Book, "{Platform:PS4}_Guide_{Region:PAL}", -1, "",
       "PS4 Guide PAL", "", "", 5},
  };
  // The table gives the tags their finders, from which a tag's release type is known. That
  // separates "Strategy Guide", which joins the title, from PROPER, which is skipped.
  for (const auto& c : cases) ExpectTitles(c, Hand(c.Type, c.Written, c.End, &table));
}

TEST(TitlesTest, BookWalkPassesOtherBookWords) {
  // A book-type word that no title takes must not stop the walk.
  auto extra = taginfo::LoadBytes(
      "Type,Tag,Title,Regexp,Other,ReleaseType,TypeExclusive\n"
      "other,Study.Notes,,study[\\-\\._ ]?notes,,book,1\n");
  // Stops the test if the table did not load, since it is dereferenced on the next line.
  ASSERT_TRUE(extra.has_value());
  Release r = Hand(Type::Book, "Name_{Other:Study.Notes}_More", -1, &*extra);
  // Guards the premise: if the row did not mark tag 2 as a book word, the test would only repeat
  // the case of skipped words of other types and could pass without checking anything new.
  ASSERT_EQ(r.Tags[2].InfoType(), Type::Book);
  EXPECT_EQ(Titles(ThePatterns(), r), 5);
  EXPECT_EQ(r.Title, "Name More");
}

// The last leftover word becomes the checksum if it has eight hexadecimal digits, at least one of
// them a decimal digit, and no checksum is set. Otherwise it becomes the group if none is set and
// it is not all digits. So "deadbeef" is a group, "12345678" a checksum, and "123456" stays left
// over.
TEST(UnusedTest, LastLeftoverWord) {
  const struct {
    const char* Written;
    int Pos;
    const char* Group;  // before
    const char* Sum;    // before
    std::string WantGroup, WantSum;
    std::vector<std::string> Unused;
  } cases[] = {
      {"Show.{Series:S01}.1a2b3c4d", 0, "", "", "", "1a2b3c4d", {"Show"}},
      {"Show.{Series:S01}.1A2B3C4D", 2, "", "", "", "1A2B3C4D", {}},
      {"Show.12345678", 1, "", "", "", "12345678", {}},  // digits only is still hexadecimal
      {"Show.deadbeef", 1, "", "", "deadbeef", "", {}},  // a checksum has a digit
      {"Show.1a2b3c4", 1, "", "", "1a2b3c4", "", {}},
      {"Show.123456", 1, "", "", "", "", {"123456"}},  // digits only is no group
      {"Show.Leftover", 1, "", "", "Leftover", "", {}},
      {"Show.Leftover", 1, "GRP", "", "GRP", "", {"Leftover"}},
      {"Show.1a2b3c4d", 1, "", "ffffffff", "1a2b3c4d", "ffffffff", {}},
      {"Show.1a2b3c4d", 1, "GRP", "ffffffff", "GRP", "ffffffff", {"1a2b3c4d"}},
      {"One.Two.{Source:WEB}", 0, "", "", "Two", "", {"One"}},
      {"One.Two", 3, "", "", "", "", {}},
      {"One.Two", 9, "", "", "", "", {}},
  };
  for (const auto& c : cases) {
    Release r = Hand(Type::Unknown, c.Written);
    r.Group = c.Group;
    r.Sum = c.Sum;
    // Words before the given position are ignored: from 2 on, "Show" at tag 0 is not reported. A
    // position at or past the tag count, such as 3 or 9 for "One.Two", changes nothing.
    Unused(ThePatterns(), r, c.Pos);
    EXPECT_EQ(r.Group, c.WantGroup) << c.Written;
    EXPECT_EQ(r.Sum, c.WantSum) << c.Written;
    EXPECT_EQ(Texts(r.Unused()), c.Unused) << c.Written;
  }
  // Words an earlier title rule left over come first and can be the last one.
  Release r = Hand(Type::Episode, "Show.Leftover.{Series:S01}");
  // Tag 2 is "Leftover". The walk starts at 3 and meets just a delimiter and the season, so the
  // word can come only from this list; once used as the group it must also be removed from it.
  r.UnusedPositions = {2};
  Unused(ThePatterns(), r, 3);
  EXPECT_EQ(r.Group, "Leftover");
  EXPECT_TRUE(r.UnusedPositions.empty());
}

// Whole names through the shared parser: the titles as the other build steps leave them.
TEST(ParseTitlesTest, WholeNames) {
  const struct {
    const char* Name;
    tagsift::Type Type;
    std::string Artist, Title, Subtitle, Alt;
  } cases[] = {
      {"Der.Name.AKA.The.Name.2019.1080p.BluRay.x264-GRP", Type::Movie, "", "Der Name", "",
       "The Name"},
      {"Some_Artist-Name_AKA_Other-WEB-FLAC-2019-GRP", Type::Music, "Some Artist", "Name AKA Other",
       "", ""},
      {"S.W.A.T.2017.S01E01.1080p.WEB.h264-GRP", Type::Episode, "", "S.W.A.T.", "", ""},
      {"Love+Hate.2019.1080p.BluRay.x264-GRP", Type::Movie, "", "Love+Hate", "", ""},
      {"Love+Hate+War.2019.1080p.BluRay.x264-GRP", Type::Movie, "", "Love Hate War", "", ""},
      {"Tom.&amp;.Jerry.2019.1080p.WEB.h264-GRP", Type::Movie, "", "Tom & Jerry", "", ""},
      {"Main~Second.2019.PROPER.1080p.BluRay.x264-GRP", Type::Movie, "", "Main", "Second", ""},
      {"Star.Wars.The.Complete.Saga.EXTENDED.3DISCS.1080p.BluRay.x264-GRP", Type::Movie, "",
       "Star Wars", "The Complete Saga EXTENDED", ""},
      {"Daily.Show.2019.03.14.Guest.Name.720p.WEB.h264-GRP", Type::Episode, "", "Daily Show",
       "Guest Name", ""},
      {"Show.Name.[Extra.Words].S01E02.Episode.Title.720p.HDTV.x264-GRP", Type::Episode, "",
       "Show Name", "Episode Title", ""},
      {"Artist-Album-2019-GRP", Type::Music, "Artist", "Album", "", ""},
      {"Artist_-_Song_(Live_Version)-WEB-2019-GRP", Type::Music, "Artist", "Song", "Live Version",
       ""},
      {"Author.Name.-.Book.Title.2019.RETAIL.EPUB.eBook-GRP", Type::Book, "Author Name",
       "Book Title", "", ""},
      {"Game.Name.Strategy.Guide.2019.eBook-GRP", Type::Book, "", "Game Name Strategy Guide", "",
       ""},
  };
  for (const auto& c : cases) {
    // No field is preset here, so the disc, the date parts and the end of the front tags all have
    // to come from the parser itself.
    const Release r = ParseString(c.Name);
    EXPECT_EQ(r.Type, c.Type) << c.Name;
    EXPECT_EQ(r.Artist, c.Artist) << c.Name;
    EXPECT_EQ(r.Title, c.Title) << c.Name;
    EXPECT_EQ(r.Subtitle, c.Subtitle) << c.Name;
    EXPECT_EQ(r.Alt, c.Alt) << c.Name;
  }
}

// The first name ends in a group, so its bracketed words stay left over. The others have no group
// after a hyphen, which leaves their last word free to become checksum, group or neither.
TEST(ParseTitlesTest, LeftoverWords) {
  const struct {
    const char* Name;
    std::string Group, Sum;
    std::vector<std::string> Unused;
  } cases[] = {
      {"Show.Name.[Extra.Words].S01E02.Episode.Title.720p.HDTV.x264-GRP",
       "GRP",
       "",
       {"Extra", "Words"}},
      {"Some.Show.S01E01.720p.HDTV.x264.1a2b3c4d", "", "1a2b3c4d", {}},
      {"Some.Show.S01E01.720p.HDTV.x264.deadbeef", "deadbeef", "", {}},
      {"Some.Show.S01E01.720p.HDTV.x264.Leftover", "Leftover", "", {}},
      {"Some.Show.S01E01.720p.HDTV.x264.123456", "", "", {"123456"}},
  };
  for (const auto& c : cases) {
    const Release r = ParseString(c.Name);
    EXPECT_EQ(r.Group, c.Group) << c.Name;
    EXPECT_EQ(r.Sum, c.Sum) << c.Name;
    EXPECT_EQ(Texts(r.Unused()), c.Unused) << c.Name;
  }
}

}  // namespace
}  // namespace tagsift::builder
