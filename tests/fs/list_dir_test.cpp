/*
 * Checks folder listings against a real temporary folder that the fixture fills anew for each
 * test. The tests list it directly, through a filter and through ListingCache, and also try paths
 * that cannot be listed. Results are reduced to Seen values, so one comparison covers names, types
 * and order.
 */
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
  std::string Name;
  bool IsDir;
  bool IsLink;
  bool operator==(const Seen&) const = default;
};

// Keeps the order of the entries, so comparing the result also checks the sorting.
std::vector<Seen> SeenIn(const std::vector<DirEntry>& entries) {
  std::vector<Seen> out;
  for (const auto& e : entries) out.push_back({e.Name, e.IsDir, e.IsLink});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Seen. It
// makes a failed comparison readable, for example "Sample dir".
void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.Name << (s.IsDir ? " dir" : "") << (s.IsLink ? " link" : "");
}

class ListDirTest : public ::testing::Test {
 protected:
  // The entries are not created in sorted order. "B.sfv" must come before "a.zip" because 'B' is
  // 0x42 and 'a' is 0x61; an order that ignores case would swap them.
  void SetUp() override {
    dir_.Write("b.rar", "x");
    dir_.Write("B.sfv", "x");
    dir_.Write("\xC3\xA9t\xC3\xA9.nfo", "x");  // UTF-8 sorts after every ASCII name
    dir_.Write("a.zip", "x");
    std::filesystem::create_directory(dir_.Path("Sample"));
    // Link targets are relative and resolve from the folder holding the link, so this one reaches
    // the Sample made just above. "nowhere" is never created, which leaves the last link dangling.
    std::filesystem::create_directory_symlink("Sample", dir_.Path("link-to-folder"));
    std::filesystem::create_symlink("a.zip", dir_.Path("link-to-file"));
    std::filesystem::create_symlink("nowhere", dir_.Path("dangling"));
  }
  ziptest::TempDir dir_;
};

TEST_F(ListDirTest, ListsEveryEntryInByteOrderWithItsOwnType) {
  auto entries = ListDir(dir_.Path(""));
  ASSERT_TRUE(entries) << entries.error().Text();
  // A link is never a folder here, whatever it points to; "." and ".." never show.
  const std::vector<Seen> want = {
      {"B.sfv", false, false},         {"Sample", true, false},
      {"a.zip", false, false},         {"b.rar", false, false},
      {"dangling", false, true},       {"link-to-file", false, true},
      {"link-to-folder", false, true}, {"\xC3\xA9t\xC3\xA9.nfo", false, false},
  };
  EXPECT_EQ(SeenIn(*entries), want);
}

TEST_F(ListDirTest, KeepsOnlyWhatTheFilterAccepts) {
  std::vector<std::string> offered;
  auto entries = ListDir(dir_.Path(""), [&](const DirEntry& e) {
    offered.push_back(e.Name);
    return e.IsDir || e.Name.ends_with(".rar") || e.Name.ends_with(".zip");
  });
  ASSERT_TRUE(entries) << entries.error().Text();
  // "link-to-folder" is dropped: a link has IsDir false, and its name has neither ending.
  const std::vector<Seen> want = {
      {"Sample", true, false}, {"a.zip", false, false}, {"b.rar", false, false}};
  EXPECT_EQ(SeenIn(*entries), want);
  // Eight is the number of entries made in SetUp, so adding one there means changing this count
  // too.
  EXPECT_EQ(offered.size(), 8u) << "every entry is offered to the filter once";
}

TEST_F(ListDirTest, FailsWithTheOpenWordingAndItsErrno) {
  // Made here and not in SetUp, so the other tests keep their eight entries.
  ASSERT_EQ(mkfifo(dir_.Path("fifo").c_str(), 0644), 0);
  const struct {
    std::string Path;
    std::string Error;
    int SysErrno;
  } cases[] = {
      {dir_.Path("missing"), "open " + dir_.Path("missing") + ": no such file or directory",
       ENOENT},
      {dir_.Path("a.zip"), "open " + dir_.Path("a.zip") + ": not a directory", ENOTDIR},
      // Must not wait for a writer.
      {dir_.Path("fifo"), "open " + dir_.Path("fifo") + ": not a directory", ENOTDIR},
  };
  for (const auto& c : cases) {
    auto entries = ListDir(c.Path);
    ASSERT_FALSE(entries) << c.Path;
    EXPECT_EQ(entries.error().Text(), c.Error);
    EXPECT_EQ(entries.error().SysErrno, c.SysErrno) << c.Path;
  }
  // A link to a folder named as the folder itself is followed.
  auto viaLink = ListDir(dir_.Path("link-to-folder"));
  ASSERT_TRUE(viaLink) << viaLink.error().Text();
  // Sample holds nothing, and an empty folder is a successful empty listing, not an error.
  EXPECT_TRUE(viaLink->empty());
}

TEST_F(ListDirTest, CacheListsAFolderOnceAndFiltersEachRequest) {
  relvet::fs::ListingCache cache;
  auto first = cache.List(dir_.Path(""));
  ASSERT_TRUE(first) << first.error().Text();
  // Changes after the first listing are not seen: the folder is not read again.
  dir_.Write("c.rar", "x");
  // "c.rar" would pass this filter, so its absence proves that the answer came from the first
  // listing.
  auto kept = cache.List(dir_.Path(""), [](const DirEntry& e) { return e.Name.ends_with(".rar"); });
  ASSERT_TRUE(kept) << kept.error().Text();
  EXPECT_EQ(SeenIn(*kept), (std::vector<Seen>{{"b.rar", false, false}}));
  // Asked after the filtered request, this shows that filtering did not shrink the listing the
  // cache holds.
  EXPECT_EQ(SeenIn(*cache.List(dir_.Path(""))), SeenIn(*first));
  // A folder that could not be listed is tried again.
  EXPECT_FALSE(cache.List(dir_.Path("later")));
  // Created only after the failed request, so the success below shows that the cache does not hold
  // on to a failure.
  std::filesystem::create_directory(dir_.Path("later"));
  auto later = cache.List(dir_.Path("later"));
  ASSERT_TRUE(later) << later.error().Text();
  EXPECT_TRUE(later->empty());
}

}  // namespace
