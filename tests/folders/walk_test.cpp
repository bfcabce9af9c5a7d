// The tree walker's order and options.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "folders/walk.hpp"
#include "tree.hpp"

namespace relvet::folders {
namespace {

using Lines = std::vector<std::string>;

// What a walk showed its visitor, one line per call, paths relative to base.
struct Record {
  // The base is given without a trailing slash, because Rel drops exactly one character after it.
  explicit Record(std::string base) : base_(std::move(base)) {}

  // Takes the base itself or a path below it: with base "/t/x", "/t/x/A/B" gives "A/B".
  std::string Rel(const std::string& path) const {
    if (path == base_) return ".";
    return path.substr(base_.size() + 1);
  }

  // The callbacks hold a pointer to this Record, so it must stay in place and outlive the walk; a
  // copied TreeWalk still writes to the same Seen.
  TreeWalk Walker() {
    TreeWalk walk;
    walk.Folder = [this](const std::string& path, int depth, uint32_t& marks) {
      Seen.push_back("folder " + Rel(path) + " " + std::to_string(depth) + " " +
                     std::to_string(marks));
      return Descend::Yes;
    };
    walk.File = [this](const std::string& path, const std::string& name, uint32_t marks) {
      Seen.push_back("file " + Rel(path) + " " + name + " " + std::to_string(marks));
    };
    walk.Left = [this](const std::string& path) { Seen.push_back("left " + Rel(path)); };
    walk.Unread = [this](const std::string& path, const std::string& reason, uint32_t marks) {
      Seen.push_back("unread " + Rel(path) + " " + reason + " " + std::to_string(marks));
    };
    return walk;
  }

  Lines Seen;

 private:
  std::string base_;
};

// Names sort by byte, so capitals come first: A and C before a.txt, and inside A the folder B
// before the file x. Folders and files share one order.
TEST(Walk, DepthFirstNameOrderFilesAtTheirPlace) {
  relvet::testutil::TempTree tree;
  tree.Add({"b.txt", "A/x", "A/B/y", "a.txt", "C/"});
  tree.Link("A", "link");
  Record r(tree.Path());
  Walk(tree.Path(), r.Walker());
  // A link to a folder below the root is a file; each folder is left after its tree.
  EXPECT_EQ(r.Seen,
            (Lines{"folder . 0 0", "folder A 1 0", "folder A/B 2 0", "file A/B/y y 0", "left A/B",
                   "file A/x x 0", "left A", "folder C 1 0", "left C", "file a.txt a.txt 0",
                   "file b.txt b.txt 0", "file link link 0", "left ."}));
}

TEST(Walk, PruneMarksAndKeptFiles) {
  relvet::testutil::TempTree tree;
  tree.Add({"Keep/a.sfv", "Keep/a.txt", "Keep/Deep/b.sfv", "Skip/c.sfv", "d.sfv"});
  Record r(tree.Path());
  TreeWalk walk = r.Walker();
  // The filter is asked about files only: Keep and Deep do not end in .sfv and are still entered.
  walk.KeepFile = [](const std::string& name) { return name.ends_with(".sfv"); };
  // Replaces the recording callback, so Seen gets no "folder" lines here, while files and left
  // folders are still recorded.
  walk.Folder = [&](const std::string& path, int, uint32_t& marks) {
    // Refusing the folder also drops its "left" line, as the expected list shows.
    if (path.ends_with("/Skip")) return Descend::No;
    // Deep sets nothing itself and still hands 2 to b.sfv, while d.sfv, beside Keep, stays at 0.
    if (path.ends_with("/Keep")) marks |= 2;
    return Descend::Yes;
  };
  Lines listed;
  // The entries arrive already filtered, so Keep/a.txt is missing, and a folder's whole listing
  // comes before that of any folder inside it.
  walk.Listed = [&](const std::string& path, const std::vector<fs::DirEntry>& entries, uint32_t&) {
    for (const auto& e : entries) listed.push_back(r.Rel(path) + ":" + e.Name);
  };
  Walk(tree.Path(), walk);
  // Marks reach everything below the folder that set them; a pruned folder is not listed.
  EXPECT_EQ(r.Seen,
            (Lines{"file Keep/Deep/b.sfv b.sfv 2", "left Keep/Deep", "file Keep/a.sfv a.sfv 2",
                   "left Keep", "file d.sfv d.sfv 0", "left ."}));
  EXPECT_EQ(listed,
            (Lines{".:Keep", ".:Skip", ".:d.sfv", "Keep:Deep", "Keep:a.sfv", "Keep/Deep:b.sfv"}));
}

TEST(Walk, DepthLimit) {
  relvet::testutil::TempTree tree;
  tree.Add({"A/B/C/", "A/f", "g"});
  Record r(tree.Path());
  TreeWalk walk = r.Walker();
  // The root has depth 0 and A depth 1, so A gets no "left" line and neither A/f nor A/B appears.
  walk.MaxDepth = 1;
  Walk(tree.Path(), walk);
  // Folders at the limit are shown but not listed.
  EXPECT_EQ(r.Seen, (Lines{"folder . 0 0", "folder A 1 0", "file g g 0", "left ."}));
}

TEST(Walk, RootLookedUpOrTakenAsFolder) {
  relvet::testutil::TempTree tree;
  tree.Add({"Dir/a.sfv", "one.sfv", "one.txt"});
  tree.Link("Dir", "dirlink");
  for (const char* root : {"one.sfv", "one.txt", "missing", "dirlink"}) {
    SCOPED_TRACE(root);
    Record r(tree.Path());
    TreeWalk walk = r.Walker();
    // With this off, the walker finds out what the root is before showing it, so a file root is
    // reported through File without any "folder" line.
    walk.RootIsFolder = false;
    walk.KeepFile = [](const std::string& name) { return name.ends_with(".sfv"); };
    Walk(tree.Path(root), walk);
    const std::string name = root;
    if (name == "one.sfv") {
      EXPECT_EQ(r.Seen, (Lines{"file one.sfv one.sfv 0"}));
    } else if (name == "one.txt") {
      EXPECT_TRUE(r.Seen.empty());  // a file root passes the same filter as any other
    } else if (name == "missing") {
      // The missing root is reported although its name would not pass KeepFile.
      EXPECT_EQ(r.Seen, (Lines{"unread missing no such file or directory 0"}));
    } else {
      // A root that is a link to a folder is walked as that folder.
      EXPECT_EQ(r.Seen,
                (Lines{"folder dirlink 0 0", "file dirlink/a.sfv a.sfv 0", "left dirlink"}));
    }
  }
  // Taken as a folder, a file root cannot be listed.
  Record r(tree.Path());
  // Here the root is shown before its listing fails, and no "left" line follows the failure.
  Walk(tree.Path("one.sfv"), r.Walker());
  EXPECT_EQ(r.Seen, (Lines{"folder one.sfv 0 0", "unread one.sfv not a directory 0"}));
}

// Listing the root before showing it must not change what the visitor sees, whether the root is a
// folder, a file or missing, pruned or not.
TEST(Walk, RootListedFirstIsWalkedAsAnyRoot) {
  relvet::testutil::TempTree tree;
  tree.Add({"Root/A/x", "Root/b", "file"});
  for (const char* root : {"Root", "file", "missing"}) {
    for (const bool prune : {false, true}) {
      SCOPED_TRACE(std::string(root) + (prune ? " pruned" : ""));
      Lines seen[2];
      for (const bool first : {false, true}) {
        Record r(tree.Path());
        TreeWalk walk = r.Walker();
        walk.ListRootFirst = first;
        // A copy of the recording callback, needed because the next statement overwrites
        // walk.Folder; calling that member from inside the new one would recurse without end.
        auto shown = walk.Folder;
        walk.Folder = [&](const std::string& path, int depth, uint32_t& marks) {
          shown(path, depth, marks);
          return prune && depth == 0 ? Descend::No : Descend::Yes;
        };
        Walk(tree.Path(root), walk);
        // The flag serves as the index: false fills seen[0], true fills seen[1].
        seen[first] = r.Seen;
      }
      EXPECT_EQ(seen[true], seen[false]);
      // Two empty records would be equal too, so this makes sure that something was compared.
      EXPECT_FALSE(seen[true].empty());
    }
  }
  // The listing is made before the root is shown: what appears meanwhile is not in it.
  Record r(tree.Path());
  TreeWalk walk = r.Walker();
  walk.ListRootFirst = true;
  walk.Folder = [&](const std::string& path, int depth, uint32_t&) {
    // Had the root been listed after this call, "late" would show up as a file after b.
    if (depth == 0) tree.Add({"Root/late"});
    r.Seen.push_back("folder " + r.Rel(path));
    return Descend::Yes;
  };
  Walk(tree.Path("Root"), walk);
  EXPECT_EQ(r.Seen, (Lines{"folder Root", "folder Root/A", "file Root/A/x x 0", "left Root/A",
                           "file Root/b b 0", "left Root"}));
}

TEST(Walk, UnreadFolderCarriesItsMarks) {
  // Permission bits do not stop root from listing a folder, so no "unread" line would come.
  if (geteuid() == 0) GTEST_SKIP() << "root reads any folder";
  relvet::testutil::TempTree tree;
  tree.Add({"Found/Locked/x", "Locked/y"});
  chmod(tree.Path("Found/Locked").c_str(), 0);
  chmod(tree.Path("Locked").c_str(), 0);
  Record r(tree.Path());
  TreeWalk walk = r.Walker();
  walk.Folder = [](const std::string& path, int, uint32_t& marks) {
    // The mark set on Found shows up as 1 on Found/Locked, whereas Locked directly under the root
    // keeps 0.
    if (path.ends_with("/Found")) marks |= 1;
    return Descend::Yes;
  };
  // An unset callback is simply not called, which leaves only the "unread" lines in Seen.
  walk.Left = nullptr;
  Walk(tree.Path(), walk);
  // The rights come back before the tree goes out of scope, since an ordinary user cannot empty a
  // folder that is closed to him.
  chmod(tree.Path("Found/Locked").c_str(), 0700);
  chmod(tree.Path("Locked").c_str(), 0700);
  EXPECT_EQ(r.Seen, (Lines{"unread Found/Locked permission denied 1",
                           "unread Locked permission denied 0"}));
}

}  // namespace
}  // namespace relvet::folders
