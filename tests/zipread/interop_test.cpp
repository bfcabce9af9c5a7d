// Archives written by real tools (Python's zipfile, Info-ZIP zip), when they are installed:
// ZIP64 records, data descriptors, folder entries and encryption as those tools write them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "temp_dir.hpp"
#include "zip_builder.hpp"
#include "zipread/reader.hpp"

namespace {

using namespace ziptest;
using relvet::zipread::Reader;

// Runs the installed tools through the shell in a fresh temporary folder that already holds two
// input files, then opens what they wrote. Check compares the listed file names and reads each
// file entry, expecting success or, for encrypted archives, failure. The split archive has its own
// test because there the opening itself must fail. A tool whose configured path is not absolute or
// not executable skips its tests.
bool Installed(const char* path) { return path[0] == '/' && access(path, X_OK) == 0; }

// Spaces and most shell characters are covered, but the text must not hold a single quote, which
// would end the quoting early.
std::string ShellQuoted(const std::string& s) { return "'" + s + "'"; }

struct Expected {
  std::string Archive;
  std::vector<std::string> Files;  // file entries in archive order; folders are left out
  // When set, the archive must still open and list its names, but testing each of its files must
  // fail.
  bool Encrypted = false;
};

// Takes the folder as its one argument and reads the two files SetUp wrote there. The wrapper
// class offers no seek or tell, so zipfile cannot go back to fill in a local header and puts sizes
// and checksum in a data descriptor after the data. Setting both limits to 0 makes small files use
// ZIP64 records; it is done last because it changes the module for every archive written
// afterwards.
constexpr const char* kPythonScript = R"PY(
import os, sys, zipfile
d = sys.argv[1]
text = open(os.path.join(d, 'text.txt'), 'rb').read()
noise = open(os.path.join(d, 'noise.bin'), 'rb').read()

with zipfile.ZipFile(os.path.join(d, 'py_basic.zip'), 'w') as z:
    z.writestr(zipfile.ZipInfo('dir/'), b'')
    z.writestr('dir/text.txt', text, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('noise.bin', noise, compress_type=zipfile.ZIP_STORED)

class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()

with open(os.path.join(d, 'py_stream.zip'), 'wb') as raw:
    with zipfile.ZipFile(Unseekable(raw), 'w', compression=zipfile.ZIP_DEFLATED) as z:
        z.writestr('text.txt', text)
        with z.open('noise.bin', 'w') as f:
            f.write(noise)

zipfile.ZIP64_LIMIT = 0
zipfile.ZIP_FILECOUNT_LIMIT = 0
with zipfile.ZipFile(os.path.join(d, 'py_zip64.zip'), 'w') as z:
    z.writestr('text.txt', text, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('noise.bin', noise, compress_type=zipfile.ZIP_STORED)
)PY";

class Interop : public ::testing::Test {
 protected:
  // Both files are larger than the 16384-byte buffer in Check, so neither fits in it whole.
  void SetUp() override {
    dir_.Write("text.txt", Text(200000));
    dir_.Write("noise.bin", Noise(100000, 11));
  }
  std::string Path(const std::string& name) const { return dir_.Path(name); }

  void Check(const std::vector<Expected>& archives) {
    std::array<std::byte, 16384> buf;
    for (const auto& x : archives) {
      SCOPED_TRACE(x.Archive);
      auto r = Reader::Open(Path(x.Archive));
      ASSERT_TRUE(r) << r.error().Text();
      std::vector<std::string> names;
      for (const auto& e : r->Entries()) {
        // Tools add folder entries of their own, such as "dir/" or "sub/", which the expected
        // lists leave out.
        if (!e.IsDir()) names.push_back(e.Name);
      }
      EXPECT_EQ(names, x.Files);
      for (const auto& name : names) {
        // Looking the entry up by name is enough because no archive here holds the same name
        // twice. The buffer is shared by all entries and archives.
        auto t = r->TestEntry(*r->Find(name), buf);
        if (x.Encrypted) {
          EXPECT_FALSE(t) << name;
        } else {
          // The message after << is only evaluated when the check fails, so error() is not called
          // on a successful result.
          EXPECT_TRUE(t) << name << ": " << t.error().Error.Text();
        }
      }
    }
  }

  TempDir dir_;
};

TEST_F(Interop, PythonZipfile) {
  if (!Installed(ZIPREAD_PYTHON3)) GTEST_SKIP() << "python3 not installed";
  std::string script = dir_.Write("make.py", kPythonScript);
  ASSERT_EQ(std::system((std::string(ZIPREAD_PYTHON3) + " " + ShellQuoted(script) + " " +
                         ShellQuoted(Path("")))
                            .c_str()),
            0);
  Check({{"py_basic.zip", {"dir/text.txt", "noise.bin"}},
         {"py_stream.zip", {"text.txt", "noise.bin"}},
         {"py_zip64.zip", {"text.txt", "noise.bin"}}});
}

TEST_F(Interop, InfoZip) {
  if (!Installed(ZIPREAD_ZIP)) GTEST_SKIP() << "zip not installed";
  const std::string zip = ZIPREAD_ZIP;
  // Order matters for the first two: "sub" must exist before it is packed. -0 stores without
  // compression and -fz forces ZIP64. The piped command reads standard input and writes to
  // standard output, which is why its one entry is named "-".
  const std::string cmds[] = {
      "mkdir -p sub && cp text.txt sub/",
      zip + " -q -r plain.zip sub noise.bin",
      zip + " -q -0 stored.zip text.txt noise.bin",
      zip + " -q -fz z64.zip text.txt noise.bin",
      "cat text.txt | " + zip + " -q - - > stream.zip",
      zip + " -q -P secret enc.zip text.txt noise.bin",
  };
  for (const auto& c : cmds) {
    // Each call starts a new shell, so the change of folder has to be repeated for every command.
    ASSERT_EQ(std::system(("cd " + ShellQuoted(Path("")) + " && " + c).c_str()), 0) << c;
  }
  Check({{"plain.zip", {"sub/text.txt", "noise.bin"}},
         {"stored.zip", {"text.txt", "noise.bin"}},
         {"z64.zip", {"text.txt", "noise.bin"}},
         {"stream.zip", {"-"}},
         {"enc.zip", {"text.txt", "noise.bin"}, true}});
}

// Only the last part ends with a central directory; its offsets count from the start of the
// part each entry begins on, so read alone its entries would seem to overlap.
TEST_F(Interop, InfoZipSplitArchive) {
  if (!Installed(ZIPREAD_ZIP)) GTEST_SKIP() << "zip not installed";
  const std::string cmd = "cd " + ShellQuoted(Path("")) + " && " + ZIPREAD_ZIP +
                          " -q -s 64k split.zip text.txt noise.bin";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  // Proves that zip really split the output; with a single part the refusal below would be tested
  // on an ordinary archive.
  ASSERT_EQ(access(Path("split.z01").c_str(), F_OK), 0);
  auto r = Reader::Open(Path("split.zip"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), relvet::zipread::kErrSplit);
}

}  // namespace
