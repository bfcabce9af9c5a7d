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

namespace relvet::checksum {
namespace {

NoProgress noProgress;  // the engine tests watch results, not progress

using relvet::testing::TempDir;
using ziptest::ArchiveSpec;
using ziptest::Build;
using ziptest::EntrySpec;

constexpr uint16_t kDeflate = 8;
constexpr uint16_t kUnixDir = 3 << 8 | 20;
constexpr uint32_t kUnixDirAttrs = 040755u << 16;
constexpr std::string_view kReadFailure = "failed to read entry (CRC-32 mismatch or corrupted): ";

std::string archive(const TempDir& dir, const std::string& name, const ArchiveSpec& spec) {
  return dir.write(name, Build(spec).bytes);
}

TEST(ParseZIPFile, ListsFileEntriesInDirectoryOrder) {
  TempDir dir;
  struct Case {
    const char* label;
    ArchiveSpec spec;
    std::vector<std::string> names;
  } cases[] = {
      {"folder by name",
       {.entries = {{.name = "docs/"}, {.name = "docs/a.txt", .data = "a"}}},
       {"docs/a.txt"}},
      {"folder by Unix attributes",
       {.entries = {{.name = "dir", .creator = kUnixDir, .external_attrs = kUnixDirAttrs},
                    {.name = "file", .data = "f", .creator = kUnixDir,
                     .external_attrs = 0100644u << 16}}},
       {"file"}},
      {"folder by MS-DOS attribute",
       {.entries = {{.name = "z", .data = "z"}, {.name = "dir", .creator = 0x0014,
                                                 .external_attrs = 0x10}}},
       {"z"}},
      {"same name twice, both listed",
       {.entries = {{.name = "a", .data = "1"}, {.name = "a", .data = "2", .method = kDeflate}}},
       {"a", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = archive(dir, "t.zip", c.spec);
    auto file = ParseZIPFile(path);
    ASSERT_TRUE(file) << file.error().text();
    EXPECT_EQ(file->Path, path);
    std::vector<std::string> names;
    for (const auto& e : file->Entries) {
      names.push_back(e.Name);
      EXPECT_EQ(e.Path, path);
    }
    EXPECT_EQ(names, c.names);
  }
}

TEST(ParseZIPFile, ListingFailures) {
  TempDir dir;
  const std::string missing = dir / "none.zip";
  // Neither may block or be read: a FIFO without a writer, a link to an endless device.
  const std::string fifo = dir / "fifo.zip";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string device = dir / "zero.zip";
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {archive(dir, "empty.zip", {}), "no entries found in ZIP file"},
      {archive(dir, "folders.zip", {.entries = {{.name = "a/"}, {.name = "a/b/"}}}),
       "no entries found in ZIP file"},
      {dir.write("text.zip", "just some text, not an archive\n"),
       "failed to open ZIP file: zip: not a valid zip file"},
      {missing, "failed to open ZIP file: open " + missing + ": no such file or directory"},
      {fifo, "failed to open ZIP file: not a regular file"},
      {device, "failed to open ZIP file: not a regular file"},
  };
  for (const auto& [path, want] : cases) {
    auto file = ParseZIPFile(path);
    ASSERT_FALSE(file) << path;
    EXPECT_EQ(file.error().text(), want);
  }
}

// One archive holding every kind of entry outcome.
ArchiveSpec mixedArchive() {
  const std::string text = ziptest::Text(70000);
  std::string flipped = "stored data";
  flipped[3] ^= 0x20;
  std::string deflated = ziptest::Deflate(text);
  deflated[deflated.size() / 2] ^= 0x55;
  return {.entries = {
              {.name = "stored", .data = "stored data"},
              {.name = "deflated", .data = text, .method = kDeflate},
              {.name = "flipped", .data = "stored data", .raw = flipped},
              {.name = "flipped-deflate", .data = text, .method = kDeflate, .raw = deflated},
              {.name = "bzip2", .data = "x", .method = 12},
              {.name = "short", .data = "abc", .usize = 10},
              {.name = "long", .data = "abcdef", .usize = 3},
              {.name = "crc-zero", .data = "any", .crc = 0},
              {.name = "descriptor", .data = text, .method = kDeflate,
               .descriptor = ziptest::Descriptor::WithSignature},
              {.name = "bad-descriptor", .data = "d",
               .descriptor = ziptest::Descriptor::NoSignature, .descriptor_crc = 0x1234},
              {.name = "zip64", .data = text, .method = kDeflate, .zip64 = true},
              {.name = "encrypted", .data = "secret", .raw = std::string(18, '\x5a'), .flags = 0x1},
          }};
}

struct Outcome {
  const char* name;
  bool valid;
  std::string error;  // empty for valid entries; a prefix for the corrupt deflate stream
};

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

void expectOutcome(const ZIPResult& r, const Outcome& want, const std::string& path) {
  EXPECT_EQ(r.Entry.Name, want.name);
  EXPECT_EQ(r.Entry.Path, path);
  EXPECT_EQ(r.Valid, want.valid);
  if (want.valid) {
    EXPECT_FALSE(r.Error) << r.Error->text();
  } else {
    ASSERT_TRUE(r.Error);
    EXPECT_TRUE(r.Error->text().starts_with(want.error)) << r.Error->text();
    if (want.error != kReadFailure) {
      EXPECT_EQ(r.Error->text(), want.error);
    }
  }
}

TEST(ValidateZIPEntry, EveryOutcomeWithItsMessage) {
  TempDir dir;
  const std::string path = archive(dir, "mixed.zip", mixedArchive());
  for (const auto& want : kMixedOutcomes) {
    SCOPED_TRACE(want.name);
    expectOutcome(validateZIPEntry(path, want.name), want, path);
  }
}

// A worker reuses one opened archive for many entries; the outcomes must not change.
TEST(TestZIPEntry, ReusedReaderGivesTheSameOutcomes) {
  TempDir dir;
  const std::string path = archive(dir, "mixed.zip", mixedArchive());
  const auto reader = zipread::Reader::Open(path);
  ASSERT_TRUE(reader);
  std::vector<std::byte> buffer(4096);
  for (int round = 0; round < 2; ++round) {
    for (const auto& want : kMixedOutcomes) {
      SCOPED_TRACE(want.name);
      expectOutcome(testZIPEntry(reader, ZIPEntry{want.name, path}, buffer), want, path);
    }
  }
  EXPECT_EQ(testZIPEntry(reader, ZIPEntry{"deflated", path}, buffer).BytesRead, 70000u);
}

TEST(ValidateZIPEntry, ArchiveGoneSinceListing) {
  TempDir dir;
  const std::string path = dir / "gone.zip";
  ZIPResult r = validateZIPEntry(path, "a");
  EXPECT_FALSE(r.Valid);
  ASSERT_TRUE(r.Error);
  EXPECT_EQ(r.Error->text(),
            "failed to open ZIP file: open " + path + ": no such file or directory");
  EXPECT_EQ(r.Error->sys_errno, ENOENT);
}

TEST(ValidateZIP, CountsAndArchiveOrder) {
  TempDir dir;
  ArchiveSpec spec;
  for (int i = 0; i < 40; ++i) {
    EntrySpec e{.name = "f" + std::to_string(i), .data = ziptest::Noise(1000 + i, i),
                .method = static_cast<uint16_t>(i % 2 ? kDeflate : 0)};
    if (i % 3 == 0) e.crc = 0xDEADBEEF;
    spec.entries.push_back(e);
  }
  spec.entries.insert(spec.entries.begin() + 5, EntrySpec{.name = "folder/"});
  const std::string path = archive(dir, "many.zip", spec);
  auto file = ParseZIPFile(path);
  ASSERT_TRUE(file);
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
        EXPECT_EQ(result->Errors[k].text(), std::string(kReadFailure) + "zip: checksum error");
      }
    }
  }
}

// Errors are listed in entry order whatever order the workers finish in: the first entry
// takes far longer to fail than the rest.
TEST(ValidateZIP, ErrorsInEntryOrder) {
  TempDir dir;
  const std::string zeros(32 << 20, '\0');
  ArchiveSpec spec{.entries = {
                       {.name = "slow", .data = zeros, .method = kDeflate, .crc = 1},
                       {.name = "ok", .data = "fine"},
                       {.name = "bzip2", .data = "x", .method = 12},
                       {.name = "short", .data = "abc", .usize = 10},
                       {.name = "crc", .data = "data", .crc = 2},
                       {.name = "encrypted", .data = "e", .flags = 0x1},
                   }};
  auto file = ParseZIPFile(archive(dir, "order.zip", spec));
  ASSERT_TRUE(file);
  for (int64_t workers : {1, 2, 4}) {
    SCOPED_TRACE(workers);
    auto result = ValidateZIP(*file, {workers, 0}, noProgress);
    ASSERT_TRUE(result);
    std::vector<std::string> want, got;
    for (const auto& r : result->Results) {
      if (r.Error) want.push_back(r.Error->text());
    }
    for (const auto& e : result->Errors) got.push_back(e.text());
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
    spec.entries.push_back({.name = "f" + std::to_string(i), .data = ziptest::Noise(500, i)});
  }
  const std::string path = archive(dir, "shared.zip", spec);
  for (int64_t workers : {1, 4, 16}) {
    SCOPED_TRACE(workers);
    auto listed = listZIPFile(path);
    ASSERT_TRUE(listed);
    const std::string moved = dir / "moved.zip";
    ASSERT_EQ(std::rename(path.c_str(), moved.c_str()), 0);
    auto result = validateListedZIP(std::move(*listed), {workers, 0}, noProgress);
    ASSERT_EQ(std::rename(moved.c_str(), path.c_str()), 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ValidEntries, 64);
    EXPECT_TRUE(result->Errors.empty()) << result->Errors[0].text();
  }
}

// Entries are tested by position: of two entries with the same name, each is read itself.
TEST(ValidateZIP, SameNameEntriesAreEachTested) {
  TempDir dir;
  const EntrySpec good{.name = "a", .data = "fine"};
  const EntrySpec bad{.name = "a", .data = "fine", .crc = 1};
  const std::pair<ArchiveSpec, std::pair<bool, bool>> cases[] = {
      {{.entries = {good, bad}}, {true, false}},
      {{.entries = {bad, good}}, {false, true}},
      {{.entries = {good, good}}, {true, true}},
  };
  for (const auto& [spec, valid] : cases) {
    auto file = ParseZIPFile(archive(dir, "dup.zip", spec));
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
  const std::string a = archive(dir, "a.zip", {.entries = {{.name = "x", .data = "good"}}});
  const std::string b =
      archive(dir, "b.zip", {.entries = {{.name = "x", .data = "bad", .crc = 7}}});
  ZIPFile file{a, {{"x", b}, {"x", a}, {"x", b}, {"x", a}}};
  // Also with the archive opened for the listing handed on: it serves its own path only.
  auto listed = listZIPFile(a);
  ASSERT_TRUE(listed);
  listed->File = file;
  for (auto result : {ValidateZIP(file, {1, 0}, noProgress),
                      validateListedZIP(std::move(*listed), {1, 0}, noProgress)}) {
    ASSERT_TRUE(result);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(result->Results[i].Valid, i % 2 == 1) << i;
      EXPECT_EQ(result->Results[i].Entry.Path, i % 2 ? a : b);
    }
  }
}

TEST(ValidateZIP, NoEntries) {
  auto result = ValidateZIP(ZIPFile{"/x.zip", {}}, {0, 0}, noProgress);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "no entries to validate");
}

}  // namespace
}  // namespace relvet::checksum
