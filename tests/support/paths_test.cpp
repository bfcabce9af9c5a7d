/*
 * Checks the path helpers as plain string work with "/" separators, on literal inputs that need no
 * such files on disk.
 */
#include <gtest/gtest.h>

#include "support/paths.hpp"

namespace relvet {
namespace {

TEST(Paths, CleanJoinDirBase) {
  const std::pair<std::string, std::string> clean[] = {
      {"", "."},        {"/", "/"},         {"a//b/./c/", "a/b/c"}, {"/a/../..", "/"},
      {"../a/..", ".."}, {"a/b/../../..", ".."}, {"/x/./y/../z", "/x/z"}};
  for (const auto& [in, want] : clean) EXPECT_EQ(paths::Clean(in), want) << in;
  // Join cleans its result, so ".." removes "rel" and the drive prefix stays.
  EXPECT_EQ(paths::Join("C:/rel", "../other/file.rar"), "C:/other/file.rar");
  EXPECT_EQ(paths::Join("/rel", "/abs"), "/rel/abs");
  EXPECT_EQ(paths::Dir("/a/b/c.sfv"), "/a/b");
  EXPECT_EQ(paths::Dir("c.sfv"), ".");
  EXPECT_EQ(paths::Dir("/c.sfv"), "/");
  EXPECT_EQ(paths::Base("/a/b/"), "b");
  EXPECT_EQ(*paths::Rel("/a/b", "/a/b/c/d"), "c/d");
  EXPECT_EQ(*paths::Rel("/a/b", "/a/x"), "../x");
  EXPECT_EQ(paths::Ext("a/b.tar.gz"), ".gz");
  // A dot in a directory name starts no extension.
  EXPECT_EQ(paths::Ext("a.d/b"), "");
  EXPECT_EQ(paths::Ext(".sfv"), ".sfv");
}

}  // namespace
}  // namespace relvet
