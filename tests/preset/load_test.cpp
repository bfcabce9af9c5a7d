/*
 * Runs LoadPresets and the path helpers against real files: which file is chosen, when the default
 * file is created, and what happens when a file cannot be made or read. Each test gets its own
 * HOME and working folder from the fixture, so the user's own presets are neither read nor
 * changed. The rule behind most cases is that a preset named by the caller is the sole candidate,
 * while without a name the default file is used, created if it is missing, and replaced by the
 * built-in rules if it cannot be created.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "preset/preset.hpp"

namespace relvet::preset {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& p, const std::string& content) {
  // Makes the parent folders too, so a test can write the default file without creating .config
  // first. An existing file is overwritten.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// size bytes of YAML comment lines (size a multiple of 8 plus at most 7 more).
std::string CommentLines(size_t size) {
  std::string out;
  out.reserve(size);
  while (size - out.size() >= 16) out += "# 34567\n";
  // The loop stops with 8 to 15 bytes left, and this last line fills them exactly. For size
  // 1048538 there are 10 left: "#", 8 spaces and the line break. The size must be at least 2, or
  // the unsigned subtraction wraps.
  out += "#" + std::string(size - out.size() - 2, ' ') + "\n";
  return out;
}

// A fresh home folder and a separate, empty working folder for every test.
class PresetFiles : public testing::Test {
 protected:
  // HOME, the working folder and the umask belong to the whole process, so these tests cannot run
  // side by side in threads. The old values are saved before they are replaced. The umask is fixed
  // at 022 because the tests compare the modes of created files, which would otherwise depend on
  // the caller's shell.
  void SetUp() override {
    char tmpl[] = "/tmp/relvet-preset-XXXXXX";
    root_ = mkdtemp(tmpl);
    home_ = root_ / "home";
    work_ = root_ / "work";
    fs::create_directories(home_);
    fs::create_directories(work_);
    if (const char* h = std::getenv("HOME")) oldHome_ = h;
    setenv("HOME", home_.c_str(), 1);
    oldCwd_ = fs::current_path();
    fs::current_path(work_);
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    // Leaves the work folder before it is deleted.
    fs::current_path(oldCwd_);
    setenv("HOME", oldHome_.c_str(), 1);
    fs::permissions(root_, fs::perms::all, fs::perm_options::add);
    // A test may have taken away permissions that deleting needs. Each folder is opened up before
    // the iterator steps into it. Links are left out, since permissions() follows them and would
    // change a target outside the test's folder.
    for (auto& e : fs::recursive_directory_iterator(root_)) {
      if (e.is_directory() && !e.is_symlink()) {
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      }
    }
    fs::remove_all(root_);
  }
  fs::path DefaultFile() const { return home_ / ".config" / "relvet" / "presets.yaml"; }

  fs::path root_, home_, work_, oldCwd_;
  std::string oldHome_;
  mode_t oldMask_ = 0;
};

TEST_F(PresetFiles, FirstRunCreatesTheDefaultFile) {
  auto config = LoadPresets("");
  ASSERT_TRUE(config) << config.error().Text();
  EXPECT_EQ(config->Rules.size(), 11u);

  EXPECT_EQ(ReadAll(DefaultFile()), DefaultPresetContent());
  struct stat st {};
  ASSERT_EQ(stat(DefaultFile().c_str(), &st), 0);
  // The mask 07777 drops the file type and keeps the permission bits, so this also shows that no
  // special bit is set.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  for (const fs::path& dir : {home_ / ".config", home_ / ".config" / "relvet"}) {
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << dir;
  }
}

TEST_F(PresetFiles, CreatedPathOnlyWhenThisLoadWroteTheFile) {
  // Filled beforehand so that an untouched output cannot pass for an empty one; the later loads
  // must clear it.
  std::string created = "stale";
  ASSERT_TRUE(LoadPresets("", &created));
  EXPECT_EQ(created, DefaultFile().string());
  created = "stale";
  ASSERT_TRUE(LoadPresets("", &created));
  EXPECT_EQ(created, "") << "the second run finds the file";
  fs::remove(DefaultFile());
  WriteAll(work_ / "rel.yaml", "rules: {}\n");
  ASSERT_TRUE(LoadPresets("rel.yaml", &created));
  EXPECT_EQ(created, "");
  EXPECT_FALSE(fs::exists(DefaultFile()));
}

// Mode 0600 differs from the 0644 of a newly created file, so replacing the file would show even
// if its content were the same. The time stamp catches a rewrite in place. An empty file counts as
// present: it gives no categories and does not bring back the built-in ones.
TEST_F(PresetFiles, ExistingDefaultFileIsNeverTouched) {
  struct Case {
    const char* Name;
    std::string Content;
    size_t Categories;   // when it loads
    const char* Error;   // start of the message when it does not
  } cases[] = {
      {"empty", "", 0, nullptr},
      {"custom", "rules:\n  movie: {deny_unexpected: false}\n", 1, nullptr},
      {"syntax error", "rules: [\n", 0, "failed to parse preset file: "},
      {"bad category", "rules:\n  movie:\n", 0, "category \"movie\" has no configuration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteAll(DefaultFile(), c.Content);
    chmod(DefaultFile().c_str(), 0600);
    auto before = fs::last_write_time(DefaultFile());
    for (int run = 0; run < 2; ++run) {
      auto config = LoadPresets("");
      if (c.Error == nullptr) {
        ASSERT_TRUE(config) << config.error().Text();
        EXPECT_EQ(config->Rules.size(), c.Categories);
      } else {
        ASSERT_FALSE(config);
        EXPECT_TRUE(config.error().Text().starts_with(c.Error)) << config.error().Text();
      }
    }
    EXPECT_EQ(ReadAll(DefaultFile()), c.Content);
    EXPECT_EQ(fs::last_write_time(DefaultFile()), before);
    struct stat st {};
    stat(DefaultFile().c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
}

// A default file that cannot be made leaves the built-in rules, and says why.
TEST_F(PresetFiles, ConfigFolderThatCannotBeMade) {
  // A plain file in the way stops mkdir even for root, whom missing permissions would not stop.
  WriteAll(home_ / ".config", "a file where the folder should be");
  std::string created = "stale", why;
  auto config = LoadPresets("", &created, &why);
  ASSERT_TRUE(config) << config.error().Text();
  EXPECT_EQ(config->Rules.size(), 11u);
  EXPECT_EQ(created, "");
  std::string dir = (home_ / ".config" / "relvet").string();
  // The message nests from the outside in: the default file, the folder wanted for it, then the
  // one step that failed, which names .config and not the folder below it.
  EXPECT_EQ(why, "could not create default preset file " + DefaultFile().string() +
                     ": failed to create config directory " + dir + ": mkdir " +
                     (home_ / ".config").string() + ": not a directory");
}

TEST_F(PresetFiles, DefaultFileThatCannotBeWritten) {
  // A dangling link is "nothing there", and writing through it fails.
  fs::create_directories(DefaultFile().parent_path());
  fs::create_symlink(root_ / "missing" / "presets.yaml", DefaultFile());
  std::string why;
  auto config = LoadPresets("", nullptr, &why);
  ASSERT_TRUE(config) << config.error().Text();
  EXPECT_EQ(config->Rules.size(), 11u);
  std::string file = DefaultFile().string();
  EXPECT_EQ(why, "could not create default preset file " + file +
                     ": failed to write default preset file to " + file + ": open " + file +
                     ": no such file or directory");
  // A named file that cannot be read is still an error, and no fallback.
  auto named = LoadPresets(file, nullptr, &why);
  ASSERT_FALSE(named);
  // The load before left its text in why, so this shows that it is cleared even when the load
  // fails.
  EXPECT_EQ(why, "");
}

TEST_F(PresetFiles, NamedPresetIsTheOnlyCandidate) {
  WriteAll(home_ / "my.yaml", "rules:\n  app: {deny_unexpected: true}\n");
  WriteAll(work_ / "rel.yaml", "rules:\n  book: {deny_unexpected: true}\n");
  WriteAll(work_ / "presets.yaml", "rules:\n  comic: {deny_unexpected: true}\n");
  struct Case {
    const char* Arg;
    const char* Category;
  } cases[] = {
      {"~/my.yaml", "app"},
      {"~\\my.yaml", "app"},
      {"~my.yaml", "app"},
      {"~//./my.yaml", "app"},
      {"rel.yaml", "book"},
      {"./rel.yaml", "book"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arg);
    auto config = LoadPresets(c.Arg);
    ASSERT_TRUE(config) << config.error().Text();
    ASSERT_EQ(config->Rules.size(), 1u);
    EXPECT_TRUE(config->Rules.contains(c.Category));
  }
  EXPECT_FALSE(fs::exists(home_ / ".config")) << "a named preset must not create the default";
}

TEST_F(PresetFiles, NamedPresetThatCannotBeRead) {
  struct Case {
    std::string Arg;
    std::string Error;
  } cases[] = {
      {"missing.yaml", "failed to read preset file: open " + (work_ / "missing.yaml").string() +
                           ": no such file or directory"},
      {"~", "failed to read preset file: read " + home_.string() + ": is a directory"},
      {"~/", "failed to read preset file: read " + home_.string() + ": is a directory"},
      // Nothing but a regular file is read: these would block or never end.
      {"fifo.yaml", "failed to read preset file: read " + (work_ / "fifo.yaml").string() +
                        ": not a regular file"},
      {"zero.yaml", "failed to read preset file: read " + (work_ / "zero.yaml").string() +
                        ": not a regular file"},
      {"big.yaml", "failed to read preset file: read " + (work_ / "big.yaml").string() +
                       ": preset file too large"},
  };
  // The current folder's presets.yaml is a default candidate only, never a fallback.
  WriteAll(work_ / "presets.yaml", "rules: {}\n");
  ASSERT_EQ(mkfifo((work_ / "fifo.yaml").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", work_ / "zero.yaml");
  // One byte above the limit of 1 << 20, the counterpart to LargestPresetLoads.
  WriteAll(work_ / "big.yaml", CommentLines(1 << 20) + "\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arg);
    auto config = LoadPresets(c.Arg);
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().Text(), c.Error);
  }
  EXPECT_FALSE(fs::exists(home_ / ".config"));
}

TEST_F(PresetFiles, LargestPresetLoads) {
  // The last line is 38 bytes long with its line break, so the file comes to exactly 1 << 20
  // bytes. Standing at the very end, it would be lost if the read stopped short.
  WriteAll(work_ / "max.yaml", CommentLines((1 << 20) - 38) +
                                   "rules: {app: {deny_unexpected: true}}\n");
  ASSERT_EQ(fs::file_size(work_ / "max.yaml"), 1u << 20);
  auto config = LoadPresets("max.yaml");
  ASSERT_TRUE(config) << config.error().Text();
  EXPECT_TRUE(config->Rules.contains("app"));
}

TEST_F(PresetFiles, DefaultFileThatIsNoRegularFile) {
  // Found at the default path, a FIFO is refused at once instead of waiting for a writer.
  fs::create_directories(DefaultFile().parent_path());
  ASSERT_EQ(mkfifo(DefaultFile().c_str(), 0644), 0);
  auto config = LoadPresets("");
  ASSERT_FALSE(config);
  EXPECT_EQ(config.error().Text(), "failed to read preset file: read " +
                                       DefaultFile().string() + ": not a regular file");
  // The built-in rules step in only when the default file cannot be made. Something already there
  // is an error and stays as it was.
  EXPECT_TRUE(fs::is_fifo(DefaultFile()));
}

// Only a "~" at the very start is expanded, and a backslash after it works as a separator.
// Expanded paths are also tidied: "~/a/../b//c" loses "a/.." and the double slash.
TEST_F(PresetFiles, ExpandPath) {
  std::string home = home_.string();
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"presets.yaml", "presets.yaml"},
      {"/etc/x.yaml", "/etc/x.yaml"},
      {"a/~/b", "a/~/b"},
      {"~", home},
      {"~/x.yaml", home + "/x.yaml"},
      {"~\\x.yaml", home + "/x.yaml"},
      {"~x.yaml", home + "/x.yaml"},
      {"~/a/../b//c", home + "/b/c"},
      {"~\\", home},
  };
  for (const auto& [in, out] : cases) {
    auto got = ExpandPath(in);
    ASSERT_TRUE(got) << in;
    EXPECT_EQ(*got, out) << in;
  }
}

TEST_F(PresetFiles, DefaultPathIsBelowHome) {
  // The folder "sub" does not exist, so the path has to be tidied as text; resolving it on disk
  // would fail.
  setenv("HOME", (home_.string() + "//sub/..").c_str(), 1);
  auto path = GetDefaultConfigPath();
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, DefaultFile().string());
}

}  // namespace
}  // namespace relvet::preset
