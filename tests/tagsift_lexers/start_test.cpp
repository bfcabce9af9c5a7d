// The start analysis that lets the scan skip lexers, and the row-by-row matching of table
// alternations: neither may ever lose a match of the whole pattern.
#include <gtest/gtest.h>

#include <fstream>

#include "tagsift/lexers/start.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/lexers/rows.hpp"
#include "tagsift/normalize.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/reutil/reutil.hpp"
#include "tagsift/text.hpp"

namespace tagsift::lexers {
namespace {

// Tests two shortcuts against the regular expressions they stand in for. Start rules out positions
// by their leading bytes; it may admit a position that fails to match but must not reject one that
// matches. RowAlternation tries table rows one by one and must agree exactly with the joined
// pattern, groups included. Small tables pin the start analysis by hand, then both shortcuts are
// swept over benchmark and odd names at word starts. Bytes builds the expected sets, with high
// adding every byte from 0x80 up.
ByteSet Bytes(std::string_view chars, bool high) {
  ByteSet s;
  // Plain char may be signed, so without the cast a byte such as 0xE2 could become a huge index
  // and set would throw.
  for (char c : chars) s.set(static_cast<unsigned char>(c));
  if (high) {
    for (int b = 0x80; b < 0x100; ++b) s.set(static_cast<std::size_t>(b));
  }
  return s;
}

TEST(StartTest, FirstBytes) {
  // The full set is the answer when nothing can be ruled out.
  const ByteSet all = ByteSet().set();
  ByteSet notLower = ~Bytes("abcdefghijklmnopqrstuvwxyz", false);
  // Optional parts let later ones come first, so "^a?b*c" can start with a, b or c. The Kelvin
  // sign is encoded E2 84 AA and the long s C5 BF, which is why case folding adds just E2 or C5.
  const struct {
    std::string Pattern;
    ByteSet Want;
  } cases[] = {
      {"^abc", Bytes("a", false)},
      {"(?i)^abc", Bytes("aA", false)},
      {"(?i)^k", Bytes("kK\xE2", false)},  // folding reaches the Kelvin sign
      {"(?i)^[r-t]", Bytes("rRsStT\xC5", false)},  // and the long s
      {"^(?:foo|bar)", Bytes("fb", false)},
      {"(?i)^(?-i:PS)x", Bytes("P", false)},
      {"(?i)^(?:a(?-i)b|c)", Bytes("aAc", false)},  // flags last to the group's end
      {R"(^\d+x)", Bytes("0123456789", false)},
      {"^a?b*c", Bytes("abc", false)},
      {R"(^x{0,2}y)", Bytes("xy", false)},
      {R"(^{x)", Bytes("{", false)},
      {R"(^\Qa.b\E)", Bytes("a", false)},
      {R"(^\Q\E\Qz\E)", Bytes("z", false)},
      {R"(^[\-\._ ]x)", Bytes("-._ ", false)},
      {R"(^[a-c\d])", Bytes("abc0123456789", false)},
      {"^[^a-z]", notLower},
      {"^\xC3\xBC", Bytes("", true)},
      {R"(^\bfoo)", Bytes("f", false)},
      {R"(^(?P<n>\s)?z)", Bytes("\t\n\f\r z", false)},
      {"(?i)^(?:x|$)y", Bytes("xXyY", false)},
      // Beyond a start anchor on every path, or able to match nothing: every byte.
      {"abc", all},
      {"^a|b", all},
      {"(?:^a)?b", all},
      {"^a?", all},
      {R"(^\pLx)", all},
      {R"(^[[:alpha:]])", all},
      {"^(", all},
  };
  // Sets are compared for equality, so one that is too wide fails as well, although it would lose
  // no match.
  for (const auto& c : cases) EXPECT_EQ(FirstBytes(c.Pattern), c.Want) << c.Pattern;
}

// Literals are split after some hex escapes because a following C or digit would be read as part
// of the escape. Both sweeps below use these names for case folding, stray bytes and separators
// that the benchmark file may lack.
std::vector<std::string> OddNames() {
  return {
      "\xE2\x84\xAA" "CC.\xC5\xBF" "01E02.\x80x264",  // Kelvin sign, long s, a stray byte
      "x\xE2\x84\xAA.s\xC5\xBF.d\xFF.ddp\x80",
      "h.264.hi10p.hdr10+.dts-hd.ma.5.1.dd+5.1.web_dl.x.264",
      "S01E01E02.1x02.Vol.2.No.3.05v2.2CD2019.2xDVD9.Disc.1.CDS2",
      "12.31.2019.5th.Jan.2019.Version.10.v1 2 3",
      "Film.Ungek\xC3\xBCrzt.ungekuerzt.UNGEK\xC3\x9CRZT.x",
  };
}

// The table patterns are rebuilt here by hand, so a lexer that gets a new pattern needs an entry
// here before the sweep covers it.
std::vector<std::string> BuiltinPatterns() {
  const taginfo::Table infos = taginfo::All();
  auto rows = [&](TagType kind) { return taginfo::RowsOf(infos, ToLower(String(kind))); };
  std::vector<std::string> out;
  for (TagType k : {TagType::Size, TagType::Platform, TagType::Arch, TagType::Source,
                    TagType::Resolution, TagType::Channels, TagType::Other, TagType::Cut,
                    TagType::Edition, TagType::Region, TagType::Container}) {
    out.push_back(reutil::Taginfo("^ib", rows(k)));
  }
  // Language is the one table kind built without the "i" flag.
  out.push_back(reutil::Taginfo("^b", rows(TagType::Language)));
  for (TagType k : {TagType::Collection, TagType::Codec, TagType::HDR, TagType::Audio}) {
    // A word boundary alone is not enough after a tag ending in a symbol: in "hdr10+.dts" there is
    // none between "+" and ".", so a delimiter is accepted too.
    out.push_back(reutil::Taginfo("^i", rows(k)) + R"((?:\b|[\-\._ ]))");
  }
  for (const auto* list : {&SeriesPatterns(), &DiscSourceYearPatterns(), &DiscPatterns(),
                           &DatePatterns(), &VersionPatterns()}) {
    out.insert(out.end(), list->begin(), list->end());
  }
  out.push_back(R"(^([A-Z\d\-\_\. ]{2,24})\))");
  // In "05_(" the underscore is a word character, so no boundary follows the digits and the second
  // branch takes "_(" instead.
  out.push_back(R"(^(\d{1,4})(\b|[\._ ]?[\-\[\]\(\)\{\}]))");
  return out;
}

// At every word start of many names (as written, upper- and lower-cased), a match of a
// built-in pattern starts with a byte of its set.
TEST(StartTest, BuiltinPatternsNeverMissAMatch) {
  std::vector<std::string> names;
  std::ifstream in(TAGSIFT_NAMES);
  for (std::string line; std::getline(in, line);) {
    names.push_back(line);
    names.push_back(ToUpper(line));
    names.push_back(ToLower(line));
  }
  for (const std::string& odd : OddNames()) names.push_back(odd);
  // Each line adds three spellings and OddNames adds six, so at least 99 lines are needed: 99 * 3
  // + 6 = 303.
  ASSERT_GT(names.size(), 300u);
  for (const std::string& p : BuiltinPatterns()) {
    const Regex re(p);
    const Start start = Start::Of(p);
    // The check below goes one way only and would pass for a Start that admits everything, so the
    // pattern must be known as well.
    EXPECT_TRUE(start.Known()) << p;
    for (const std::string& name : names) {
      for (std::size_t j = 0; j < name.size(); ++j) {
        // Only the start of the name and positions right after a delimiter byte count as word
        // starts.
        if (j > 0 && !IsAnyDelim(static_cast<unsigned char>(name[j - 1]))) continue;
        if (re.Find(std::string_view(name).substr(j))) {
          EXPECT_TRUE(start.Possible(name, j)) << p << " at " << name.substr(j);
        }
      }
    }
  }
}

TEST(StartTest, TwoBytesAndHeads) {
  // Unlike the sweep above, this table also pins the refusals. For "s0xe" the first two bytes fit,
  // and the third is refused because x is no digit.
  const struct {
    std::string Pattern;
    std::string Text;
    bool Possible;
  } cases[] = {
      {"(?i)^ab", "AB", true},
      {"(?i)^ab", "ax", false},
      {"(?i)^ab", "a", false},          // too short
      {R"(^a\b)", "a", true},            // a whole match of one byte
      {"(?i)^(?:abc|xyz)d", "abcd", true},
      {"(?i)^(?:abc|xyz)d", "abxd", false},  // the third byte rules it out
      {"(?i)^(?:abc|xyz)d", "xyzq", false},
      {R"((?i)^s\d{2}e)", "s01e", true},
      {R"((?i)^s\d{2}e)", "s0xe", false},
      {R"((?i)^(?-i:PS)\d)", "ps3", false},
      {R"((?i)^(?-i:PS)\d)", "PS3", true},
      {"(?i)^k", "\xE2\x84\xAA", true},  // the Kelvin sign folds with k
      {"(?i)^s", "\xC5\xBF", true},       // the long s with s
      {"(?i)^a", "\xC3\xA1", false},      // no other non-ASCII letter does
      {"^[^a]", "\xFF", true},             // an invalid byte reads as U+FFFD
      {"^a.", "a\xFF", true},
      {"^.", "\xC3\xA9", true},             // one character of two bytes
      {"^a\xC3\xA9x", "a\xC3\xA9x", true},   // beyond a non-ASCII byte anything may follow
      {"^a\xC3\xA9x", "ab", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Start::Of(c.Pattern).Possible(c.Text, 0), c.Possible)
        << c.Pattern << " on " << c.Text;
  }
}

// Rows matched one by one give what the whole alternation gives, group by group.
TEST(RowAlternationTest, SameAsTheWholePattern) {
  const taginfo::Table infos = taginfo::All();
  auto expressions = [&](std::string_view kind) {
    std::vector<std::string> out;
    for (const taginfo::Row& row : taginfo::RowsOf(infos, kind)) out.push_back(row->RE());
    return out;
  };
  std::vector<std::string> layouts;
  for (const taginfo::Row& row : taginfo::RowsOf(infos, "channels")) {
    // A tag such as "5.1" turns into a pattern that takes "5.1", "5 1" and "51".
    layouts.push_back(Replace(row->Tag(), ".", R"([\._ ]?)", -1));
  }
  // The optional channel layout has a capture group outside the rows, so the audio case also
  // checks that groups of the tail are numbered and filled alike.
  const std::string audioTail =
      R"((?:[\-\._ ]?()" + reutil::Join(false, layouts) + R"())?(?:\b|[\-\._ ]))";
  struct Alternation {
    std::string Head;
    std::string Kind;
    std::string Tail;
  };
  std::vector<Alternation> alternations;
  for (const char* kind : {"size", "platform", "arch", "source", "resolution", "channels",
                           "other", "cut", "edition", "region", "container"}) {
    alternations.push_back({"(?i)^", kind, R"(\b)"});
  }
  alternations.push_back({"^", "language", R"(\b)"});
  for (const char* kind : {"collection", "codec", "hdr"}) {
    alternations.push_back({"(?i)^", kind, R"((?:\b|[\-\._ ]))"});
  }
  alternations.push_back({"(?i)^", "audio", audioTail});
  // The opening parenthesis is optional but the closing one is required, so a match can begin at
  // "(" or just after it.
  alternations.push_back({R"((?i)^\(?)", "genre", R"(\s*\))"});

  std::vector<std::string> texts;
  std::ifstream in(TAGSIFT_NAMES);
  for (std::string line; std::getline(in, line);) {
    for (const std::string& t : {line, ToUpper(line), ToLower(line)}) {
      std::string work = t;
      for (char& c : work) {
        // Each replacement is one byte for one byte, so positions stay the same: "hdr10+.dts"
        // becomes "hdr10 .dts". Both spellings are kept as texts.
        if (c == '_' || c == ',' || c == '+') c = ' ';
      }
      texts.push_back(t);
      texts.push_back(work);
    }
  }
  for (const std::string& odd : OddNames()) texts.push_back(odd);

  for (const Alternation& a : alternations) {
    const RowAlternation rows(a.Head, expressions(a.Kind), a.Tail);
    EXPECT_TRUE(rows.ByRow()) << a.Kind;
    // Compiling the pattern that rows itself reports gives both sides the same expression and
    // group numbering.
    const Regex whole(rows.Pattern());
    std::size_t matches = 0;
    for (const std::string& text : texts) {
      for (std::size_t j = 0; j < text.size(); ++j) {
        if (j > 0 && !IsAnyDelim(static_cast<unsigned char>(text[j - 1]))) continue;
        const std::string_view at = std::string_view(text).substr(j);
        const Match want = whole.Find(at);
        const auto got = rows.Find(at);
        // This must stop the test on a difference, because got is dereferenced below whenever the
        // whole pattern matched.
        ASSERT_EQ(got.has_value(), static_cast<bool>(want)) << a.Kind << " at " << at;
        if (!want) continue;
        ++matches;
        ASSERT_EQ(got->size(), want.Count()) << a.Kind;
        for (std::size_t g = 0; g < want.Count(); ++g) {
          EXPECT_EQ((*got)[g], want[g]) << a.Kind << " group " << g << " at " << at;
        }
      }
    }
    // Two sides that never match would agree everywhere, so each kind has to match at least once
    // for the comparison to mean something.
    EXPECT_GT(matches, 0u) << a.Kind;
  }
}

}  // namespace
}  // namespace tagsift::lexers
