// The built-in list as a whole: its split into once and scan lexers, the parser's worked
// name, and that the tags of every benchmark name spell the name again.
#include <fstream>
#include <thread>

#include "lexcase.hpp"
#include "tagsift/text.hpp"
#include "covered.hpp"

namespace tagsift::testing {
namespace {

// Checks the built-in lexers as one list, through the single parser that BuiltinParser shares
// between tests. The split into once and scan lexers is pinned by counts, and a few names are
// compared tag by tag. Benchmark and odd names are only checked for coverage, where
// CoverageProblem returns an empty string when the tags spell the name. Finally the benchmark
// names are parsed from several threads and compared with a serial run.
std::vector<std::string> BenchmarkNames() {
  std::ifstream in(TAGSIFT_NAMES);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

TEST(BuiltinLexersTest, FourOnceAndTwentyFourScanLexers) {
  EXPECT_EQ(BuiltinLexers().size(), 28u);
  const TagParser& p = BuiltinParser();
  EXPECT_EQ(p.OnceCount(), 4u);
  ASSERT_EQ(p.ScanCount(), 24u);
  // Adding or moving a scan lexer ahead of the version lexer shifts its position, and the 10 below
  // has to follow.
  for (std::size_t k = 0; k < p.NotFirst().size(); ++k) {
    // Scan position 10 is list position 14, the version lexer.
    EXPECT_EQ(p.NotFirst()[k], k == 10) << k;
  }
}

TEST(BuiltinLexersTest, WorkedNames) {
  // A run of delimiters is cut after three bytes, so four dots give a tag of three and a tag of
  // one.
  const LexCase cases[] = {
      {"Some.Movie.2019.1080p.BluRay.x264-GRP",
       {"Text:Some|Some", "Delim:.|.", "Text:Movie|Movie", "Delim:.|.", "Date:2019|2019||",
        "Delim:.|.", "Resolution:1080p|1080p|", "Delim:.|.", "Source:BluRay|BluRay|",
        "Delim:.|.", "Codec:x264|x264", "Delim:-|-", "Group:GRP|GRP"},
       11},
      {"A...B", {"Text:A|A", "Delim:...|...", "Text:B|B"}, 3},
      {"A....B", {"Text:A|A", "Delim:...|...", "Delim:.|.", "Text:B|B"}, 4},
      {"Caf\xC3\xA9.2019", {"Text:Caf\xC3\xA9|Caf\xC3\xA9", "Delim:.|.", "Date:2019|2019||"}, 3},
      {"", {}, 0},
  };
  for (const LexCase& c : cases) ExpectTags(c);
}

TEST(BuiltinLexersTest, BenchmarkNamesAreCovered) {
  const std::vector<std::string> names = BenchmarkNames();
  // A file that fails to open yields no names, and the loop below would then pass without checking
  // a single one.
  ASSERT_GT(names.size(), 100u);
  for (const std::string& name : names) {
    const Parsed p = BuiltinParser().Parse(name);
    EXPECT_EQ(CoverageProblem(name, p.Tags), "") << name;
  }
}

// Odd names: invalid UTF-8, control bytes, every delimiter, markers cut short at the end.
TEST(BuiltinLexersTest, OddNamesAreCovered) {
  // The literal is split after \x01 because a hex escape would take the following D as another
  // digit. The last name passes its length, 11, since a plain C string would end at the zero byte.
  const std::string names[] = {
      "\xFF\xFE.S01E02.\x80-GRP",
      "Title.\xE2\xAD\x90.2019\xEF\xB8\x8F",
      "(((((",
      "[[[]]]{{}}-={}=-",
      "Show.S01E",
      "Show.S01_D_02.x",
      "Show - 05_(",
      "Title.2019-",
      "-",
      "Title.(",
      "Title [REQ]\t[ABCD1234] ",
      "e\xBC.DD60_\x01" "D 2",
      std::string("Title\0.2019", 11),
  };
  for (const std::string& name : names) {
    const Parsed p = BuiltinParser().Parse(name);
    EXPECT_EQ(CoverageProblem(name, p.Tags), "") << Quote(name);
  }
}

TEST(BuiltinLexersTest, ConcurrentParsesAgree) {
  const std::vector<std::string> names = BenchmarkNames();
  std::vector<std::vector<std::string>> expected;
  for (const std::string& name : names) {
    expected.push_back(CompactTags(BuiltinParser().Parse(name).Tags));
  }
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each thread writes only its own slot of mismatches and just reads names and expected, so no
    // lock is needed. The index t is captured by value because the loop changes it.
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (CompactTags(BuiltinParser().Parse(names[k]).Tags) != expected[k]) ++mismatches[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace tagsift::testing
