/*
 * Checks how entries of a release folder are counted by pattern and how a rule turns that count
 * into a verdict. Each case builds a FolderListing over a temporary tree and passes it to
 * CountMatches or ValidateRule. A faulty pattern gives a count of zero, whereas a folder that
 * cannot be listed gives an error, which ValidateRule carries in its result. Names differing only
 * in case need a case-sensitive file system.
 */
#include <gtest/gtest.h>

#include <string>

#include "tree.hpp"
#include "validate/rules.hpp"

namespace relvet::validate {
namespace {

// A release folder with a bit of everything.
class Counting : public ::testing::Test {
 protected:
  void SetUp() override {
    // The top level holds six files and the folders Sample, sample, Proof and Subs; the link added
    // below is the seventh non-folder. The counts in Modes rest on this, so a new entry here
    // changes them.
    tree_.Add({"a.rar", "a.r00", "a.r01", "a.sfv", "a.nfo", "RELEASE.NFO",
               "Sample/a-sample.mkv", "Sample/b.mp4", "Sample/c.txt", "Sample/extra/d.mkv",
               "sample/x.mkv", "Proof/cover.jpg", "Proof/back.jpg", "Subs/"});
    tree_.Link("Sample", "Linked");
  }
  relvet::testutil::TempTree tree_;
};

TEST_F(Counting, Modes) {
  // Matches a.r00 and a.r01 but not a.rar, as two digits must follow the letter.
  const std::string rar = R"(.*\.[r-z]\d{2}$)";
  struct Case {
    std::string Pattern;
    bool Dirs, Regex;
    int64_t Want;
  } cases[] = {
      {"*.nfo", false, false, 1},
      {"*.{nfo,NFO}", false, false, 2},
      {rar, false, true, 2},
      {"Sample", true, false, 1},
      {"Sample", false, false, 0},
      {"*", true, false, 4},        // the link to a folder is no folder
      {"*", false, false, 7},       // ... but counts as a file
      {"Linked", false, false, 1},
      // A '/' counts files inside the matching sub-folders, with or without braces.
      {"Sample/*.{mkv,mp4}", false, false, 2},
      {"Sample/*.{mkv,mp4}", true, false, 2},
      {"{Proof,Sample}/*.jpg", false, false, 2},
      {"{Proof,Sample}/*", false, false, 5},
      {"Sample/*.{txt}", false, false, 1},
      {"Proof/*.jpg", false, false, 2},
      {"Sample/*.mkv", false, false, 1},
      {"S*/*", false, false, 3},
      {"Nothing/*", false, false, 0},
      // Faulty patterns only lower the count.
      {"(abc", false, true, 0},
      {"[", false, false, 0},
      {"[/{a}", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pattern);
    FolderListing listing(tree_.Path());
    auto got = CountMatches(listing, c.Pattern, c.Dirs, c.Regex);
    // Must stop the test on failure, because the next line reads the value.
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(*got, c.Want);
  }
}

TEST_F(Counting, MissingFolder) {
  // Building the listing for a missing folder does not fail; the error arrives with the count.
  FolderListing listing(tree_.Path("nope"));
  auto got = CountMatches(listing, "*", false, false);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Text(),
            "failed to read directory: open " + tree_.Path("nope") + ": no such file or directory");
}

TEST(ValidateRule, BoundsAndMessages) {
  relvet::testutil::TempTree tree;
  tree.Add({"a.nfo", "b.nfo", "c.nfo", "Sub/"});
  // The two numbers in a rule are the minimum and the maximum, and zero or less means no bound.
  // With 3 matches, a minimum of 4 and a maximum of 1 are both broken, and the minimum is the one
  // reported. Only the exact type "dir" counts folders: "Dir" counts the 3 files instead of the
  // single folder.
  struct Case {
    relvet::preset::Rule Rule;
    int64_t Matched;
    const char* Error;  // nullptr: valid
  } cases[] = {
      {{"*.nfo", "", 1, 1, "one", false}, 3, "found 3 matches, but maximum allowed is 1"},
      {{"*.txt", "", 1, 1, "one", false}, 0, "found 0 matches, but minimum required is 1"},
      {{"*.nfo", "", 4, 1, "", false}, 3, "found 3 matches, but minimum required is 4"},
      {{"*.nfo", "", 2, 1, "", false}, 3, "found 3 matches, but maximum allowed is 1"},
      {{"*", "dir", 2, 0, "", false}, 1, "found 1 matches, but minimum required is 2"},
      {{"*", "Dir", 2, 0, "", false}, 3, nullptr},
      {{"*.nfo", "", 0, 0, "", false}, 3, nullptr},
      {{"*.nfo", "", -5, -1, "", false}, 3, nullptr},
      {{"*.nfo", "", 3, 3, "", false}, 3, nullptr},
      {{"(abc", "", 1, 0, "", true}, 0, "found 0 matches, but minimum required is 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rule.Pattern + " " + c.Rule.Type);
    FolderListing listing(tree.Path());
    RuleResult r = ValidateRule(listing, c.Rule);
    EXPECT_EQ(r.Matched, c.Matched);
    EXPECT_EQ(r.Description, c.Rule.Description);
    EXPECT_EQ(r.Rule.Pattern, c.Rule.Pattern);
    EXPECT_EQ(r.Valid, c.Error == nullptr);
    if (c.Error == nullptr) {
      EXPECT_FALSE(r.Error.has_value());
    } else {
      ASSERT_TRUE(r.Error.has_value());
      EXPECT_EQ(r.Error->Text(), c.Error);
    }
  }
}

TEST(ValidateRule, UnlistableFolder) {
  relvet::testutil::TempTree tree;
  tree.Add({"file"});
  FolderListing listing(tree.Path("file"));
  // Without bounds a count of 0 would pass, so the rule fails here only because the path is a file
  // and cannot be listed. The description is still filled in.
  RuleResult r = ValidateRule(listing, Rule{"*", "", 0, 0, "any", false});
  EXPECT_FALSE(r.Valid);
  EXPECT_EQ(r.Matched, 0);
  EXPECT_EQ(r.Description, "any");
  ASSERT_TRUE(r.Error.has_value());
  EXPECT_EQ(r.Error->Text(),
            "failed to read directory: open " + tree.Path("file") + ": not a directory");
}

}  // namespace
}  // namespace relvet::validate
