/*
 * Checks which paths of a folder tree FindUnexpectedFiles reports as covered by no rule. A
 * parameterised test runs trees against categories of the default preset, and separate tests cover
 * an empty rule list, hand-written rules and a folder that cannot be read. The path is the same in
 * each: wrap a folder in a FolderListing, pass it on with the rules, then compare the paths with
 * their order, or the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preset/preset.hpp"
#include "tree.hpp"
#include "validate/rules.hpp"

namespace relvet::validate {
namespace {

using Paths = std::vector<std::string>;

const preset::PresetConfig& Defaults() {
  static const preset::PresetConfig kConfig = *preset::ParsePresets(preset::DefaultPresetContent());
  return kConfig;
}

struct Case {
  const char* Name;
  const char* Category;
  Paths Tree;  // trailing '/' makes a folder
  Paths Want;
};

const Paths kMovie = {"a.rar", "a.r00", "a.sfv", "a.nfo", "Sample/a-sample.mkv"};

// The base is taken by value, so extending it leaves the shared kMovie as it was.
Paths Plus(Paths base, const Paths& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

class Unexpected : public testing::TestWithParam<Case> {};

TEST_P(Unexpected, Lists) {
  relvet::testutil::TempTree tree;
  // Added one at a time because Add takes an initializer_list, which cannot be made from a vector.
  for (const std::string& p : GetParam().Tree) tree.Add({p});
  auto rules = Defaults().GetRulesForCategory(GetParam().Category);
  ASSERT_TRUE(rules);
  FolderListing listing(tree.Path());
  auto got = FindUnexpectedFiles(listing, *rules);
  ASSERT_TRUE(got) << got.error().Text();
  EXPECT_EQ(*got, GetParam().Want);
}

// Only surplus paths are expected, not missing files: FileNamedLikeFolder has a lone a.rar and
// still wants just Proof. The lambda turns Name into the test's name, so it must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    DefaultPreset, Unexpected,
    testing::Values(
        Case{"CleanMovie", "movie", kMovie, {}},
        Case{"CleanEpisodeWithProof", "episode",
             Plus(kMovie, {"a.r01", "Proof/cover.jpg", "Proof/back.jpg"}), {}},
        // Byte order: upper case first, and a sub-folder's entries at its place.
        Case{"StrayFilesInOrder", "movie",
             Plus(kMovie, {"notes.txt", "Sample/readme.txt", "Zed.txt"}),
             {"Sample/readme.txt", "Zed.txt", "notes.txt"}},
        Case{"UnknownFolderReportedWhole", "movie", Plus(kMovie, {"Subs/a.srt", "Subs/b.srt"}),
             {"Subs"}},
        Case{"FolderInsideSample", "movie", Plus(kMovie, {"Sample/extra/a-sample.mkv"}),
             {"Sample/extra"}},
        Case{"LowerCaseSample", "movie", Plus(kMovie, {"sample/a.mkv"}), {"sample"}},
        Case{"ProofAllowsOnlyJpg", "movie", Plus(kMovie, {"Proof/cover.png", "Proof/cover.jpg"}),
             {"Proof/cover.png"}},
        Case{"CaseMatters", "movie", Plus(kMovie, {"A.NFO"}), {"A.NFO"}},
        Case{"FileNamedLikeFolder", "movie", {"a.rar", "Proof"}, {"Proof"}},
        Case{"SeriesFoldersAcceptedWhole", "series",
             {"S01/e1.rar", "S01/junk/", "S02/e2.rar", "series.nfo"}, {"series.nfo"}},
        Case{"AppDeniesAnyFolder", "app",
             {"a.nfo", "file_id.diz", "a.zip", "Extras/x"}, {"Extras"}},
        Case{"MusicBraces", "music",
             {"a.m3u", "a.sfv", "a.nfo", "01.mp3", "02.flac", "03.ogg"}, {"03.ogg"}}),
    [](const auto& testInfo) { return testInfo.param.Name; });

TEST(UnexpectedRules, NoRulesMeansEverythingIsUnexpected) {
  relvet::testutil::TempTree tree;
  tree.Add({"b.txt", "A/", "A/inner.txt", "c/"});
  FolderListing listing(tree.Path());
  // With no rules a folder is reported by itself, without A/inner.txt, since its contents are
  // covered by the one entry.
  auto got = FindUnexpectedFiles(listing, {});
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (Paths{"A", "b.txt", "c"}));
}

TEST(UnexpectedRules, SubFolderRulesWithoutBracesAndRegex) {
  relvet::testutil::TempTree tree;
  tree.Add({"Extras/a.txt", "Extras/b.bin", "Extras/c.txt", "Other/a.txt", "top.txt"});
  tree.Link("a.txt", "Extras/link.txt");
  // A pattern is split at its slash and each part is matched on its own, which is why ^Oth.*$ can
  // carry its own anchors. *.TXT does not cover top.txt because case counts.
  const preset::Rule rules[] = {
      {"Extras/*.txt", "", 0, 0, "", false},   // file part marks the .txt files
      {"^Oth.*$/a\\.txt", "", 0, 0, "", true},  // both parts as regular expressions
      {"*.TXT", "", 0, 0, "", false},
  };
  FolderListing listing(tree.Path());
  auto got = FindUnexpectedFiles(listing, rules);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (Paths{"Extras/b.bin", "top.txt"}));
}

TEST(UnexpectedRules, FolderThatCannotBeListed) {
  relvet::testutil::TempTree tree;
  FolderListing listing(tree.Path("missing"));
  // The listing was constructed without reporting a failure; the error comes out of this check,
  // and even an empty rule list gets that error and not an empty result.
  auto got = FindUnexpectedFiles(listing, {});
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(), "failed to read directory: open " + tree.Path("missing") +
                                    ": no such file or directory");
}

}  // namespace
}  // namespace relvet::validate
