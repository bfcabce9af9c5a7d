// Listing archives and testing their entries, one at a time and with the worker pool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "zipcheck/engine.hpp"
#include "test_util.hpp"
#include "zip_builder.hpp"

namespace relvet::zipcheck {
namespace {

engine::NoProgress noProgress;  // the engine tests watch results, not progress

using relvet::testing::TempDir;
using ziptest::ArchiveSpec;
using ziptest::Build;
using ziptest::EntrySpec;

constexpr uint16_t kDeflate = 8;
// The shift binds tighter than the or, giving 0x0314: the high byte 3 names Unix as the creating
// system, the low byte 20 stands for format version 2.0.
constexpr uint16_t kUnixDir = 3 << 8 | 20;
// Unix mode bits go in the upper 16 bits of the external attributes; octal 040755 is a directory
// with rwxr-xr-x.
constexpr uint32_t kUnixDirAttrs = 040755u << 16;
constexpr std::string_view kReadFailure = "failed to read entry (CRC-32 mismatch or corrupted): ";

std::string Archive(const TempDir& dir, const std::string& name, const ArchiveSpec& spec) {
  return dir.Write(name, Build(spec).Bytes);
}

TEST(ParseZIPFile, ListsFileEntriesInDirectoryOrder) {
  TempDir dir;
  // A trailing slash makes a folder only when the entry holds no data: docs/ is skipped, x/ with
  // four bytes is listed. Attributes do not decide it, because an entry dropped for them would go
  // untested.
  struct Case {
    const char* Label;
    ArchiveSpec Spec;
    std::vector<std::string> Names;
  } cases[] = {
      {"folder by name",
       {.Entries = {{.Name = "docs/"}, {.Name = "docs/a.txt", .Data = "a"}}},
       {"docs/a.txt"}},
      // Attributes alone make no folder: such an entry is tested, as an empty file here.
      {"Unix folder attributes without a slash",
       {.Entries = {{.Name = "dir", .Creator = kUnixDir, .ExternalAttrs = kUnixDirAttrs},
                    {.Name = "file", .Data = "f", .Creator = kUnixDir,
                     .ExternalAttrs = 0100644u << 16}}},
       {"dir", "file"}},
      {"MS-DOS folder attribute without a slash",
       {.Entries = {{.Name = "z", .Data = "z"}, {.Name = "dir", .Creator = 0x0014,
                                                 .ExternalAttrs = 0x10}}},
       {"z", "dir"}},
      {"MS-DOS folder attribute on an entry holding data",
       {.Entries = {{.Name = "movie.mkv", .Data = "data", .Creator = 0x0014,
                     .ExternalAttrs = 0x10}}},
       {"movie.mkv"}},
      {"slash on an entry holding data", {.Entries = {{.Name = "x/", .Data = "data"}}}, {"x/"}},
      {"same name twice, both listed",
       {.Entries = {{.Name = "a", .Data = "1"}, {.Name = "a", .Data = "2", .Method = kDeflate}}},
       {"a", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    std::string path = Archive(dir, "t.zip", c.Spec);
    auto file = ParseZIPFile(path);
    ASSERT_TRUE(file) << file.error().Text();
    EXPECT_EQ(file->Path, path);
    std::vector<std::string> names;
    for (const auto& e : file->Entries) {
      names.push_back(e.Name);
      // Each entry carries the path of its archive, which later decides where it is read from.
      EXPECT_EQ(e.Path, path);
    }
    EXPECT_EQ(names, c.Names);
  }
}

TEST(ParseZIPFile, ListingFailures) {
  TempDir dir;
  const std::string missing = dir / "none.zip";
  // Neither may block or be read: a FIFO without a writer, a link to an endless device.
  const std::string fifo = dir / "fifo.zip";
  // Opening a FIFO for reading normally waits for a writer, so listing it without a file type
  // check could hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string device = dir / "zero.zip";
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  // An archive with only folders fails like an empty one, because folders are not listed and
  // nothing is left to test.
  const std::pair<std::string, std::string> cases[] = {
      {Archive(dir, "empty.zip", {}), "no entries found in ZIP file"},
      {Archive(dir, "folders.zip", {.Entries = {{.Name = "a/"}, {.Name = "a/b/"}}}),
       "no entries found in ZIP file"},
      {dir.Write("text.zip", "just some text, not an archive\n"),
       "failed to open ZIP file: zip: not a valid zip file"},
      {missing, "failed to open ZIP file: open " + missing + ": no such file or directory"},
      {fifo, "failed to open ZIP file: not a regular file"},
      {device, "failed to open ZIP file: not a regular file"},
  };
  for (const auto& [path, want] : cases) {
    auto file = ParseZIPFile(path);
    ASSERT_FALSE(file) << path;
    EXPECT_EQ(file.error().Text(), want);
  }
}

// One archive holding every kind of entry outcome.
ArchiveSpec MixedArchive() {
  const std::string text = ziptest::Text(70000);
  std::string flipped = "stored data";
  // Turns the r into R without changing the length, so only the checksum can reveal it.
  flipped[3] ^= 0x20;
  std::string deflated = ziptest::Deflate(text);
  // Damage in the middle of the stream may break the decoding or just the data that comes out, so
  // the expected error below is the common prefix only.
  deflated[deflated.size() / 2] ^= 0x55;
  // Data gives the recorded checksum and Raw replaces the bytes actually stored. Usize overrides
  // the recorded length: 10 for three bytes ends early, 3 for six bytes leaves too much. A Crc of
  // 0 is a real, wrong checksum and not a sign that there is none.
  return {.Entries = {
              {.Name = "stored", .Data = "stored data"},
              {.Name = "deflated", .Data = text, .Method = kDeflate},
              {.Name = "flipped", .Data = "stored data", .Raw = flipped},
              {.Name = "flipped-deflate", .Data = text, .Method = kDeflate, .Raw = deflated},
              {.Name = "bzip2", .Data = "x", .Method = 12},
              {.Name = "short", .Data = "abc", .Usize = 10},
              {.Name = "long", .Data = "abcdef", .Usize = 3},
              {.Name = "crc-zero", .Data = "any", .Crc = 0},
              {.Name = "descriptor", .Data = text, .Method = kDeflate,
               .Descriptor = ziptest::Descriptor::WithSignature},
              {.Name = "bad-descriptor", .Data = "d",
               .Descriptor = ziptest::Descriptor::NoSignature, .DescriptorCrc = 0x1234},
              {.Name = "zip64", .Data = text, .Method = kDeflate, .Zip64 = true},
              {.Name = "encrypted", .Data = "secret", .Raw = std::string(18, '\x5a'), .Flags = 0x1},
          }};
}

struct Outcome {
  const char* Name;
  bool Valid;
  std::string Error;  // empty for valid entries; a prefix for the corrupt deflate stream
};

// In archive order, plus a last name that the archive lacks. The wording tells the stage:
// encryption and an unsupported method are refused on opening the entry, while wrong sizes,
// checksums and data show up only on reading.
const Outcome kMixedOutcomes[] = {
    {"stored", true, ""},
    {"deflated", true, ""},
    {"flipped", false, std::string(kReadFailure) + "zip: checksum error"},
    {"flipped-deflate", false, std::string(kReadFailure)},
    {"bzip2", false, "failed to open entry: zip: unsupported compression algorithm"},
    {"short", false, std::string(kReadFailure) + "unexpected EOF"},
    {"long", false, std::string(kReadFailure) + "zip: not a valid zip file"},
    {"crc-zero", false, std::string(kReadFailure) + "zip: checksum error"},
    {"descriptor", true, ""},
    {"bad-descriptor", false, std::string(kReadFailure) + "zip: checksum error"},
    {"zip64", true, ""},
    {"encrypted", false, "failed to open entry: zip: encrypted entry (not supported)"},
    {"nothing-by-this-name", false, "entry not found: nothing-by-this-name"},
};

// An ASSERT here leaves this function only, so the caller's loop goes on to the next entry.
void ExpectOutcome(const ZIPResult& r, const Outcome& want, const std::string& path) {
  EXPECT_EQ(r.Entry.Name, want.Name);
  EXPECT_EQ(r.Entry.Path, path);
  EXPECT_EQ(r.Valid, want.Valid);
  if (want.Valid) {
    // The streamed text is evaluated only when the check fails, so an empty Error is not
    // dereferenced on success.
    EXPECT_FALSE(r.Error) << r.Error->Text();
  } else {
    ASSERT_TRUE(r.Error);
    EXPECT_TRUE(r.Error->Text().starts_with(want.Error)) << r.Error->Text();
    // Only flipped-deflate wants the bare prefix; for the others the full message must be equal.
    if (want.Error != kReadFailure) {
      EXPECT_EQ(r.Error->Text(), want.Error);
    }
  }
}

TEST(ValidateZIPEntry, EveryOutcomeWithItsMessage) {
  TempDir dir;
  const std::string path = Archive(dir, "mixed.zip", MixedArchive());
  for (const auto& want : kMixedOutcomes) {
    SCOPED_TRACE(want.Name);
    ExpectOutcome(ValidateZIPEntry(path, want.Name), want, path);
  }
}

// A worker reuses one opened archive for many entries; the outcomes must not change.
TEST(TestZIPEntry, ReusedReaderGivesTheSameOutcomes) {
  TempDir dir;
  const std::string path = Archive(dir, "mixed.zip", MixedArchive());
  const auto reader = zipread::Reader::Open(path);
  ASSERT_TRUE(reader);
  // The 70000-byte entries need at least 18 fills of this buffer, which also passes from one entry
  // to the next with its old contents.
  std::vector<std::byte> buffer(4096);
  // The second round starts with a reader that has already been through each failure, so anything
  // left behind by one would show.
  for (int round = 0; round < 2; ++round) {
    for (const auto& want : kMixedOutcomes) {
      SCOPED_TRACE(want.Name);
      ExpectOutcome(TestZIPEntry(reader, ZIPEntry{want.Name, path}, buffer), want, path);
    }
  }
  // Counts unpacked bytes, not the compressed size.
  EXPECT_EQ(TestZIPEntry(reader, ZIPEntry{"deflated", path}, buffer).BytesRead, 70000u);
}

TEST(ValidateZIPEntry, ArchiveGoneSinceListing) {
  TempDir dir;
  const std::string path = dir / "gone.zip";
  // The file was not created at all, which looks the same to the call as one deleted after
  // listing. The system error number is kept beside the text.
  ZIPResult r = ValidateZIPEntry(path, "a");
  EXPECT_FALSE(r.Valid);
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->Text(),
            "failed to open ZIP file: open " + path + ": no such file or directory");
  EXPECT_EQ(r.Error->SysErrno, ENOENT);
}

TEST(ValidateZIP, CountsAndArchiveOrder) {
  TempDir dir;
  ArchiveSpec spec;
  for (int i = 0; i < 40; ++i) {
    EntrySpec e{.Name = "f" + std::to_string(i), .Data = ziptest::Noise(1000 + i, i),
                .Method = static_cast<uint16_t>(i % 2 ? kDeflate : 0)};
    // Hits i = 0, 3, 6 and so on up to 39, which is 14 entries; the other 26 stay valid.
    if (i % 3 == 0) e.Crc = 0xDEADBEEF;
    spec.Entries.push_back(e);
  }
  // Placed before f5, so from there on an entry's place in the archive is one more than its place
  // in the listing. Mixing the two up would test the wrong entry. The folder is not counted, so
  // the total stays 40.
  spec.Entries.insert(spec.Entries.begin() + 5, EntrySpec{.Name = "folder/"});
  const std::string path = Archive(dir, "many.zip", spec);
  auto file = ParseZIPFile(path);
  ASSERT_TRUE(file);
  // A count of 0 has to be accepted as well, and 64 exceeds the 40 entries.
  for (int64_t workers : {0, 1, 3, 64}) {
    SCOPED_TRACE(workers);
    auto result = ValidateZIP(*file, {workers, 1}, noProgress);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ZIPFile.Path, path);
    EXPECT_EQ(result->TotalEntries, 40);
    EXPECT_EQ(result->InvalidEntries, 14);
    EXPECT_EQ(result->ValidEntries, 26);
    ASSERT_EQ(result->Results.size(), 40u);
    ASSERT_EQ(result->Errors.size(), 14u);
    for (int i = 0; i < 40; ++i) {
      const auto& r = result->Results[i];
      EXPECT_EQ(r.Entry.Name, "f" + std::to_string(i));
      EXPECT_EQ(r.Valid, i % 3 != 0) << i;
    }
    if (workers == 1) {  // one worker finishes in archive order
      for (size_t k = 0; k < result->Errors.size(); ++k) {
        EXPECT_EQ(result->Errors[k].Text(), std::string(kReadFailure) + "zip: checksum error");
      }
    }
  }
}

// Errors are listed in entry order whatever order the workers finish in: the first entry
// takes far longer to fail than the rest.
TEST(ValidateZIP, ErrorsInEntryOrder) {
  TempDir dir;
  // 32 MiB of zeros pack small but have to be unpacked in full before the checksum can be
  // compared, while the other bad entries hold only a few bytes.
  const std::string zeros(32 << 20, '\0');
  ArchiveSpec spec{.Entries = {
                       {.Name = "slow", .Data = zeros, .Method = kDeflate, .Crc = 1},
                       {.Name = "ok", .Data = "fine"},
                       {.Name = "bzip2", .Data = "x", .Method = 12},
                       {.Name = "short", .Data = "abc", .Usize = 10},
                       {.Name = "crc", .Data = "data", .Crc = 2},
                       {.Name = "encrypted", .Data = "e", .Flags = 0x1},
                   }};
  auto file = ParseZIPFile(Archive(dir, "order.zip", spec));
  ASSERT_TRUE(file);
  for (int64_t workers : {1, 2, 4}) {
    SCOPED_TRACE(workers);
    auto result = ValidateZIP(*file, {workers, 0}, noProgress);
    ASSERT_TRUE(result);
    // Results are in entry order, so the errors read from them give the order that Errors must
    // have.
    std::vector<std::string> want, got;
    for (const auto& r : result->Results) {
      if (r.Error) want.push_back(r.Error->Text());
    }
    for (const auto& e : result->Errors) got.push_back(e.Text());
    ASSERT_EQ(want.size(), 5u);
    EXPECT_EQ(want[0], std::string(kReadFailure) + "zip: checksum error");
    EXPECT_EQ(got, want);
  }
}

// The central directory is read once per archive and shared by the workers: with the listing's
// reader handed on, no worker opens the archive again, so its name may be gone meanwhile.
TEST(ValidateZIP, WorkersShareTheListedArchive) {
  TempDir dir;
  ArchiveSpec spec;
  for (int i = 0; i < 64; ++i) {
    spec.Entries.push_back({.Name = "f" + std::to_string(i), .Data = ziptest::Noise(500, i)});
  }
  const std::string path = Archive(dir, "shared.zip", spec);
  for (int64_t workers : {1, 4, 16}) {
    SCOPED_TRACE(workers);
    // Listed anew in each pass, because the call below takes the listing and its open reader by
    // move.
    auto listed = ListZIPFile(path);
    ASSERT_TRUE(listed);
    const std::string moved = dir / "moved.zip";
    // Renamed, not deleted, so that the next worker count can list it again; a file already open
    // is unaffected by its name changing.
    ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
    auto result = ValidateListedZIP(std::move(*listed), {workers, 0}, noProgress);
    ASSERT_EQ(std::rename(moved.c_str(), path.c_str()), 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ValidEntries, 64);
    EXPECT_TRUE(result->Errors.empty()) << result->Errors[0].Text();
  }
}

// Entries are tested by position: of two entries with the same name, each is read itself.
TEST(ValidateZIP, SameNameEntriesAreEachTested) {
  TempDir dir;
  // Same name and same data; only the recorded checksum differs, so a lookup by name would give
  // both entries one verdict.
  const EntrySpec good{.Name = "a", .Data = "fine"};
  const EntrySpec bad{.Name = "a", .Data = "fine", .Crc = 1};
  const std::pair<ArchiveSpec, std::pair<bool, bool>> cases[] = {
      {{.Entries = {good, bad}}, {true, false}},
      {{.Entries = {bad, good}}, {false, true}},
      {{.Entries = {good, good}}, {true, true}},
  };
  for (const auto& [spec, valid] : cases) {
    auto file = ParseZIPFile(Archive(dir, "dup.zip", spec));
    ASSERT_TRUE(file);
    for (int64_t workers : {1, 2}) {
      auto result = ValidateZIP(*file, {workers, 0}, noProgress);
      ASSERT_TRUE(result);
      ASSERT_EQ(result->Results.size(), 2u);
      EXPECT_EQ(result->Results[0].Valid, valid.first);
      EXPECT_EQ(result->Results[1].Valid, valid.second);
      EXPECT_EQ(result->InvalidEntries, int{!valid.first} + int{!valid.second});
    }
  }
}

// Entries name their own archive; a worker must not test one archive's entry in another.
TEST(ValidateZIP, EntriesOfDifferentArchives) {
  TempDir dir;
  const std::string a = Archive(dir, "a.zip", {.Entries = {{.Name = "x", .Data = "good"}}});
  const std::string b =
      Archive(dir, "b.zip", {.Entries = {{.Name = "x", .Data = "bad", .Crc = 7}}});
  // The file's own path is a, but the entries alternate b, a, b, a, so a single worker has to
  // change archives at each step.
  ZIPFile file{a, {{"x", b}, {"x", a}, {"x", b}, {"x", a}}};
  // Also with the archive opened for the listing handed on: it serves its own path only.
  auto listed = ListZIPFile(a);
  ASSERT_TRUE(listed);
  // Keeps the reader that was opened on a while giving it the mixed entries.
  listed->File = file;
  for (auto result : {ValidateZIP(file, {1, 0}, noProgress),
                      ValidateListedZIP(std::move(*listed), {1, 0}, noProgress)}) {
    ASSERT_TRUE(result);
    for (size_t i = 0; i < 4; ++i) {
      // Odd entries come from a and are good; even ones come from b, whose checksum is wrong.
      EXPECT_EQ(result->Results[i].Valid, i % 2 == 1) << i;
      EXPECT_EQ(result->Results[i].Entry.Path, i % 2 ? a : b);
    }
  }
}

TEST(ValidateZIP, NoEntries) {
  // The empty list is refused as such; the message says nothing about the path.
  auto result = ValidateZIP(ZIPFile{"/x.zip", {}}, {0, 0}, noProgress);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().Text(), "no entries to validate");
}

}  // namespace
}  // namespace relvet::zipcheck
