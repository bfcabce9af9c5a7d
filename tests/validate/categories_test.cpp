#include <gtest/gtest.h>

#include <string>

#include "tree.hpp"
#include "validate/categories.hpp"

namespace relvet::validate {
namespace {

TEST(FolderName, LastRealElement) {
  const std::pair<std::string, std::string> cases[] = {
      {"/r/Some.Movie.2019.1080p.BluRay.x264-GRP", "Some.Movie.2019.1080p.BluRay.x264-GRP"},
      {"/r/Rel-GRP/", "Rel-GRP"},
      {"/r/Rel-GRP///", "Rel-GRP"},
      {"Rel-GRP", "Rel-GRP"},
      {"/", ""},
      {"//", ""},
      {"/r/Rel\\", "Rel"},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(folderName(path), want) << path;
}

TEST(DetectCategory, ForcedCategoryIsTakenAsGiven) {
  EXPECT_EQ(DetectCategory("/r/whatever", "movie"), "movie");
  EXPECT_EQ(DetectCategory("/", "Any Key"), "Any Key");
}

TEST(FindFoldersRecursive, NeverFailsAndKeepsOnlyReleases) {
  relvet::testutil::TempTree tree;
  tree.add({"Plain/inner/", "notes/", "file.txt"});
  tree.link("Plain", "loop");
  // No folder name here reads as a release, forced category or not.
  EXPECT_TRUE(FindFoldersRecursive(tree.path(), "movie").empty());
  EXPECT_TRUE(FindFoldersRecursive(tree.path("missing"), "").empty());
}

}  // namespace
}  // namespace relvet::validate
