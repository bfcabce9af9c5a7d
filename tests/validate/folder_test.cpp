/*
 * Runs folder validation against real temporary trees, from listing a folder through matching
 * rules to the final list of errors. The validation tests build a TempTree, pick the rules of a
 * category from a parsed preset and compare the verdict, error texts and unexpected paths. The
 * last test works on FolderListing directly, because one listing has to serve several checks of
 * the same folder.
 */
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

// Parsed on the first call and then shared by reference. The parse result is dereferenced
// unchecked, so the default preset has to be valid.
const preset::PresetConfig& Defaults() {
  static const preset::PresetConfig kConfig = *preset::ParsePresets(preset::DefaultPresetContent());
  return kConfig;
}

Texts ErrorTexts(const ValidationResult& r) {
  Texts out;
  for (const auto& e : r.Errors) out.push_back(e.Text());
  return out;
}

// An initializer_list because TempTree::Add takes one; at namespace scope its strings live as long
// as the program.
const std::initializer_list<std::string> kMovie = {"a.rar", "a.r00", "a.sfv", "a.nfo",
                                                   "Sample/a-sample.mkv"};

TEST(ValidateFolder, Outcomes) {
  // A result is kept for each rule, passed or not, hence 8 even for a clean movie. Category names
  // are matched exactly, so Movie finds no rules. Checked as series, the tree has one folder,
  // Sample, where two are required.
  struct Case {
    const char* Name;
    std::vector<std::string> Extra;  // added to a clean movie release
    std::string Category;
    bool Valid;
    size_t Rules;
    Texts Errors;
    Texts Unexpected;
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
    SCOPED_TRACE(c.Name);
    relvet::testutil::TempTree tree;
    tree.Add(kMovie);
    for (const auto& p : c.Extra) tree.Add({p});
    ValidationResult r = ValidateFolder(tree.Path(), Defaults(), c.Category);
    EXPECT_EQ(r.FolderPath, tree.Path());
    EXPECT_EQ(r.Category, c.Category);
    EXPECT_EQ(r.Valid, c.Valid);
    EXPECT_EQ(r.RuleResults.size(), c.Rules);
    EXPECT_EQ(ErrorTexts(r), c.Errors);
    EXPECT_EQ(r.UnexpectedFiles, c.Unexpected);
  }
}

TEST(ValidateFolder, RuleErrorsInPresetOrderAndNoUnexpectedCheckWhenAllowed) {
  // Having no .nfo misses the first minimum, and folders A and B exceed the second rule's limit of
  // 1. The third rule sets no limits, so its single match is only counted.
  auto config = preset::ParsePresets(
      "rules:\n"
      "  loose:\n"
      "    deny_unexpected: false\n"
      "    rules:\n"
      "      - {pattern: '*.nfo', min: 1}\n"
      "      - {pattern: '*', type: dir, max: 1}\n"
      "      - {pattern: '*.txt', description: counted}\n");
  ASSERT_TRUE(config) << config.error().Text();
  relvet::testutil::TempTree tree;
  tree.Add({"A/", "B/", "x.txt", "junk.bin"});
  ValidationResult r = ValidateFolder(tree.Path(), *config, "loose");
  EXPECT_FALSE(r.Valid);
  EXPECT_EQ(ErrorTexts(r), (Texts{"found 0 matches, but minimum required is 1",
                                  "found 2 matches, but maximum allowed is 1"}));
  ASSERT_EQ(r.RuleResults.size(), 3u);
  EXPECT_EQ(r.RuleResults[2].Matched, 1);
  EXPECT_TRUE(r.RuleResults[2].Valid);
  EXPECT_EQ(r.RuleResults[2].Description, "counted");
  EXPECT_TRUE(r.UnexpectedFiles.empty());
}

TEST(ValidateFolder, UnlistableFolderFailsEveryRuleAndTheUnexpectedCheck) {
  relvet::testutil::TempTree tree;
  tree.Add({"file"});
  // A regular file is passed as the folder, so the listing fails. The one series rule reports
  // that, and the unexpected check reports it again with its own prefix.
  ValidationResult r = ValidateFolder(tree.Path("file"), Defaults(), "series");
  const std::string why = "failed to read directory: open " + tree.Path("file") +
                          ": not a directory";
  EXPECT_FALSE(r.Valid);
  ASSERT_EQ(r.RuleResults.size(), 1u);
  EXPECT_EQ(r.RuleResults[0].Matched, 0);
  EXPECT_EQ(ErrorTexts(r), (Texts{why, "failed to check for unexpected files: " + why}));
}

TEST(FolderListing, ReadsEachFolderOnce) {
  relvet::testutil::TempTree tree;
  tree.Add({"a.nfo", "Sample/s.mkv"});
  FolderListing listing(tree.Path());
  // Has to run before the removals: the later counts of 1 need both the root and Sample to have
  // been read by now.
  auto before = CountMatches(listing, "Sample/*.{mkv}", false, false);
  std::filesystem::remove(tree.Path("a.nfo"));
  std::filesystem::remove(tree.Path("Sample/s.mkv"));
  // Later checks of the same folder see the same listing as the first one.
  EXPECT_EQ(*CountMatches(listing, "*.nfo", false, false), 1);
  EXPECT_EQ(*before, 1);
  EXPECT_EQ(*CountMatches(listing, "Sample/*.{mkv}", false, false), 1);
  // Only surplus entries are looked for, so the absence of any .rar file does not matter here.
  auto unexpected = FindUnexpectedFiles(listing, Defaults().GetRulesForCategory("movie").value());
  ASSERT_TRUE(unexpected);
  EXPECT_TRUE(unexpected->empty());
  // A fresh listing sees the change.
  FolderListing fresh(tree.Path());
  EXPECT_EQ(*CountMatches(fresh, "*.nfo", false, false), 0);
}

}  // namespace
}  // namespace relvet::validate
