#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/paths.hpp"

namespace relvet {
namespace {

TEST(Paths, CleanJoinDirBase) {
  const std::pair<std::string, std::string> clean[] = {{"", "."},
                                                       {"/", "/"},
                                                       {"a//b/./c/", "a/b/c"},
                                                       {"/a/../..", "/"},
                                                       {"../a/..", ".."},
                                                       {"a/b/../../..", ".."},
                                                       {"/x/./y/../z", "/x/z"}};
  for (const auto& [in, want] : clean) EXPECT_EQ(paths::Clean(in), want) << in;
  EXPECT_EQ(paths::Join("C:/rel", "../other/file.rar"), "C:/other/file.rar");
  EXPECT_EQ(paths::Join("/rel", "/abs"), "/rel/abs");
  EXPECT_EQ(paths::Dir("/a/b/c.sfv"), "/a/b");
  EXPECT_EQ(paths::Dir("c.sfv"), ".");
  EXPECT_EQ(paths::Dir("/c.sfv"), "/");
  EXPECT_EQ(paths::Base("/a/b/"), "b");
  EXPECT_EQ(*paths::Rel("/a/b", "/a/b/c/d"), "c/d");
  EXPECT_EQ(*paths::Rel("/a/b", "/a/x"), "../x");
  EXPECT_EQ(paths::Ext("a/b.tar.gz"), ".gz");
  EXPECT_EQ(paths::Ext("a.d/b"), "");
  EXPECT_EQ(paths::Ext(".sfv"), ".sfv");
}

// Join takes a short way when no cleaning is needed; it must give what cleaning the joined
// path gives, for every folder and name, however odd.
TEST(Paths, JoinIsTheCleanedJoin) {
  auto all = [](size_t longest) {
    std::vector<std::string> out{""};
    for (size_t from = 0; out[from].size() < longest; ++from) {
      for (const char c : {'a', '.', '/'}) out.push_back(out[from] + c);
    }
    return out;
  };
  auto reference = [](const std::string& a, const std::string& b) -> std::string {
    if (a.empty() && b.empty()) return "";
    if (a.empty()) return paths::Clean(b);
    if (b.empty()) return paths::Clean(a);
    return paths::Clean(a + "/" + b);
  };
  const std::vector<std::string> folders = all(6), names = all(4);
  for (const std::string& a : folders) {
    for (const std::string& b : names)
      ASSERT_EQ(paths::Join(a, b), reference(a, b)) << a << " + " << b;
  }
}

}  // namespace
}  // namespace relvet
