#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "preset/preset.hpp"
#include "tree.hpp"
#include "validate/batch.hpp"
#include "validate/listing.hpp"

namespace relvet::validate {
namespace {

using Texts = std::vector<std::string>;

const preset::PresetConfig& defaults() {
  static const preset::PresetConfig config = *preset::ParsePresets(preset::DefaultPresetContent());
  return config;
}

Texts errorTexts(const ValidationResult& r) {
  Texts out;
  for (const auto& e : r.Errors) out.push_back(e.text());
  return out;
}

const std::initializer_list<std::string> kMovie = {"a.rar", "a.r00", "a.sfv", "a.nfo",
                                                   "Sample/a-sample.mkv"};

TEST(ValidateFolder, Outcomes) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;  // added to a clean movie release
    std::string category;
    bool valid;
    size_t rules;
    Texts errors;
    Texts unexpected;
  } cases[] = {
      {"clean movie", {}, "movie", true, 8, {}, {}},
      {"clean episode with proof", {"Proof/c.jpg"}, "episode", true, 8, {}, {}},
      {"two nfo and a stray file",
       {"b.nfo", "notes.txt"},
       "movie",
       false,
       8,
       {"found 2 matches, but maximum allowed is 1", "found 1 unexpected file(s)/directory(ies)"},
       {"notes.txt"}},
      {"checked as series",
       {},
       "series",
       false,
       1,
       {"found 1 matches, but minimum required is 2", "found 4 unexpected file(s)/directory(ies)"},
       {"a.nfo", "a.r00", "a.rar", "a.sfv"}},  // every file; the folder is accepted whole
      {"category missing from preset", {}, "Movie", false, 0,
       {"no rules found for category: Movie"}, {}},
      {"no category", {}, "", false, 0, {"unknown or unsupported release category"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relvet::testutil::TempTree tree;
    tree.add(kMovie);
    for (const auto& p : c.extra) tree.add({p});
    ValidationResult r = ValidateFolder(tree.path(), defaults(), c.category);
    EXPECT_EQ(r.FolderPath, tree.path());
    EXPECT_EQ(r.Category, c.category);
    EXPECT_EQ(r.Valid, c.valid);
    EXPECT_EQ(r.RuleResults.size(), c.rules);
    EXPECT_EQ(errorTexts(r), c.errors);
    EXPECT_EQ(r.UnexpectedFiles, c.unexpected);
  }
}

TEST(ValidateFolder, RuleErrorsInPresetOrderAndNoUnexpectedCheckWhenAllowed) {
  auto config = preset::ParsePresets(
      "rules:\n"
      "  loose:\n"
      "    deny_unexpected: false\n"
      "    rules:\n"
      "      - {pattern: '*.nfo', min: 1}\n"
      "      - {pattern: '*', type: dir, max: 1}\n"
      "      - {pattern: '*.txt', description: counted}\n");
  ASSERT_TRUE(config) << config.error().text();
  relvet::testutil::TempTree tree;
  tree.add({"A/", "B/", "x.txt", "junk.bin"});
  ValidationResult r = ValidateFolder(tree.path(), *config, "loose");
  EXPECT_FALSE(r.Valid);
  EXPECT_EQ(errorTexts(r), (Texts{"found 0 matches, but minimum required is 1",
                                  "found 2 matches, but maximum allowed is 1"}));
  ASSERT_EQ(r.RuleResults.size(), 3u);
  EXPECT_EQ(r.RuleResults[2].Matched, 1);
  EXPECT_TRUE(r.RuleResults[2].Valid);
  EXPECT_EQ(r.RuleResults[2].Description, "counted");
  EXPECT_TRUE(r.UnexpectedFiles.empty());
}

TEST(ValidateFolder, UnlistableFolderFailsEveryRuleAndTheUnexpectedCheck) {
  relvet::testutil::TempTree tree;
  tree.add({"file"});
  ValidationResult r = ValidateFolder(tree.path("file"), defaults(), "series");
  const std::string why = "failed to read directory: open " + tree.path("file") +
                          ": not a directory";
  EXPECT_FALSE(r.Valid);
  ASSERT_EQ(r.RuleResults.size(), 1u);
  EXPECT_EQ(r.RuleResults[0].Matched, 0);
  EXPECT_EQ(errorTexts(r), (Texts{why, "failed to check for unexpected files: " + why}));
}

TEST(FolderListing, ReadsEachFolderOnce) {
  relvet::testutil::TempTree tree;
  tree.add({"a.nfo", "Sample/s.mkv"});
  FolderListing listing(tree.path());
  auto before = countMatches(listing, "Sample/*.{mkv}", false, false);
  std::filesystem::remove(tree.path("a.nfo"));
  std::filesystem::remove(tree.path("Sample/s.mkv"));
  // Later checks of the same folder see the same listing as the first one.
  EXPECT_EQ(*countMatches(listing, "*.nfo", false, false), 1);
  EXPECT_EQ(*before, 1);
  EXPECT_EQ(*countMatches(listing, "Sample/*.{mkv}", false, false), 1);
  auto unexpected = findUnexpectedFiles(listing, defaults().GetRulesForCategory("movie").value());
  ASSERT_TRUE(unexpected);
  EXPECT_TRUE(unexpected->empty());
  // A fresh listing sees the change.
  EXPECT_EQ(*countMatches(tree.path(), "*.nfo", false, false), 0);
}

}  // namespace
}  // namespace relvet::validate
