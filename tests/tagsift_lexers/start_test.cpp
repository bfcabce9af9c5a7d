// The first-byte sets that let the scan skip lexers: never smaller than what the pattern
// can really start with.
#include <gtest/gtest.h>

#include <fstream>

#include "tagsift/lexers/start.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/normalize.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/reutil/reutil.hpp"
#include "tagsift/text.hpp"

namespace tagsift::lexers {
namespace {

ByteSet bytes(std::string_view chars, bool high) {
  ByteSet s;
  for (char c : chars) s.set(static_cast<unsigned char>(c));
  if (high) {
    for (int b = 0x80; b < 0x100; ++b) s.set(static_cast<std::size_t>(b));
  }
  return s;
}

TEST(FirstBytesTest, Patterns) {
  const ByteSet all = ByteSet().set();
  ByteSet notLower = ~bytes("abcdefghijklmnopqrstuvwxyz", false);
  const struct {
    std::string pattern;
    ByteSet want;
  } cases[] = {
      {"^abc", bytes("a", false)},
      {"(?i)^abc", bytes("aA", true)},  // folding reaches the Kelvin sign and the long s
      {"^(?:foo|bar)", bytes("fb", false)},
      {"(?i)^(?-i:PS)x", bytes("P", false)},
      {"(?i)^(?:a(?-i)b|c)", bytes("aAc", true)},  // flags last to the group's end
      {R"(^\d+x)", bytes("0123456789", false)},
      {"^a?b*c", bytes("abc", false)},
      {R"(^x{0,2}y)", bytes("xy", false)},
      {R"(^{x)", bytes("{", false)},
      {R"(^\Qa.b\E)", bytes("a", false)},
      {R"(^\Q\E\Qz\E)", bytes("z", false)},
      {R"(^[\-\._ ]x)", bytes("-._ ", false)},
      {R"(^[a-c\d])", bytes("abc0123456789", false)},
      {"^[^a-z]", notLower},
      {"^\xC3\xBC", bytes("", true)},
      {R"(^\bfoo)", bytes("f", false)},
      {R"(^(?P<n>\s)?z)", bytes("\t\n\f\r z", false)},
      {"(?i)^(?:x|$)y", bytes("xXyY", true)},
      // Beyond a start anchor on every path, or able to match nothing: every byte.
      {"abc", all},
      {"^a|b", all},
      {"(?:^a)?b", all},
      {"^a?", all},
      {R"(^\pLx)", all},
      {R"(^[[:alpha:]])", all},
      {"^(", all},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstBytes(c.pattern), c.want) << c.pattern;
}

std::vector<std::string> builtinPatterns() {
  const taginfo::Table infos = taginfo::All();
  auto rows = [&](TagType kind) { return taginfo::RowsOf(infos, ToLower(String(kind))); };
  std::vector<std::string> out;
  for (TagType k : {TagType::Size, TagType::Platform, TagType::Arch, TagType::Source,
                    TagType::Resolution, TagType::Channels, TagType::Other, TagType::Cut,
                    TagType::Edition, TagType::Region, TagType::Container}) {
    out.push_back(reutil::Taginfo("^ib", rows(k)));
  }
  out.push_back(reutil::Taginfo("^b", rows(TagType::Language)));
  for (TagType k : {TagType::Collection, TagType::Codec, TagType::HDR, TagType::Audio}) {
    out.push_back(reutil::Taginfo("^i", rows(k)) + R"((?:\b|[\-\._ ]))");
  }
  for (const auto* list : {&SeriesPatterns(), &DiscSourceYearPatterns(), &DiscPatterns(),
                           &DatePatterns(), &VersionPatterns()}) {
    out.insert(out.end(), list->begin(), list->end());
  }
  out.push_back(R"(^([A-Z\d\-\_\. ]{2,24})\))");
  return out;
}

// At every word start of many names (as written, upper- and lower-cased), a match of a
// built-in pattern starts with a byte of its set.
TEST(FirstBytesTest, BuiltinPatternsNeverMissAMatch) {
  std::vector<std::string> names;
  std::ifstream in(TAGSIFT_NAMES);
  for (std::string line; std::getline(in, line);) {
    names.push_back(line);
    names.push_back(ToUpper(line));
    names.push_back(ToLower(line));
  }
  names.push_back("\xE2\x84\xAA" "CC.\xC5\xBF" "01E02.\x80x264");  // Kelvin sign, long s
  ASSERT_GT(names.size(), 300u);
  for (const std::string& p : builtinPatterns()) {
    const Regex re(p);
    const ByteSet set = FirstBytes(p);
    for (const std::string& name : names) {
      for (std::size_t j = 0; j < name.size(); ++j) {
        if (j > 0 && !isAnyDelim(static_cast<unsigned char>(name[j - 1]))) continue;
        if (re.Find(std::string_view(name).substr(j))) {
          EXPECT_TRUE(set.test(static_cast<unsigned char>(name[j]))) << p << " at " << name.substr(j);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tagsift::lexers
