#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  for (const auto& [path, want] : cases) EXPECT_EQ(FolderName(path), want) << path;
}

TEST(DetectCategory, ForcedCategoryIsTakenAsGiven) {
  EXPECT_EQ(DetectCategory("/r/whatever", "movie"), "movie");
  EXPECT_EQ(DetectCategory("/", "Any Key"), "Any Key");
}

TEST(DetectCategory, ReadsTheFolderName) {
  struct Case {
    const char* Path;
    const char* Overwrite;
    const char* Want;
  };
  const Case cases[] = {
      {"/r/The.Copper.Meridian.2017.1080p.BluRay.x264-PHOBOS", "", "movie"},
      {"/r/Harrow.Point.S02E07.1080p.WEB.H264-GGEZ", "", "episode"},
      {"/r/Harrow.Point.S02.1080p.BluRay.x264-ROVERS", "", "series"},
      {"/r/Northvane-Glass_Cathedral-WEB-2023-ENRAGED", "", "music"},
      {"/r/Inkwell.Studio.v3.2.1.Incl.Keygen-BTCR", "", "app"},
      {"/r/Starbound.Frontier-CODEX", "", "game"},
      {"/r/Harrow.Point.S02E07.1080p.WEB.H264-GGEZ/", "", "episode"},
      {"/r/Harrow.Point.S02E07.1080p.WEB.H264-GGEZ//", "", "episode"},
      {"Starbound.Frontier-CODEX", "", "game"},
      // Folders inside a release, and names without a release's signs.
      {"/r/Harrow.Point.S02E07.1080p.WEB.H264-GGEZ/Sample", "", ""},
      {"/r/Lumen_Drift-Coastline-2CD-2015-GRP/CD1", "", ""},
      {"/r/misc", "", ""},
      {"/r/", "", ""},
      {"/", "", ""},
      {"", "", ""},
      // A forced category is returned as given; the name is not read.
      {"/r/misc", "movie", "movie"},
      {"/", "series", "series"},
      {"/r/Starbound.Frontier-CODEX", "music", "music"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectCategory(c.Path, c.Overwrite), c.Want) << c.Path << " / " << c.Overwrite;
  }
}

TEST(SearchReleaseFolders, ReleasesInWalkOrder) {
  relvet::testutil::TempTree tree;
  const std::string root = "Harrow.Point.S02.1080p.BluRay.x264-ROVERS";
  tree.Add({
      root + "/Harrow.Point.S02E02.1080p.BluRay.x264-ROVERS/Sample/a.mkv",
      root + "/Harrow.Point.S02E01.1080p.BluRay.x264-ROVERS/Sample/",
      root + "/extras/Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP/",
      root + "/Proof/",
      root + "/ashen.kingdoms.2021.1080p.web.h264-grp/",
      root + "/Starbound.Frontier-CODEX.txt",
  });
  // A link named like a release, to a release folder: links are not followed.
  tree.Link("Harrow.Point.S02E01.1080p.BluRay.x264-ROVERS", root + "/Starbound.Frontier-CODEX");
  // Root first, then depth first with names in byte order (upper case before lower case);
  // files, the link and plain folders are not releases.
  const std::string top = tree.Path(root);
  const std::vector<std::string> want{
      top,
      top + "/Harrow.Point.S02E01.1080p.BluRay.x264-ROVERS",
      top + "/Harrow.Point.S02E02.1080p.BluRay.x264-ROVERS",
      top + "/ashen.kingdoms.2021.1080p.web.h264-grp",
      top + "/extras/Lanterns.Over.Kestrel.Bay.2022.1080p.BluRay.x264-GRP",
  };
  EXPECT_EQ(SearchReleaseFolders(top).Found, want);
  // A plain root is passed over.
  EXPECT_EQ(SearchReleaseFolders(tree.Path()).Found, want);
}

TEST(SearchReleaseFolders, NeverFailsAndKeepsOnlyReleases) {
  relvet::testutil::TempTree tree;
  tree.Add({"Plain/inner/", "notes/", "file.txt"});
  tree.Link("Plain", "loop");
  // No folder name here reads as a release, forced category or not.
  EXPECT_TRUE(SearchReleaseFolders(tree.Path()).Found.empty());
  EXPECT_TRUE(SearchReleaseFolders(tree.Path("missing")).Found.empty());
}

}  // namespace
}  // namespace relvet::validate
