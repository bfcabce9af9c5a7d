#include "fs/list_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace {

using relvet::fs::DirEntry;
using relvet::fs::ListDir;

struct Seen {
  std::string name;
  bool isDir;
  bool isLink;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> seen(const std::vector<DirEntry>& entries) {
  std::vector<Seen> out;
  for (const auto& e : entries) out.push_back({e.name, e.isDir, e.isLink});
  return out;
}

void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.name << (s.isDir ? " dir" : "") << (s.isLink ? " link" : "");
}

class ListDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("b.rar", "x");
    dir_.Write("B.sfv", "x");
    dir_.Write("\xC3\xA9t\xC3\xA9.nfo", "x");  // UTF-8 sorts after every ASCII name
    dir_.Write("a.zip", "x");
    std::filesystem::create_directory(dir_.Path("Sample"));
    std::filesystem::create_directory_symlink("Sample", dir_.Path("link-to-folder"));
    std::filesystem::create_symlink("a.zip", dir_.Path("link-to-file"));
    std::filesystem::create_symlink("nowhere", dir_.Path("dangling"));
  }
  ziptest::TempDir dir_;
};

TEST_F(ListDirTest, ListsEveryEntryInByteOrderWithItsOwnType) {
  auto entries = ListDir(dir_.Path(""));
  ASSERT_TRUE(entries) << entries.error().text();
  // A link is never a folder here, whatever it points to; "." and ".." never show.
  const std::vector<Seen> want = {
      {"B.sfv", false, false},
      {"Sample", true, false},
      {"a.zip", false, false},
      {"b.rar", false, false},
      {"dangling", false, true},
      {"link-to-file", false, true},
      {"link-to-folder", false, true},
      {"\xC3\xA9t\xC3\xA9.nfo", false, false},
  };
  EXPECT_EQ(seen(*entries), want);
}

TEST_F(ListDirTest, KeepsOnlyWhatTheFilterAccepts) {
  std::vector<std::string> offered;
  auto entries = ListDir(dir_.Path(""), [&](const DirEntry& e) {
    offered.push_back(e.name);
    return e.isDir || e.name.ends_with(".rar") || e.name.ends_with(".zip");
  });
  ASSERT_TRUE(entries) << entries.error().text();
  const std::vector<Seen> want = {
      {"Sample", true, false}, {"a.zip", false, false}, {"b.rar", false, false}};
  EXPECT_EQ(seen(*entries), want);
  EXPECT_EQ(offered.size(), 8u) << "every entry is offered to the filter once";
}

TEST_F(ListDirTest, FailsWithTheOpenWordingAndItsErrno) {
  ASSERT_EQ(mkfifo(dir_.Path("fifo").c_str(), 0644), 0);
  const struct {
    std::string path;
    std::string error;
    int sysErrno;
  } cases[] = {
      {dir_.Path("missing"), "open " + dir_.Path("missing") + ": no such file or directory",
       ENOENT},
      {dir_.Path("a.zip"), "open " + dir_.Path("a.zip") + ": not a directory", ENOTDIR},
      // Must not wait for a writer.
      {dir_.Path("fifo"), "open " + dir_.Path("fifo") + ": not a directory", ENOTDIR},
  };
  for (const auto& c : cases) {
    auto entries = ListDir(c.path);
    ASSERT_FALSE(entries) << c.path;
    EXPECT_EQ(entries.error().text(), c.error);
    EXPECT_EQ(entries.error().sys_errno, c.sysErrno) << c.path;
  }
  // A link to a folder named as the folder itself is followed.
  auto viaLink = ListDir(dir_.Path("link-to-folder"));
  ASSERT_TRUE(viaLink) << viaLink.error().text();
  EXPECT_TRUE(viaLink->empty());
}

}  // namespace
