/*
 * Checks the state store by saving release and file records to a SQLite database in a throwaway
 * folder and reading them back. Small builders make records with fixed values, so a test changes
 * just the fields it is about. Lookups answer on two levels: the outer result says whether the
 * query worked, the inner one whether something was recorded. Later tests reopen the file, hand
 * the store files made by other means, and fork processes that compete for it. In those, pipes set
 * the order of events, and a child leaves through _exit.
 */
#include "state/store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace relvet::state {
namespace {

namespace stdfs = std::filesystem;

// Owns one folder for the length of a test. Copying is deleted because a second owner would remove
// the folder while the first still used it.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (stdfs::temp_directory_path() / "state-XXXXXX").string();
    // mkdtemp replaces the X characters inside tmpl, so tmpl holds the real folder name only after
    // this call. A constructor returns nothing for a test to check, hence the abort.
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // A test may have taken write permission from the folder, and entries cannot be removed from a
    // folder its owner may not write to. The error_code forms keep the destructor from throwing.
    stdfs::permissions(path_, stdfs::perms::owner_all, ec);
    stdfs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // An empty name gives the folder itself with a trailing slash, which the read-only folder case
  // uses for chmod.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  stdfs::path path_;
};

constexpr uint64_t kHigh = 0xF234'5678'9ABC'DEF0ULL;  // above 2^63: negative as an int64

// Parent, SFV, ZIP and FullReadAt keep their defaults. Tests count on that: a record saved this
// way reads back with FullReadAt 0.
ReleaseRecord Release(const std::string& path, bool passed = true) {
  ReleaseRecord r;
  r.Path = path;
  r.Category = "movie";
  r.Passed = passed;
  r.CheckedAt = 1'800'000'000;
  r.Listing = 42;
  return r;
}

FileRecord File(const std::string& path, uint32_t crc = 0x1234ABCD) {
  FileRecord f;
  f.Path = path;
  f.Size = 1'000'000;
  // Has more digits than a double can hold: near 1.8e18 doubles are 256 apart, so a detour through
  // floating point would change the last digits.
  f.ModifiedNs = 1'799'999'999'123'456'789;
  f.Inode = 7;
  f.Device = 2049;
  f.CRC32 = crc;
  f.ReadAt = 1'800'000'001;
  f.Passed = true;
  return f;
}

// Keeps the order of the records, so comparing the result checks the order as well as the content.
std::vector<std::string> Paths(const std::vector<ReleaseRecord>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.Path);
  return out;
}

std::vector<std::string> Paths(const std::vector<FileRecord>& records) {
  std::vector<std::string> out;
  for (const auto& f : records) out.push_back(f.Path);
  return out;
}

// The season pack /p holding /p/a and /p/b, with its own files.
SavedRelease Pack(std::vector<FileRecord> files) {
  SavedRelease pack;
  pack.Release = Release("/p");
  // Parent is left unset here: Save fills it in for nested releases from the release that holds
  // them.
  pack.Nested = {Release("/p/a"), Release("/p/b")};
  pack.Files = std::move(files);
  return pack;
}

// /p/a checked alone, with the files of its own.
SavedRelease EpisodeAlone() {
  SavedRelease a;
  a.Release = Release("/p/a");
  // Saved as the main release, nothing supplies the parent, so it is named here. This keeps the
  // episode listed under /p.
  a.Release.Parent = "/p";
  // File paths are relative to their release, unlike release paths, which are absolute.
  a.Files = std::vector<FileRecord>{File("a.mkv")};
  return a;
}

Store OpenOrDie(const std::string& path) {
  auto store = Store::Open(path);
  if (!store) ADD_FAILURE() << store.error().Text();
  return std::move(*store);
}

TEST(StoreTest, SaveReadsBackEveryField) {
  TempDir dir;
  Store store = OpenOrDie(dir.Path("state.db"));
  SavedRelease saved;
  saved.Release = Release("/srv/Pack.S01-GRP", false);
  saved.Release.Category = "series";
  saved.Release.SFV = Counts{9, 10};
  // FilesOf gives the later of a file's own ReadAt and the release's FullReadAt. With
  // 1'799'000'002 here against 1'800'000'001 in the files, the files' own time must come back.
  saved.Release.FullReadAt = 1'799'000'002;  // before the files' read: a partial read
  saved.Release.Listing = kHigh;
  ReleaseRecord second = Release("/srv/Pack.S01-GRP/E02");
  second.SFV = Counts{0, 0};
  ReleaseRecord first = Release("/srv/Pack.S01-GRP/E01");
  first.ZIP = Counts{3, 4};
  // NestedIn must return E02 before E01, as saved, while AllReleases sorts by path and returns E01
  // first. Saving them in path order could not tell the two apart.
  saved.Nested = {second, first};  // walk order, not path order
  FileRecord big = File("b/Big.File.With.A.Long.Name.mkv", 0xFFFFFFFF);
  big.Inode = kHigh;
  big.Device = kHigh - 1;
  big.Passed = false;
  saved.Files = std::vector<FileRecord>{big, File("a.nfo")};
  ASSERT_TRUE(store.Save(saved)) << store.Save(saved).error().Text();

  auto found = store.FindRelease("/srv/Pack.S01-GRP");
  ASSERT_TRUE(found && *found);
  const ReleaseRecord& r = **found;
  // The test never set Host; Save records the store's own.
  EXPECT_EQ(r.Host, store.Host());
  EXPECT_FALSE(r.Host.empty());
  EXPECT_EQ(r.Category, "series");
  EXPECT_FALSE(r.Passed);
  ASSERT_TRUE(r.SFV);
  EXPECT_EQ(r.SFV->Passed, 9);
  EXPECT_EQ(r.SFV->Total, 10);
  EXPECT_FALSE(r.ZIP);
  EXPECT_EQ(r.CheckedAt, 1'800'000'000);
  EXPECT_EQ(r.FullReadAt, 1'799'000'002);
  EXPECT_EQ(r.Listing, kHigh);
  EXPECT_EQ(r.Parent, "");

  auto nested = store.NestedIn("/srv/Pack.S01-GRP");
  ASSERT_TRUE(nested);
  EXPECT_EQ(Paths(*nested),
            (std::vector<std::string>{"/srv/Pack.S01-GRP/E02", "/srv/Pack.S01-GRP/E01"}));
  EXPECT_EQ((*nested)[0].Parent, "/srv/Pack.S01-GRP");
  ASSERT_TRUE((*nested)[0].SFV);  // counted, if zero
  EXPECT_EQ((*nested)[0].SFV->Total, 0);
  EXPECT_FALSE((*nested)[0].ZIP);
  EXPECT_EQ((*nested)[0].FullReadAt, 0);
  ASSERT_TRUE((*nested)[1].ZIP);
  EXPECT_EQ((*nested)[1].ZIP->Passed, 3);
  EXPECT_EQ((*nested)[1].ZIP->Total, 4);
  auto one = store.FindRelease("/srv/Pack.S01-GRP/E01");
  ASSERT_TRUE(one && *one);
  EXPECT_EQ((*one)->Parent, "/srv/Pack.S01-GRP");

  auto files = store.FilesOf("/srv/Pack.S01-GRP");
  ASSERT_TRUE(files);
  // Files come back sorted by path, although the big file was saved first. That is why index 1
  // below is the big one.
  ASSERT_EQ(Paths(*files), (std::vector<std::string>{"a.nfo", "b/Big.File.With.A.Long.Name.mkv"}));
  const FileRecord& f = (*files)[1];
  EXPECT_EQ(f.Size, 1'000'000);
  EXPECT_EQ(f.ModifiedNs, 1'799'999'999'123'456'789);
  EXPECT_EQ(f.Inode, kHigh);
  EXPECT_EQ(f.Device, kHigh - 1);
  // The largest 32-bit value, 4294967295, must not come back negative or cut short.
  EXPECT_EQ(f.CRC32, 0xFFFFFFFFu);
  EXPECT_EQ(f.ReadAt, 1'800'000'001);
  EXPECT_FALSE(f.Passed);
  EXPECT_TRUE((*files)[0].Passed);

  auto all = store.AllReleases();
  ASSERT_TRUE(all);
  EXPECT_EQ(Paths(*all), (std::vector<std::string>{"/srv/Pack.S01-GRP", "/srv/Pack.S01-GRP/E01",
                                                   "/srv/Pack.S01-GRP/E02"}));
  auto missing = store.FindRelease("/srv/Other");
  // A path that was never recorded is a successful lookup with an empty answer, not an error.
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST(StoreTest, SaveReplacesNestedAndFiles) {
  TempDir dir;
  Store store = OpenOrDie(dir.Path("state.db"));
  SavedRelease pack = Pack({File("x"), File("y")});
  ASSERT_TRUE(store.Save(pack));
  // The nested release's own files, from a check of it alone.
  ASSERT_TRUE(store.Save(EpisodeAlone()));
  auto kept = store.NestedIn("/p");
  ASSERT_TRUE(kept);
  // Saving /p/a on its own must neither detach it from /p nor move it behind /p/b.
  EXPECT_EQ(Paths(*kept), (std::vector<std::string>{"/p/a", "/p/b"}));

  pack.Release.Passed = false;
  // The new list replaces the old one: /p/a is dropped along with the files saved for it alone,
  // /p/b stays, and /p/c takes first place.
  pack.Nested = {Release("/p/c"), Release("/p/b")};
  pack.Files = std::vector<FileRecord>{File("z", 1)};
  ASSERT_TRUE(store.Save(pack));

  auto nested = store.NestedIn("/p");
  ASSERT_TRUE(nested);
  EXPECT_EQ(Paths(*nested), (std::vector<std::string>{"/p/c", "/p/b"}));
  auto gone = store.FindRelease("/p/a");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(*gone);
  auto goneFiles = store.FilesOf("/p/a");
  ASSERT_TRUE(goneFiles);
  EXPECT_TRUE(goneFiles->empty());
  auto files = store.FilesOf("/p");
  ASSERT_TRUE(files);
  ASSERT_EQ(Paths(*files), (std::vector<std::string>{"z"}));
  EXPECT_EQ((*files)[0].CRC32, 1u);
  auto record = store.FindRelease("/p");
  ASSERT_TRUE(record && *record);
  EXPECT_FALSE((*record)->Passed);
  auto all = store.AllReleases();
  ASSERT_TRUE(all);
  // Counts /p, /p/c and /p/b.
  EXPECT_EQ(all->size(), 3u);
}

TEST(StoreTest, FindReleasesLooksUpSeveralInOrderAndLeavesTheFileFree) {
  TempDir dir;
  Store store = OpenOrDie(dir.Path("state.db"));
  ASSERT_TRUE(store.Save(Pack({File("x")})));
  SavedRelease alone;
  alone.Release = Release("/r", false);
  ASSERT_TRUE(store.Save(alone));
  const std::string nested = "/p/b", missing = "/q", top = "/r";
  // Takes pointers, so the strings are named variables that outlive the call. Answers match the
  // question by position, and the unrecorded path in the middle still gets its own slot.
  auto found = store.FindReleases({&nested, &missing, &top});
  ASSERT_EQ(found.size(), 3u);
  ASSERT_TRUE(found[0] && *found[0]);
  EXPECT_EQ((*found[0])->Path, "/p/b");
  EXPECT_EQ((*found[0])->Parent, "/p");
  ASSERT_TRUE(found[1]);
  EXPECT_FALSE(*found[1]);
  ASSERT_TRUE(found[2] && *found[2]);
  EXPECT_FALSE((*found[2])->Passed);
  // The read is over: a save goes ahead and is seen by the next look-up.
  alone.Release.Passed = true;
  ASSERT_TRUE(store.Save(alone));
  found = store.FindReleases({&top});
  ASSERT_TRUE(found[0] && *found[0]);
  EXPECT_TRUE((*found[0])->Passed);
}

TEST(StoreTest, FindWithinGivesAReleaseAndWhatIsRecordedBelowIt) {
  TempDir dir;
  Store store = OpenOrDie(dir.Path("state.db"));
  ASSERT_TRUE(store.Save(Pack({File("x")})));  // /p holding /p/a and /p/b
  // Neighbours that a careless prefix or range search would take in. In byte order '-' and '.'
  // come just before '/', and '0' just after it, so /p-x, /p.x and /p0 surround the names starting
  // with /p/ without being below /p.
  for (const char* path : {"/p.x", "/p-x", "/p0", "/o", "/q/p"}) {
    SavedRelease other;
    other.Release = Release(path);
    ASSERT_TRUE(store.Save(other));
  }
  SavedRelease deeper;
  deeper.Release = Release("/p/b/c");
  // Its parent is /p/b, not /p. FindWithin must still list it under /p, since it goes by path at
  // any depth rather than by direct parent.
  deeper.Release.Parent = "/p/b";
  ASSERT_TRUE(store.Save(deeper));
  const std::string pack = "/p", episode = "/p/a", missing = "/m";
  auto found = store.FindWithin({&pack, &episode, &missing});
  ASSERT_EQ(found.size(), 3u);
  ASSERT_TRUE(found[0] && found[0]->Release);
  EXPECT_EQ(found[0]->Release->Path, "/p");
  EXPECT_EQ(Paths(found[0]->Below), (std::vector<std::string>{"/p/a", "/p/b", "/p/b/c"}));
  EXPECT_EQ(found[0]->Below[0].Parent, "/p");
  ASSERT_TRUE(found[1] && found[1]->Release);
  EXPECT_EQ(found[1]->Release->Path, "/p/a");
  EXPECT_TRUE(found[1]->Below.empty());
  ASSERT_TRUE(found[2]);
  EXPECT_FALSE(found[2]->Release);
  EXPECT_TRUE(found[2]->Below.empty());
  // The read is over: a save goes ahead.
  ASSERT_TRUE(store.Save(deeper));
}

TEST(StoreTest, SaveWithoutFilesKeepsTheRecordedOnes) {
  TempDir dir;
  Store store = OpenOrDie(dir.Path("state.db"));
  SavedRelease saved;
  saved.Release = Release("/r");
  saved.Files = std::vector<FileRecord>{File("a"), File("b")};
  ASSERT_TRUE(store.Save(saved));
  saved.Files.reset();
  saved.Release.CheckedAt += 60;
  ASSERT_TRUE(store.Save(saved));
  auto files = store.FilesOf("/r");
  ASSERT_TRUE(files);
  EXPECT_EQ(Paths(*files), (std::vector<std::string>{"a", "b"}));
  auto record = store.FindRelease("/r");
  ASSERT_TRUE(record && *record);
  // The release row took the new time, 60 seconds on, even though the file rows were left alone.
  EXPECT_EQ((*record)->CheckedAt, 1'800'000'060);

  // An empty list is a release that holds no files now.
  saved.Files = std::vector<FileRecord>{};
  ASSERT_TRUE(store.Save(saved));
  files = store.FilesOf("/r");
  ASSERT_TRUE(files);
  EXPECT_TRUE(files->empty());
}

TEST(StoreTest, KeptFilesWereReadAtTheReleasesLaterFullRead) {
  TempDir dir;
  Store store = OpenOrDie(dir.Path("state.db"));
  SavedRelease saved;
  saved.Release = Release("/r");
  // A run that could not read a: its row is kept from the last full read.
  saved.Release.FullReadAt = 1'700'000'000;
  FileRecord older = File("a");
  older.ReadAt = 1'700'000'000;
  saved.Files = std::vector<FileRecord>{older, File("b")};
  ASSERT_TRUE(store.Save(saved));
  auto files = store.FilesOf("/r");
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].ReadAt, 1'700'000'000);
  EXPECT_EQ((*files)[1].ReadAt, 1'800'000'001);

  // Read again in full, every file as recorded: only the release's row is written.
  saved.Files.reset();
  // Now later than both rows' own times, 1'700'000'000 and 1'800'000'001, so both files must
  // report 1'800'000'900 although no file row is written.
  saved.Release.FullReadAt = 1'800'000'900;
  ASSERT_TRUE(store.Save(saved));
  files = store.FilesOf("/r");
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].ReadAt, 1'800'000'900);
  EXPECT_EQ((*files)[1].ReadAt, 1'800'000'900);
}

TEST(StoreTest, ForgetTakesNestedReleasesAndFiles) {
  TempDir dir;
  const std::string path = dir.Path("state.db");
  {
    Store store = OpenOrDie(path);
    ASSERT_TRUE(store.Save(Pack({File("x")})));
    ASSERT_TRUE(store.Save(EpisodeAlone()));
    SavedRelease other;
    other.Release = Release("/q");
    other.Files = std::vector<FileRecord>{File("q.mkv")};
    ASSERT_TRUE(store.Save(other));

    // The count covers releases, not files: /p, /p/a and /p/b make 3. The unrecorded path adds
    // nothing and does not fail the call.
    auto removed = store.Forget({"/p", "/not/recorded"});
    ASSERT_TRUE(removed) << removed.error().Text();
    EXPECT_EQ(*removed, 3);
    auto all = store.AllReleases();
    ASSERT_TRUE(all);
    EXPECT_EQ(Paths(*all), (std::vector<std::string>{"/q"}));
    auto kept = store.FilesOf("/q");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 1u);
  }
  // File rows the cascade missed would be out of reach of FilesOf, but still in the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM files", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  // Only q.mkv is left; x went with /p, and a.mkv with the nested /p/a.
  EXPECT_EQ(sqlite3_column_int64(count, 0), 1);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

TEST(StoreTest, ReopenKeepsWhatWasSaved) {
  TempDir dir;
  const std::string path = dir.Path("state.db");
  {
    Store store = OpenOrDie(path);
    SavedRelease saved;
    saved.Release = Release("/r");
    saved.Release.Listing = kHigh;
    saved.Files = std::vector<FileRecord>{File("a")};
    ASSERT_TRUE(store.Save(saved));
  }
  OpenOptions options;
  // With Create off, a missing file is an error, so opening succeeds only because the first store
  // left one behind.
  options.Create = false;
  auto store = Store::Open(path, options);
  ASSERT_TRUE(store) << store.error().Text();
  EXPECT_EQ(store->Path(), path);
  EXPECT_EQ(store->CreatingHost(), store->Host());
  auto record = store->FindRelease("/r");
  ASSERT_TRUE(record && *record);
  EXPECT_EQ((*record)->Listing, kHigh);
  auto files = store->FilesOf("/r");
  ASSERT_TRUE(files);
  EXPECT_EQ(files->size(), 1u);
}

// Runs SQL on a database made by SQLite alone.
void MakeDatabase(const std::string& path, const char* sql) {
  // The ASSERT macros return from the function they stand in, so this helper must return void, and
  // a failure here does not stop the calling test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(StoreTest, OpenRefusesWhatIsNotItsStateFile) {
  struct Case {
    const char* Name;
    std::function<void(const std::string&)> Make;
    bool Create;
    const char* Reason;  // nullptr: opened
  };
  const Case cases[] = {
      {"foreign", [](const std::string& p) { MakeDatabase(p, "CREATE TABLE t(x);"); }, true,
       "not a relvet state file"},
      {"text", [](const std::string& p) { std::ofstream(p) << "just some text, long enough\n"; },
       true, "not a relvet state file"},
      {"newer",
       [](const std::string& p) {
         // The application_id gets the file past the check that refuses the foreign one, so the
         // version is what is refused: 2 against the 1 this build reads.
         MakeDatabase(p,
                      "PRAGMA application_id = 1381387348; PRAGMA user_version = 2;"
                      "CREATE TABLE t(x);");
       },
       true, "schema version 2 is newer than this relvet reads (1): update relvet"},
      {"empty", [](const std::string& p) { std::ofstream{p}; }, false, nullptr},
      {"no tables yet", [](const std::string& p) { MakeDatabase(p, "PRAGMA user_version = 0;"); },
       false, nullptr},
      {"missing", [](const std::string&) {}, false, "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string path = dir.Path("state.db");
    c.Make(path);
    OpenOptions options;
    options.Create = c.Create;
    auto store = Store::Open(path, options);
    // Opening is not enough: a save must work too, which shows that the tables were set up in a
    // file that had none.
    if (c.Reason == nullptr) {
      ASSERT_TRUE(store) << store.error().Text();
      SavedRelease saved;
      saved.Release = Release("/r");
      EXPECT_TRUE(store->Save(saved));
      continue;
    }
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().Text(), "failed to open state file " + path + ": " + c.Reason);
  }
}

// Another process holds the file: SQLite's locks are the file's, shared by every connection of
// one process, so the holder must be a process of its own.
TEST(StoreTest, OpenGivesUpOnAFileInUseAfterItsWait) {
  TempDir dir;
  const std::string path = dir.Path("state.db");
  // The child reports on ready that it holds the store; the test ends the hold by closing release.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    // The child must drop its own copy of the write end, or its read below would never see the
    // pipe close.
    close(release[1]);
    auto held = Store::Open(path);
    const char ok = held ? '1' : '0';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    char c;
    (void)read(release[0], &c, 1);  // until the test closes its end
    // Skips destructors and exit handlers, so the child does not delete the folder the test is
    // still using.
    _exit(0);
  }
  // With this copy closed, a child that dies early makes the read below return 0 instead of
  // blocking forever.
  close(ready[1]);
  close(release[0]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');

  OpenOptions options;
  options.Wait = std::chrono::milliseconds(200);
  const auto start = std::chrono::steady_clock::now();
  auto store = Store::Open(path, options);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Lets the child go before any check that could end the test, so it is reaped even when the
  // checks fail.
  close(release[1]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().Text(),
            "failed to open state file " + path + ": in use by another run (waited 0.2 s)");
  EXPECT_GE(waited, std::chrono::milliseconds(150));
  EXPECT_LT(waited, std::chrono::seconds(5));  // its own wait, not the default one

  auto after = Store::Open(path, options);
  EXPECT_TRUE(after) << after.error().Text();
}

// Runs started at the same moment take the file in turn: each waits for the one before it
// rather than both waiting on each other until their waits run out.
TEST(StoreTest, RunsStartedTogetherTakeTheFileInTurn) {
  TempDir dir;
  for (int round = 0; round < 20; ++round) {
    // A new path each round makes both runs race to create the file as well as to lock it.
    const std::string path = dir.Path("state" + std::to_string(round) + ".db");
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> runs;
    for (int n = 0; n < 2; ++n) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Otherwise the child's own copy would keep the pipe open, and its read would never
        // return.
        close(start[1]);
        char c;
        (void)read(start[0], &c, 1);  // until the test closes its end: both at once
        OpenOptions options;
        options.Wait = std::chrono::seconds(3);
        auto store = Store::Open(path, options);
        // Holds the file for 20 ms so that the other run is likely to find it taken, yet far less
        // than its 3 s wait.
        if (store) usleep(20'000);
        _exit(store ? 0 : 1);
      }
      runs.push_back(child);
    }
    close(start[0]);
    // The starting signal: the last write end closes, and both children's reads return together.
    close(start[1]);
    for (const pid_t child : runs) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
  }
}

TEST(StoreTest, OpenRefusesAFileItCannotWrite) {
  // Permission bits do not stop root, so neither case below would make the open fail.
  if (geteuid() == 0) GTEST_SKIP() << "root writes anyway";
  struct Case {
    const char* Name;
    bool LockFolder;
  };
  for (const Case c : {Case{"read-only file", false}, Case{"read-only folder", true}}) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    const std::string path = dir.Path("state.db");
    { Store store = OpenOrDie(path); }
    if (c.LockFolder) {
      // The file itself stays writable here, but SQLite needs to create its journal beside it,
      // which a 0555 folder forbids.
      ASSERT_EQ(chmod(dir.Path("").c_str(), 0555), 0);
    } else {
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    }
    auto store = Store::Open(path);
    ASSERT_FALSE(store);
    EXPECT_TRUE(store.error().Text().starts_with("failed to open state file " + path + ": "))
        << store.error().Text();
  }
}

}  // namespace
}  // namespace relvet::state
