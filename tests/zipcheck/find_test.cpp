// Which files count as archives, in one folder and in a tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include "folders/discover.hpp"
#include "zipcheck/engine.hpp"
#include "test_util.hpp"

namespace relvet::zipcheck {
namespace {

using relvet::testing::TempDir;

// Pins down the name test first, then uses it as the filter for the recursive search, with the
// one-folder listing tested in between. Each search case builds a small tree in a temporary folder
// and compares full paths in order, so a wrong pick and a wrong order both fail. Finding nothing
// is an error from the one-folder search but an empty list from the tree search.
TEST(ZIPExtension, LowerCasedExtensionIsZip) {
  // What counts is the part from the last dot on: "a.b.zip" passes and "a.zip.txt" does not. A
  // bare "zip" has no dot and fails, while ".zip" passes. The trailing space in the last long name
  // is part of its extension and keeps it out.
  const std::pair<std::string, bool> cases[] = {
      {"a.zip", true},       {"data.ZIP", true},    {"x.Zip", true},
      {".zip", true},        {"x.ZİP", true},  // U+0130 lower-cases to a plain i
      {"a.b.zip", true},     {"data.z01", false},   {"data.zipx", false},
      {"zip", false},        {"a.zip.txt", false},  {"a.zi", false},
      {"a.ZİP ", false},     {"a", false},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(HasZIPExtension(name), want) << name;
}

TEST(FindZIPFiles, MatchingNonFoldersInNameOrder) {
  TempDir dir;
  for (const char* name : {"b.zip", "A.ZIP", "c.txt", "data.z01", "data.zipx", "x.ZİP"}) {
    dir.Write(name, "x");
  }
  dir.Write("dir.zip/inner.zip", "x");  // a folder with an archive's name, and its content
  // The target does not exist, so a search that resolved the link before deciding would lose this
  // entry.
  ASSERT_EQ(symlink("nowhere", (dir / "link.zip").c_str()), 0);  // judged by its own name
  auto found = FindZIPFiles(dir.Path());
  ASSERT_TRUE(found) << found.error().Text();
  EXPECT_EQ(*found, (std::vector<std::string>{dir / "A.ZIP", dir / "b.zip", dir / "link.zip",
                                              dir / "x.ZİP"}));
}

TEST(FindZIPFiles, NothingFoundOrUnreadable) {
  TempDir dir;
  dir.Write("Empty/readme.txt", "x");
  auto none = FindZIPFiles(dir / "Empty");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().Text(), "no ZIP files found in directory: " + (dir / "Empty"));
  auto gone = FindZIPFiles(dir / "gone");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().Text(),
            "failed to read directory: open " + (dir / "gone") + ": no such file or directory");
}

TEST(ZIPTreeSearch, DepthFirstNameOrderWithoutFollowingLinks) {
  TempDir dir;
  for (const char* name : {"Top/z.zip", "Top/a.zip", "Top/.hidden/b.zip", "Top/sub/c.ZIP",
                           "Top/sub/deeper/d.zip", "Top/sub/notes.txt", "Other/o.zip"}) {
    dir.Write(name, "x");
  }
  // Following this link would add Top/link/o.zip to the results.
  ASSERT_EQ(symlink((dir / "Other").c_str(), (dir / "Top/link").c_str()), 0);
  const folders::TreeSearch found = folders::SearchTree(dir / "Top", HasZIPExtension);
  EXPECT_TRUE(found.Unread.empty());
  // Files and folders are sorted together within each folder, and a folder's content appears at
  // its place: ".hidden" comes before "a.zip", and everything under "sub" before "z.zip".
  EXPECT_EQ(found.Found, (std::vector<std::string>{dir / "Top/.hidden/b.zip", dir / "Top/a.zip",
                                              dir / "Top/sub/c.ZIP", dir / "Top/sub/deeper/d.zip",
                                              dir / "Top/z.zip"}));

  dir.Write("Bare/readme.txt", "x");
  const folders::TreeSearch none = folders::SearchTree(dir / "Bare", HasZIPExtension);
  // The caller reports an empty tree.
  EXPECT_TRUE(none.Found.empty());
  EXPECT_TRUE(none.Unread.empty());
}

}  // namespace
}  // namespace relvet::zipcheck
