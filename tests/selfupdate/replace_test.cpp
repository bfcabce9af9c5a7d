/*
 * Tests ReplaceFile on real files in a temporary folder, and ExecutablePath on the test program
 * itself. Besides content and mode, the tests compare the folder's set of names, so a leftover
 * working file would show up.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "selfupdate/replace.hpp"
#include "temp_dir.hpp"

namespace relvet::selfupdate {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

mode_t ModeOf(const std::string& path) {
  // The mask drops the file type and keeps the permission and special bits: 0100755 becomes 0755.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(ReplaceTest, SwapsContentAndKeepsPermissions) {
  // Mode 0555 has no write bit, so it also covers a program its owner may not write to.
  for (fs::perms mode : {fs::perms(0755), fs::perms(0700), fs::perms(0555)}) {
    TempDir dir;
    const std::string exe = dir.Write("relvet", "old", mode);
    ASSERT_TRUE(ReplaceFile(exe, std::string(100000, 'n')));
    EXPECT_EQ(ReadFile(exe), std::string(100000, 'n'));
    EXPECT_EQ(ModeOf(exe), static_cast<mode_t>(mode));
    EXPECT_EQ(dir.Names(), std::set<std::string>{"relvet"});
  }
}

TEST(ReplaceTest, ReplacesTheTargetOfALink) {
  TempDir dir;
  const std::string exe = dir.Write("relvet-1.0", "old");
  // The link target is relative to the folder. Renaming a new file onto the link would destroy the
  // link and leave the old program unchanged.
  fs::create_symlink("relvet-1.0", dir.Path() / "relvet");
  ASSERT_TRUE(ReplaceFile((dir.Path() / "relvet").string(), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "relvet"));
  EXPECT_EQ(ReadFile(exe), "new");
}

TEST(ReplaceTest, FailuresLeaveNoTrace) {
  TempDir dir;
  fs::create_directory(dir.Path() / "relvet");
  auto notFile = ReplaceFile((dir.Path() / "relvet").string(), "new");
  ASSERT_FALSE(notFile.has_value());
  EXPECT_NE(notFile.error().Text().find("is not a regular file"), std::string::npos);
  auto missing = ReplaceFile((dir.Path() / "absent").string(), "new");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(dir.Names(), std::set<std::string>{"relvet"});
}

TEST(ReplaceTest, FindsTheRunningExecutable) {
  auto path = ExecutablePath();
  ASSERT_TRUE(path.has_value()) << path.error().Text();
  // Holds only while the test binary keeps this name.
  EXPECT_EQ(fs::path(*path).filename(), "selfupdate_test");
}

}  // namespace
}  // namespace relvet::selfupdate
