/*
 * Tests the tag parser with small hand-made lexers first, then with random, megabyte-long and
 * concurrent input. MakeLexer, WordLexer and EdgeLexer build lexers for NewTagParser, and
 * ExpectTags compares the kinds and covered texts that come back. The expected results rest on one
 * control path: once-lexers shrink the stretch [i, n) from both ends, then scan lexers are tried
 * in list order at word starts, and what they leave becomes text or delimiter tags. Front tags
 * come out in the order pushed, back tags in reverse, and End is the index where the back tags
 * begin.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "covered.hpp"
#include "tagsift/normalize.hpp"
#include "tagsift/parse.hpp"

namespace tagsift {
namespace {

using testing::CoverageProblem;
using testing::Joined;

// One expected tag: its kind and the exact source text it covers, as Format('o') gives it. The
// normalized form is not compared here.
struct Want {
  TagType Typ;
  std::string O;
};

// Compares the sizes first because the loop indexes p.Tags by want's length. A failed ASSERT
// leaves only this helper, so the calling test goes on to its next case. The name is printed with
// each failure to tell table rows apart.
void ExpectTags(const Parsed& p, const std::vector<Want>& want, const std::string& name) {
  ASSERT_EQ(p.Tags.size(), want.size()) << name << ": " << Joined(p.Tags);
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(p.Tags[k].TagType(), want[k].Typ) << name << " tag " << k;
    EXPECT_EQ(p.Tags[k].Format('o'), want[k].O) << name << " tag " << k;
  }
}

// Wraps a step as a lexer.
std::shared_ptr<Lexer> MakeLexer(LexFunc lex, bool notFirst = false, bool once = false) {
  // A lexer gets (src, work, front, back, i, n) and answers with the new i, the new n and whether
  // it accepted. With once set it may peel both ends before the scan; with notFirst set it is not
  // offered the first word.
  return std::make_shared<TagLexer>(nullptr, std::move(lex), notFirst, once);
}

// A scan lexer that takes a whole word of the source matching re as one tag of kind typ.
std::shared_ptr<Lexer> WordLexer(const std::string& re, TagType typ, bool notFirst = false) {
  // The non-capturing group keeps an alternation in re between "^" and "\b"; without it "a|b"
  // would anchor only its first branch. The compiled pattern is shared, so copies of the lambda do
  // not compile it again.
  auto compiled = std::make_shared<Regex>("^(?:" + re + ")\\b");
  return MakeLexer(
      [compiled, typ](std::string_view src, std::string_view, std::vector<Tag>& front,
                      std::vector<Tag>&, std::size_t i, std::size_t n) {
        // Cutting src to [i, n) makes "^" mean the current word start and lets "\b" succeed at n.
        // In "a-v2-GRP" with "-GRP" already peeled, the stretch is just "v2" and still matches.
        const Match m = compiled->Find(src.substr(i, n - i));
        // A refusal hands i and n back unchanged, so the next lexer sees the same stretch.
        if (!m) return LexResult{i, n, false};
        const std::string w(m[0]);
        // The first value is the text the tag covers and the second its content. Here they are
        // equal, and i advances by exactly that length, so the covered texts still add up to the
        // source.
        front.push_back(NewTag(typ, nullptr, {w, w}));
        return LexResult{i + w.size(), n, true};
      },
      notFirst);
}

// A once-lexer that peels "[X] " off the front and "-GRP" off the end.
std::shared_ptr<Lexer> EdgeLexer() {
  return MakeLexer(
      [](std::string_view src, std::string_view, std::vector<Tag>& front, std::vector<Tag>& back,
         std::size_t i, std::size_t n) {
        // For "[X] -GRP" the front step moves i from 0 to 4 and the back step moves n from 8 to 4,
        // which leaves an empty stretch. The result is Meta, Delim, Group with nothing scanned in
        // between.
        if (src.substr(i, n - i).starts_with("[X] ")) {
          front.push_back(NewTag(TagType::Meta, nullptr, {"[X] ", "site", "X"}));
          i += 4;
        }
        // The length test uses the already advanced i, so the suffix cannot overlap the peeled
        // prefix. It also keeps n - 4 from wrapping below zero on names shorter than four bytes.
        if (n - i >= 4 && src.substr(n - 4, 4) == "-GRP") {
          // Back tags are pushed from the end of the name inwards: "GRP" before "-". The parser
          // reverses them, so the finished list reads "-", "GRP".
          back.push_back(NewTag(TagType::Group, nullptr, {"GRP", "GRP"}));
          back.push_back(NewTag(TagType::Delim, nullptr, {"-", "-"}));
          n -= 4;
        }
        // Reports success even when neither end matched, as with "Title". That is allowed for a
        // once-lexer, while a scan lexer that accepts without moving i stops the program.
        return LexResult{i, n, true};
      },
      false, true);
}

// With no lexers, the only split is between delimiter runs and words. An ellipsis is cut off as
// its own tag, so "A....B" gives "..." and then ".", while mixed runs such as ".-_" stay whole.
// Bytes such as \xff, "&", "'" and "\v" are not delimiters and stay inside the word.
TEST(ParseTest, DelimitersEllipsesAndWords) {
  const auto p = NewTagParser(taginfo::All(), {});
  const struct {
    std::string Name;
    // The type is written tagsift::Want because the member has the same name and would otherwise
    // hide it.
    std::vector<tagsift::Want> Want;
  } cases[] = {
      {"", {}},
      {"A...B", {{TagType::Text, "A"}, {TagType::Delim, "..."}, {TagType::Text, "B"}}},
      {"A....B",
       {{TagType::Text, "A"}, {TagType::Delim, "..."}, {TagType::Delim, "."}, {TagType::Text, "B"}}},
      {"A.-_B", {{TagType::Text, "A"}, {TagType::Delim, ".-_"}, {TagType::Text, "B"}}},
      {"..", {{TagType::Delim, ".."}}},
      {"...", {{TagType::Delim, "..."}}},
      {"Café.2019", {{TagType::Text, "Café"}, {TagType::Delim, "."}, {TagType::Text, "2019"}}},
      {"-v2.Title",
       {{TagType::Delim, "-"}, {TagType::Text, "v2"}, {TagType::Delim, "."}, {TagType::Text, "Title"}}},
      {"a+b,c",
       {{TagType::Text, "a"}, {TagType::Delim, "+"}, {TagType::Text, "b"}, {TagType::Delim, ","},
        {TagType::Text, "c"}}},
      {"x\xffy&z'", {{TagType::Text, "x\xffy&z'"}}},
      {"\t( [x] )\r\n", {{TagType::Delim, "\t( ["}, {TagType::Text, "x"}, {TagType::Delim, "] )\r\n"}}},
      {"a\vb", {{TagType::Text, "a\vb"}}},
  };
  for (const auto& c : cases) {
    const Parsed got = p->Parse(c.Name);
    ExpectTags(got, c.Want, c.Name);
    // Nothing is peeled off the back here, so End equals the number of tags, and is 0 for the
    // empty name.
    EXPECT_EQ(got.End, static_cast<int>(c.Want.size())) << c.Name;
    for (const Tag& t : got.Tags) {
      EXPECT_EQ(t.Values()[0], t.Values()[1]);
      EXPECT_EQ(t.Finder(), nullptr);
    }
  }
}

// End separates the scanned part from the back tags. "[X] Some.Title-GRP" gives six tags, the last
// two of them from the back, so End is 4. "Title" has no back tags, so End is its full count of 1.
TEST(ParseTest, OnceLexersPeelBothEnds) {
  const auto p = NewTagParser(taginfo::All(), {EdgeLexer()});
  const struct {
    std::string Name;
    std::vector<tagsift::Want> Want;
    int End;
  } cases[] = {
      {"[X] Some.Title-GRP",
       {{TagType::Meta, "[X] "}, {TagType::Text, "Some"}, {TagType::Delim, "."},
        {TagType::Text, "Title"}, {TagType::Delim, "-"}, {TagType::Group, "GRP"}},
       4},
      {"[X] -GRP", {{TagType::Meta, "[X] "}, {TagType::Delim, "-"}, {TagType::Group, "GRP"}}, 1},
      {"Title", {{TagType::Text, "Title"}}, 1},
  };
  for (const auto& c : cases) {
    const Parsed got = p->Parse(c.Name);
    ExpectTags(got, c.Want, c.Name);
    EXPECT_EQ(got.End, c.End) << c.Name;
  }
}

TEST(ParseTest, ScanLexersOrderAndNotFirst) {
  // EdgeLexer stands second in the list but runs before the scan, since it is a once-lexer. The
  // other three keep their relative order, and that order decides which wins when two of them
  // match the same word.
  const auto p = NewTagParser(
      taginfo::All(), {WordLexer("(?:19|20)\\d\\d", TagType::Date), EdgeLexer(),
                       WordLexer("v\\d+", TagType::Version, true),
                       WordLexer("\\d+", TagType::Series)});
  EXPECT_EQ(p->OnceCount(), 1u);
  EXPECT_EQ(p->ScanCount(), 3u);
  // The flags cover the scan lexers only, in scan order, so EdgeLexer has no entry between Date
  // and Version.
  EXPECT_EQ(p->NotFirst(), (std::vector<bool>{false, true, false}));
  const struct {
    std::string Name;
    std::vector<tagsift::Want> Want;
  } cases[] = {
      // The first word is never tried by a notFirst lexer, delimiters do not count as words.
      {"v1.v2", {{TagType::Text, "v1"}, {TagType::Delim, "."}, {TagType::Version, "v2"}}},
      {"-v2.Title",
       {{TagType::Delim, "-"}, {TagType::Text, "v2"}, {TagType::Delim, "."}, {TagType::Text, "Title"}}},
      // A tag made by a lexer starts the scan as well.
      {"2019.v2", {{TagType::Date, "2019"}, {TagType::Delim, "."}, {TagType::Version, "v2"}}},
      // The earlier lexer wins.
      {"1999.77", {{TagType::Date, "1999"}, {TagType::Delim, "."}, {TagType::Series, "77"}}},
      // Lexers are tried at word starts only.
      {"xv2.x2019", {{TagType::Text, "xv2"}, {TagType::Delim, "."}, {TagType::Text, "x2019"}}},
      {"a-v2-GRP",
       {{TagType::Text, "a"}, {TagType::Delim, "-"}, {TagType::Version, "v2"}, {TagType::Delim, "-"},
        {TagType::Group, "GRP"}}},
  };
  for (const auto& c : cases) ExpectTags(p->Parse(c.Name), c.Want, c.Name);
}

// The work text is the source with "_", "," and "+" turned into spaces while "." stays. It must
// keep the source's length, because lexers use the same i and n as offsets into both texts.
TEST(ParseTest, LexersSeeTheWorkText) {
  std::string seenWork;
  const auto p = NewTagParser(
      taginfo::All(),
      {MakeLexer([&seenWork](std::string_view src, std::string_view work, std::vector<Tag>&,
                         std::vector<Tag>&, std::size_t i, std::size_t n) {
        EXPECT_EQ(src.size(), work.size());
        // The view is copied into a string because it is read after Parse has returned. The lambda
        // holds seenWork by reference, which is fine as the parse ends within this test.
        seenWork = std::string(work);
        return LexResult{i, n, true};
      }, false, true)});
  p->Parse("a_b,c+d.e");
  EXPECT_EQ(seenWork, "a b c d.e");
}

// Returning i for both bounds leaves an empty stretch, so no word or delimiter is scanned. The
// single tag was pushed to the back list, which is why End is 0 although there is one tag.
TEST(ParseTest, OnceLexerMayTakeEverything) {
  const auto p = NewTagParser(
      taginfo::All(),
      {MakeLexer([](std::string_view src, std::string_view, std::vector<Tag>&, std::vector<Tag>& back,
                std::size_t i, std::size_t) {
        back.push_back(NewTag(TagType::Text, nullptr, {std::string(src), std::string(src)}));
        return LexResult{i, i, true};
      }, false, true)});
  const Parsed got = p->Parse("All.Of.It");
  ExpectTags(got, {{TagType::Text, "All.Of.It"}}, "all");
  EXPECT_EQ(got.End, 0);
}

// A scan lexer that accepts but returns the same i would be offered the same word forever. The
// parser ends the process with a message instead, so this needs a death test, which runs the
// statement in a child process.
TEST(ParseDeathTest, LexerThatDoesNotAdvanceStops) {
  const auto p = NewTagParser(
      taginfo::All(),
      {MakeLexer([](std::string_view, std::string_view, std::vector<Tag>&, std::vector<Tag>&,
                std::size_t i, std::size_t n) { return LexResult{i, n, true}; })});
  EXPECT_DEATH(p->Parse("word"), "lexer accepted without covering any text");
}

TEST(ParseTest, DelimiterPatternAndShortTags) {
  const auto p = NewDefaultParser();
  // The pattern quotes each delimiter with \Q...\E and repeats the alternation inside group 1, so
  // group 1 holds the whole run: "-._" out of "-._x".
  const std::string& delim = p->Delim()->Pattern();
  EXPECT_TRUE(delim.starts_with("^((?:\\Q\t\\E|\\Q\n\\E|\\Q\f\\E|\\Q\r\\E|\\Q \\E|\\Q(\\E|"))
      << delim;
  EXPECT_TRUE(delim.ends_with("|\\Q_\\E|\\Q{\\E|\\Q}\\E|\\Q~\\E)+)")) << delim;
  EXPECT_EQ(p->Delim()->Find("-._x")[1], "-._");

  const ShortTags& st = *p->ShortTags();
  // Short tags are upper-case words of at most four characters, cut out of the table's tags at
  // delimiters. "720P" is therefore in, while "1080P" and "HDR10" are too long. Lookups do not
  // fold case, so "dts" is not found.
  for (const char* in : {"DTS", "X264", "AAC", "WEB", "DL", "HQ", "SBC", "DIVX", "720P", "CPY",
                         "MA", "HD", "FLT", "I", "KNOW"}) {
    EXPECT_TRUE(st.Contains(in)) << in;
  }
  // hdr rows, long words, placeholders and lower case are not in it.
  for (const char* out : {"HDR", "HLG", "SDR", "BLURAY", "1080P", "$1P", "MULTI$2", "dts", "HDR10", "CODEX", "INCH"}) {
    EXPECT_FALSE(st.Contains(out)) << out;
  }

  // A three-row table shows each rule by itself. The hdr row is skipped by its type,
  // "a.bc_defgh(ij)" yields A, BC and IJ but drops the five-letter DEFGH, and "x$1" is dropped for
  // its placeholder, so no X appears.
  const Expected<taginfo::Table> t = taginfo::LoadBytes(
      "Type,Tag,Title,Regexp,Other,ReleaseType,TypeExclusive\n"
      "hdr,HDR,,,,,\n"
      "codec,a.bc_defgh(ij),,,,,\n"
      "other,x$1,,,,,\n");
  ASSERT_TRUE(t.has_value());
  const auto small = NewTagParser(*t, {});
  EXPECT_EQ(small->ShortTags()->Words(), (std::set<std::string, std::less<>>{"A", "BC", "IJ"}));
}

// Returns a fixed title and passes tags and end through, so the test can tell that ParseRelease
// used this builder and what it was given.
class RecordingBuilder : public Builder {
 public:
  Release Build(std::vector<Tag> tags, int end) const override {
    Release r;
    r.Title = "built";
    r.End = end;
    r.Tags = std::move(tags);
    return r;
  }
};

// A new parser already has a builder. SetBuilder replaces it for later calls, and after
// SetBuilder(nullptr) ParseRelease still returns a release that spells the name. "A.B-GRP" splits
// into A, ".", B, "-", GRP, hence five tags and End 3.
TEST(ParseTest, ReleaseComesFromTheBuilder) {
  auto p = NewTagParser(taginfo::All(), {EdgeLexer()});
  ASSERT_NE(p->Builder(), nullptr);
  const Release plain = p->ParseRelease("A.B-GRP");
  EXPECT_EQ(plain.String(), "A.B-GRP");
  EXPECT_EQ(plain.End, 3);

  p->SetBuilder(std::make_shared<RecordingBuilder>());
  const Release built = p->ParseRelease("A.B-GRP");
  EXPECT_EQ(built.Title, "built");
  EXPECT_EQ(built.End, 3);
  EXPECT_EQ(built.Tags.size(), 5u);

  p->SetBuilder(nullptr);
  EXPECT_EQ(p->ParseRelease("A.B").String(), "A.B");
}

TEST(ParseTest, SharedParserIsBuiltOnce) {
  const TagParser& a = DefaultParser();
  const TagParser& b = DefaultParser();
  EXPECT_EQ(&a, &b);
  // Each default lexer counts as either once or scan, so the two counts add up to the length of
  // the list.
  EXPECT_EQ(a.OnceCount() + a.ScanCount(), DefaultLexers().size());
  EXPECT_EQ(ParseString("Some.Movie.2019.1080p.BluRay.x264-GRP").String(),
            "Some.Movie.2019.1080p.BluRay.x264-GRP");
}

// Reads one name per line from the path in the TAGSIFT_NAMES macro. A file that cannot be opened
// yields an empty list, which the size check in TagsSpellTheName turns into a failure.
std::vector<std::string> ReleaseNames() {
  std::ifstream in(TAGSIFT_NAMES);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return names;
}

// The property is that joining the covered texts gives back the input byte for byte, whatever the
// bytes are. Real names, raw random bytes and shuffled name pieces are all tried.
TEST(ParsePropertyTest, TagsSpellTheName) {
  std::vector<std::string> names = ReleaseNames();
  ASSERT_GT(names.size(), 200u);
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 rng(42);
  for (int k = 0; k < 3000; ++k) {
    // Lengths run from 0 to 39 and bytes from 0 to 255, so empty names, embedded zero bytes and
    // broken UTF-8 can all turn up.
    std::string s(rng() % 40, '\0');
    for (char& c : s) c = static_cast<char>(rng() % 256);
    names.push_back(s);
  }
  // Random mixes of name pieces, delimiters and bad bytes.
  const std::vector<std::string> pieces = {".", "-", "_", "...", " ", "[", ")", "GRP", "2019",
                                           "\xff", "é", "S01E02", "x264", "+", ","};
  for (int k = 0; k < 3000; ++k) {
    std::string s;
    for (int j = rng() % 12; j > 0; --j) s += pieces[rng() % pieces.size()];
    names.push_back(s);
  }
  const TagParser& p = DefaultParser();
  for (const std::string& name : names) {
    const Release r = p.ParseRelease(name);
    ASSERT_EQ(CoverageProblem(name, r.Tags), "") << name;
    // End is an index into Tags and may equal the size when nothing was taken from the back.
    ASSERT_LE(r.End, static_cast<int>(r.Tags.size())) << name;
    for (const Tag& t : r.Tags) {
      ASSERT_GE(t.Values().size(), 2u);
      // The results are thrown away; the point is only that formatting and normalizing such input
      // returns normally.
      for (char verb : {'o', 's', 'e', 'q', 'v'}) (void)t.Format(verb);
    }
    (void)MustNormalize(name);
  }
}

TEST(ParsePropertyTest, HugeAndInvalidNames) {
  std::string huge;
  while (huge.size() < (1u << 20)) huge += "Some.Long_Name-2019.x264.";
  std::string bad;
  while (bad.size() < (1u << 20)) bad += "a\xff.\xc3(\xe2\x82";
  // Lexers of the usual shapes: anchored at the word, looking back over the whole name
  // before it, and named captures over the work text.
  const NamedCaptureFunc named = NamedCaptureLexer({"(?i)^(?P<v>[^ .]{1,8})x"});
  // Matches a "-" followed by up to three delimiters right before the current word. It is tested
  // against src.substr(0, i), the whole name so far, and it runs before the cheap 'N' check, so it
  // is evaluated at each word this lexer is offered.
  const auto backRe = std::make_shared<Regex>("-[\\-\\._ ]{0,3}$");
  const auto p = NewTagParser(
      taginfo::All(),
      {WordLexer("(?i)(?:19|20)\\d\\d", TagType::Date),
       MakeLexer([backRe](std::string_view src, std::string_view, std::vector<Tag>& front,
                      std::vector<Tag>&, std::size_t i, std::size_t n) {
         if (!backRe->Test(src.substr(0, i)) || src[i] != 'N') return LexResult{i, n, false};
         // The covered text comes first, then an empty season, then the episode value. Only one
         // byte is taken, so i moves by one.
         front.push_back(NewTag(TagType::Series, nullptr, {"N", "", "N"}));
         return LexResult{i + 1, n, true};
       }),
       MakeLexer([named](std::string_view src, std::string_view work, std::vector<Tag>& front,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
         const NamedCapture c = named(src, work, i, n);
         if (!c.Ok) return LexResult{i, n, false};
         front.push_back(NewTag(TagType::Other, nullptr, {std::string(c.Text), "x"}));
         return LexResult{c.I, n, true};
       })});
  // Both names go through the default parser and the small one above, because the default lexers
  // alone need not use these shapes.
  for (const std::string* name : {&huge, &bad}) {
    for (const TagParser* parser : {&DefaultParser(), static_cast<const TagParser*>(p.get())}) {
      const auto start = std::chrono::steady_clock::now();
      const Parsed got = parser->Parse(*name);
      const double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_EQ(CoverageProblem(*name, got.Tags), "");
      EXPECT_LT(secs, 120.0);  // linear in the name: quadratic work would take hours
    }
  }
  // A short name shows that the three lexers really fire. The N of "Long_Name" stays text because
  // "_" there follows a letter and not "-", while the N after "Name-" is taken. "x264" stays text
  // because the named pattern needs at least one character before its x.
  const Parsed some = p->Parse("Some.Long_Name-N.2019.x264.a\xff\xffx");
  ExpectTags(some,
             {{TagType::Text, "Some"}, {TagType::Delim, "."}, {TagType::Text, "Long"},
              {TagType::Delim, "_"}, {TagType::Text, "Name"}, {TagType::Delim, "-"},
              {TagType::Series, "N"}, {TagType::Delim, "."}, {TagType::Date, "2019"},
              {TagType::Delim, "."}, {TagType::Text, "x264"}, {TagType::Delim, "."},
              {TagType::Other, "a\xff\xffx"}},  // [^ .] steps over the bad bytes
             "small");
}

// Repeats piece and then cuts to exactly size bytes, so the last copy may be partial. The expected
// tag counts below depend on that remainder. An empty piece would never end the loop.
std::string RepeatedTo(std::string_view piece, std::size_t size) {
  std::string out;
  while (out.size() < size) out += piece;
  out.resize(size);
  return out;
}

// 64 KiB of one short piece, alone or inside a name: read exactly as a short name of the
// same shape would be. A step that looked at the rest of the name again at every word
// (or copied it) would make such names take minutes; here only the result is checked.
TEST(ParsePropertyTest, LongRunsOfOnePiece) {
  constexpr std::size_t kSize = 64 << 10;
  const struct {
    std::string Piece;
    bool InName;  // "Title." + run + "-GRP", else the run alone
    // Counts follow from the cut. "[a]" fits 21845 times into 65536 bytes with one "[" left over.
    // That makes 21845 words and 21846 delimiter runs, plus "Title", "-" and "GRP": 43694 tags.
    std::size_t Tags;
    std::string Title;
    tagsift::Type Type;
    std::int64_t Series, Episode;
  } cases[] = {
      {".", false, 1, "", Type::Unknown, 0, 0},
      {"-", false, 1, "", Type::Unknown, 0, 0},
      {"[", false, 1, "", Type::Unknown, 0, 0},
      {"(", false, 1, "", Type::Unknown, 0, 0},
      {"_", false, 1, "", Type::Unknown, 0, 0},
      {"a.", true, 65540, "Title" + RepeatedTo(" a", kSize), Type::Unknown, 0, 0},
      {"A.", true, 65540, "Title " + RepeatedTo("A.", kSize), Type::Unknown, 0, 0},
      {"\xff.", true, 65540, "Title" + RepeatedTo(" \xff", kSize), Type::Unknown, 0, 0},
      {"x", true, 5, "Title " + RepeatedTo("x", kSize), Type::Unknown, 0, 0},
      {"(a", true, 65539, "Title", Type::Unknown, 0, 0},
      {"[a]", true, 43694, "Title", Type::Unknown, 0, 0},
      {"S01E01.", true, 18729, "Title", Type::Episode, 1, 1},
      {"- 01 ", true, 26218, "Title", Type::Episode, 0, 1},
  };
  for (const auto& c : cases) {
    const std::string run = RepeatedTo(c.Piece, kSize);
    const std::string name = c.InName ? "Title." + run + "-GRP" : run;
    const Release r = ParseString(name);
    const std::string what = "\"" + c.Piece + "\" repeated";
    ASSERT_EQ(CoverageProblem(name, r.Tags), "") << what;
    EXPECT_EQ(r.Tags.size(), c.Tags) << what;
    EXPECT_EQ(r.Title, c.Title) << what;
    EXPECT_EQ(r.Type, c.Type) << what;
    EXPECT_EQ(r.Series, c.Series) << what;
    EXPECT_EQ(r.Episode, c.Episode) << what;
    EXPECT_EQ(r.Group, c.InName ? "GRP" : "") << what;
    if (!c.InName) {
      // A name of delimiters only is one delimiter run.
      EXPECT_TRUE(r.Tags.at(0).Is({TagType::Delim})) << what;
    }
  }
}

// The expected strings are computed on this thread first, so the shared parser already exists when
// the workers start. The test is about parsing at the same time, not about building the parser.
TEST(ParsePropertyTest, ConcurrentParsesAgree) {
  const std::vector<std::string> names = ReleaseNames();
  std::vector<std::string> want;
  for (const std::string& n : names) want.push_back(DefaultParser().ParseRelease(n).Format('e'));
  std::vector<std::thread> threads;
  // One counter per thread, and each worker writes only its own element, so no lock is needed.
  // They are read after all joins.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < names.size(); ++k) {
          if (ParseString(names[k]).Format('e') != want[k]) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace tagsift
