// The search of check -r finds the same releases, in the same order, however many threads
// read the names of a large folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "release/check.hpp"
#include "temp_dir.hpp"

namespace relvet::release {
namespace {

std::vector<std::string> Shown(const ReleaseSearch& search) {
  std::vector<std::string> out;
  for (const auto& r : search.Found) out.push_back(r.Path + " " + r.Category);
  return out;
}

TEST(SearchReleases, ThreadsReadingNamesChangeNothingFound) {
  ziptest::TempDir dir;
  const std::string root = dir.Path("lib");
  namespace stdfs = std::filesystem;
  // Enough folders side by side for their names to be shared out, releases among them,
  // folders of no category between them, with releases below, and one holding an SFV file.
  for (int n = 0; n < 300; ++n) {
    std::string name = n % 7 == 0 ? fmt::format("misc {:03d}", n)
                                  : fmt::format("Movie.{:03d}.2020.1080p.BluRay.x264-GRP", n);
    stdfs::create_directories(root + "/" + name);
    if (n % 7 == 0 && n % 2 == 0) {
      stdfs::create_directories(root + "/" + name + "/Show.S01E02.720p.HDTV.x264-GRP");
    }
    if (n == 49) dir.Write("lib/" + name + "/a.sfv", "");
  }
  const ReleaseSearch alone = SearchReleases(root, 1);
  const ReleaseSearch shared = SearchReleases(root, 4);
  EXPECT_EQ(alone.Found.size(), 300 - 43 + 22 + 1);
  EXPECT_EQ(Shown(shared), Shown(alone));
  EXPECT_EQ(alone.Found.front().Path, root + "/Movie.001.2020.1080p.BluRay.x264-GRP");
  EXPECT_EQ(alone.Found.front().Category, "movie");
}

}  // namespace
}  // namespace relvet::release
