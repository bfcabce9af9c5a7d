/*
 * Guards the preset that is built into the program, and the lookups on a decoded config. The
 * embedded text is compared with its source file byte by byte, then decoded and checked against
 * tables of the expected rules. The remaining tests use it and small custom documents to show the
 * order of category names and the difference between the tolerant FindCategory and the exact
 * lookups.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "preset/preset.hpp"

namespace relvet::preset {
namespace {

std::string SourceFile() {
  // Binary mode keeps any carriage return, so the check for one below means something. A file that
  // does not open gives an empty string, which fails the size check.
  std::ifstream in(RELVET_PRESET_SOURCE, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(DefaultPreset, EmbeddedBytesAreTheSourceFile) {
  std::string source = SourceFile();
  // Fixed on purpose apart from the comparison below: an edit to the source file changes both
  // sides of that one, but not this number, which must be updated by hand.
  EXPECT_EQ(source.size(), 6203u);
  EXPECT_EQ(DefaultPresetContent(), source);
  EXPECT_TRUE(source.starts_with("---\nschema_version: 1\nrules:\n  app:\n"));
  EXPECT_TRUE(source.ends_with("description: \"Requires at least two subfolders\"\n"));
  EXPECT_EQ(source.find('\t'), std::string::npos);
  EXPECT_EQ(source.find('\r'), std::string::npos);
}

TEST(DefaultPreset, DecodesToTheCategoryTables) {
  auto config = ParsePresets(DefaultPresetContent());
  ASSERT_TRUE(config) << config.error().Text();
  EXPECT_EQ(config->SchemaVersion, 1);

  const std::pair<const char*, size_t> counts[] = {
      {"app", 4},     {"audiobook", 5}, {"book", 4},     {"comic", 4},
      {"education", 4}, {"episode", 8}, {"game", 4},     {"magazine", 4},
      {"movie", 8},   {"music", 5},     {"series", 1},
  };
  // With the sizes equal and each listed name found, there can be no further category.
  ASSERT_EQ(config->Rules.size(), std::size(counts));
  for (auto [name, count] : counts) {
    SCOPED_TRACE(name);
    auto rules = config->GetRulesForCategory(name);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->size(), count);
    EXPECT_TRUE(config->GetDenyUnexpected(name));
  }

  // The values follow the order of the fields in Rule, so this table depends on that order. The
  // regex is a raw string with the backslashes the decoded pattern must have; it fits names such
  // as "a.r00" or "a.s15".
  const Rule movie[] = {
      {"*.rar", "", 1, 1, "Requires only one .rar file", false},
      {"*.sfv", "", 1, 1, "Requires only one .sfv file", false},
      {"*.nfo", "", 1, 1, "Requires only one .nfo file", false},
      {"Sample", "dir", 1, 1, "Requires only one Sample folder", false},
      {"Sample/*.{mkv,mp4}", "", 1, 1,
       "Requires only one *.{mkv,mp4} file inside the Sample folder", false},
      {R"(.*\.[r-z]\d{2}$)", "", 1, 0, "Requires at least one .r?? file", true},
      {"Proof", "dir", 0, 1, "Allows Proof folder, but not required", false},
      {"Proof/*.jpg", "", 0, 0, "Allows any amount of .jpg files in the Proof folder", false},
  };
  for (const char* name : {"movie", "episode"}) {
    auto rules = *config->GetRulesForCategory(name);
    ASSERT_EQ(rules.size(), std::size(movie));
    for (size_t i = 0; i < rules.size(); ++i) {
      SCOPED_TRACE(testing::Message() << name << " rule " << i + 1);
      EXPECT_EQ(rules[i].Pattern, movie[i].Pattern);
      EXPECT_EQ(rules[i].Type, movie[i].Type);
      EXPECT_EQ(rules[i].Min, movie[i].Min);
      EXPECT_EQ(rules[i].Max, movie[i].Max);
      EXPECT_EQ(rules[i].Description, movie[i].Description);
      EXPECT_EQ(rules[i].Regex, movie[i].Regex);
    }
  }

  auto education = *config->GetRulesForCategory("education");
  EXPECT_EQ(education[3].Description, "It usually contains one or more .r?? files");
  auto music = *config->GetRulesForCategory("music");
  EXPECT_EQ(music[3].Pattern, "*.{mp3,flac}");
  auto series = *config->GetRulesForCategory("series");
  EXPECT_EQ(series[0].Pattern, "*");
  EXPECT_EQ(series[0].Type, "dir");
  EXPECT_EQ(series[0].Min, 2);
}

// Names come sorted by byte and not in the order of the file: "F" is 0x46, "_" is 0x5F and "z" is
// 0x7A, so capitals come before the underscore and small letters last.
TEST(DefaultPreset, CategoriesInByteOrder) {
  EXPECT_EQ(ParsePresets(DefaultPresetContent())->CategoryNames(),
            (std::vector<std::string>{"app", "audiobook", "book", "comic", "education", "episode",
                                      "game", "magazine", "movie", "music", "series"}));
  auto custom = *ParsePresets("rules: {zines: {deny_unexpected: false}, Films: "
                              "{deny_unexpected: false}, _x: {deny_unexpected: false}}\n");
  EXPECT_EQ(custom.CategoryNames(), (std::vector<std::string>{"Films", "_x", "zines"}));
}

// A category the user names: the exact key first, then the only key equal without regard
// to case.
TEST(DefaultPreset, FindCategory) {
  auto config = *ParsePresets(
      "rules:\n  movie: {deny_unexpected: true}\n  Tv: {deny_unexpected: true}\n"
      "  tv: {deny_unexpected: true}\n  Stra\u00dfe: {deny_unexpected: true}\n");
  // "Tv" and "tv" are both found although they differ only in case, because an exact match wins
  // before others are counted. Spaces are not trimmed and no prefix is accepted.
  const std::pair<const char*, const char*> cases[] = {
      {"movie", "movie"},
      {"Movie", "movie"},
      {"MOVIE", "movie"},
      {"Tv", "Tv"},
      {"tv", "tv"},
      {"TV", nullptr},  // two keys would do
      {"tV", nullptr},
      {"STRA\u00dfE", "Stra\u00dfe"},
      {"movie ", nullptr},
      {"movies", nullptr},
      {"", nullptr},
  };
  for (const auto& [name, want] : cases) {
    auto got = config.FindCategory(name);
    if (want == nullptr) {
      EXPECT_FALSE(got) << name << " gave " << got.value_or("");
    } else {
      // The placeholder makes a missing result fail with a readable value instead of throwing.
      EXPECT_EQ(got.value_or("(none)"), want) << name;
    }
  }
}

// These lookups do not fold case, so a name typed by the user has to go through FindCategory first
// and its result be passed on.
TEST(DefaultPreset, LookupsAreExact) {
  auto config = *ParsePresets(DefaultPresetContent());
  auto missing = config.GetRulesForCategory("Movie");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Text(), "no rules found for category: Movie");
  EXPECT_FALSE(config.GetDenyUnexpected("Movie"));
  EXPECT_FALSE(config.GetDenyUnexpected(""));
}

}  // namespace
}  // namespace relvet::preset
