// Opening archives and listing their central directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "temp_dir.hpp"
#include "zip_builder.hpp"
#include "zipread/reader.hpp"

namespace {

using namespace ziptest;
using relvet::zipread::Entry;
using relvet::zipread::ErrFormat;
using relvet::zipread::Reader;

ArchiveSpec twoFiles() {
  return {.entries = {{.name = "a.txt", .data = Text(3000), .method = 8},
                      {.name = "b.bin", .data = Noise(500, 1)}}};
}

TEST(ReaderOpen, ListsEntriesInCentralDirectoryOrderWithRecordedFields) {
  TempDir dir;
  ArchiveSpec spec = twoFiles();
  spec.entries.push_back({.name = "caf\xe9/x.txt", .data = "x", .flags = 0x2, .creator = 0x0014,
                          .external_attrs = 0x20});
  Built b = Build(spec);
  auto r = Reader::Open(dir.Write("t.zip", b.bytes));
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(r->Entries().size(), 3u);
  for (size_t i = 0; i < spec.entries.size(); ++i) {
    const Entry& e = r->Entries()[i];
    const EntrySpec& s = spec.entries[i];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(e.name, s.name);  // bytes as recorded, no re-encoding
    EXPECT_EQ(e.method, s.method);
    EXPECT_EQ(e.flags, s.flags);
    EXPECT_EQ(e.creator_version, s.creator);
    EXPECT_EQ(e.external_attrs, s.external_attrs);
    EXPECT_EQ(e.crc32, Crc32(s.data));
    EXPECT_EQ(e.uncompressed_size, s.data.size());
    EXPECT_EQ(e.local_header_offset, b.local_offsets[i]);
    EXPECT_FALSE(e.IsDir());
  }
  EXPECT_EQ(r->Entries()[0].compressed_size, Deflate(spec.entries[0].data).size());
}

TEST(ReaderOpen, MissingFileGivesTheSystemError) {
  TempDir dir;
  std::string path = dir.Path("none.zip");
  auto r = Reader::Open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "open " + path + ": no such file or directory");
  EXPECT_EQ(r.error().sys_errno, ENOENT);
}

struct BadArchive {
  const char* label;
  std::string bytes;
};

std::string withBytes(ArchiveSpec spec, void (*patch)(Built&)) {
  Built b = Build(spec);
  if (patch) patch(b);
  return b.bytes;
}

// Everything that is not a readable central directory is "not a valid zip file", found
// before any allocation sized by the claims.
std::vector<BadArchive> badArchives() {
  const std::string good = Build(twoFiles()).bytes;
  ArchiveSpec z64 = twoFiles();
  z64.zip64_end = true;
  return {
      {"text file", "This is just a text file given a .zip name.\n"},
      {"empty file", ""},
      {"shorter than an end record", std::string("PK\x05\x06", 4) + std::string(17, '\0')},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"last byte missing", good.substr(0, good.size() - 1)},
      {"comment length past the end", withBytes({.entries = twoFiles().entries,
                                                 .comment = "hi",
                                                 .comment_len = 3},
                                                nullptr)},
      {"directory offset past the end",
       withBytes({.entries = twoFiles().entries, .dir_offset = 0x7FFFFFF0}, nullptr)},
      {"directory size past the end",
       withBytes({.entries = twoFiles().entries, .dir_size = 0xFFFFFFF0}, nullptr)},
      {"more entries claimed than the directory holds",
       withBytes({.entries = twoFiles().entries, .count = 0xFFFE}, nullptr)},
      {"fewer entries claimed than headers", withBytes({.entries = twoFiles().entries, .count = 1},
                                                        nullptr)},
      {"last header cut by the directory size",
       withBytes({.entries = twoFiles().entries, .dir_size = 46 + 5 + 46 + 2}, nullptr)},
      {"zip64: 2^32 entries claimed",
       withBytes([&] { auto s = z64; s.count = 1ull << 32; return s; }(), nullptr)},
      {"zip64: 2^64-1 entries claimed",
       withBytes([&] { auto s = z64; s.count = ~0ull; return s; }(), nullptr)},
      {"zip64: directory size 2^62",
       withBytes([&] { auto s = z64; s.dir_size = 1ull << 62; return s; }(), nullptr)},
      {"zip64: directory offset 2^63",
       withBytes([&] { auto s = z64; s.dir_offset = 1ull << 63; return s; }(), nullptr)},
      {"zip64: locator points past the end",
       withBytes(z64, [](Built& b) { Put64(b.bytes, b.end_start - 20 + 8, 1ull << 40); })},
      {"zip64: locator points at something else",
       withBytes(z64, [](Built& b) { Put64(b.bytes, b.end_start - 20 + 8, 0); })},
      {"zip64: compressed size saturated without extra field",
       withBytes(twoFiles(), [](Built& b) { Put32(b.bytes, b.dir_start + 20, 0xFFFFFFFF); })},
      {"zip64: offset saturated without extra field",
       withBytes(twoFiles(), [](Built& b) { Put32(b.bytes, b.dir_start + 42, 0xFFFFFFFF); })},
      {"zip64: extra field too short for the saturated fields",
       withBytes({.entries = {{.name = "z", .data = "zz", .zip64 = true}}},
                 [](Built& b) { Put16(b.bytes, b.dir_start + 46 + 1 + 2, 16); })},
  };
}

TEST(ReaderOpen, RefusesWhatIsNotAValidArchive) {
  TempDir dir;
  for (const auto& c : badArchives()) {
    SCOPED_TRACE(c.label);
    auto start = std::chrono::steady_clock::now();
    auto r = Reader::Open(dir.Write("bad.zip", c.bytes));
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), ErrFormat);
    EXPECT_LT(took, std::chrono::milliseconds(200));
  }
}

TEST(ReaderOpen, EmptyArchiveAndFoldersOnly) {
  TempDir dir;
  auto empty = Reader::Open(dir.Write("empty.zip", Build({}).bytes));
  ASSERT_TRUE(empty) << empty.error().text();
  EXPECT_TRUE(empty->Entries().empty());

  ArchiveSpec folders{.entries = {{.name = "docs/"}, {.name = "docs/sub/"}}};
  auto r = Reader::Open(dir.Write("folders.zip", Build(folders).bytes));
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(r->Entries().size(), 2u);
  for (const auto& e : r->Entries()) EXPECT_TRUE(e.IsDir()) << e.name;
}

TEST(ReaderOpen, CommentWithAStraySignatureIsSkipped) {
  TempDir dir;
  // The comment holds an end-record signature whose comment length would run past the file.
  std::string comment = std::string("PK\x05\x06", 4) + std::string(16, '\x7F') + "\xff\xff tail";
  ArchiveSpec spec = twoFiles();
  spec.comment = comment;
  auto r = Reader::Open(dir.Write("c.zip", Build(spec).bytes));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->Entries().size(), 2u);
}

TEST(ReaderOpen, PrependedStubWithRelativeOrAdjustedOffsets) {
  TempDir dir;
  for (bool adjusted : {false, true}) {
    SCOPED_TRACE(adjusted ? "adjusted" : "relative");
    ArchiveSpec spec = twoFiles();
    spec.prefix = "#!/bin/sh\necho self-extractor\nexit 0\n" + Noise(700, 9);
    spec.prefix_in_offsets = adjusted;
    Built b = Build(spec);
    auto r = Reader::Open(dir.Write("sfx.zip", b.bytes));
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_EQ(r->Entries().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(r->Entries()[i].local_header_offset, b.local_offsets[i]);
      std::array<std::byte, 1000> buf;
      auto t = r->TestEntry(r->Entries()[i], buf);
      EXPECT_TRUE(t) << t.error().error.text();
    }
  }
}

TEST(ReaderOpen, Zip64RecordsAndExtraFields) {
  TempDir dir;
  ArchiveSpec spec{.entries = {{.name = "big.txt", .data = Text(70000), .method = 8, .zip64 = true},
                               {.name = "raw.bin", .data = Noise(300, 4), .zip64 = true},
                               {.name = "plain.txt", .data = "plain"}},
                   .zip64_end = true};
  Built b = Build(spec);
  auto r = Reader::Open(dir.Write("z64.zip", b.bytes));
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(r->Entries().size(), 3u);
  const Entry& big = r->Entries()[0];
  EXPECT_EQ(big.uncompressed_size, 70000u);
  EXPECT_EQ(big.compressed_size, Deflate(spec.entries[0].data).size());
  EXPECT_EQ(r->Entries()[1].local_header_offset, b.local_offsets[1]);
  std::array<std::byte, 8192> buf;
  for (const auto& e : r->Entries()) {
    auto t = r->TestEntry(e, buf);
    ASSERT_TRUE(t) << e.name << ": " << t.error().error.text();
  }
}

TEST(ReaderOpen, EntryCountBeyond16BitsWithoutZip64) {
  // Writers without ZIP64 record the count modulo 65536; the headers decide.
  TempDir dir;
  ArchiveSpec spec;
  for (int i = 0; i < 65537; ++i) spec.entries.push_back({.name = std::to_string(i)});
  auto r = Reader::Open(dir.Write("many.zip", Build(spec).bytes));
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->Entries().size(), 65537u);
  EXPECT_EQ(r->Entries().back().name, "65536");
}

TEST(ReaderFind, FirstExactMatchInDirectoryOrder) {
  TempDir dir;
  ArchiveSpec spec{.entries = {{.name = "dup.txt", .data = "first"},
                               {.name = "Dup.txt", .data = "other case"},
                               {.name = "dup.txt", .data = "second"}}};
  Built b = Build(spec);
  auto r = Reader::Open(dir.Write("dup.zip", b.bytes));
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(r->Entries().size(), 3u);
  const Entry* e = r->Find("dup.txt");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e, &r->Entries()[0]);
  EXPECT_EQ(r->Find("Dup.txt"), &r->Entries()[1]);
  EXPECT_EQ(r->Find("DUP.TXT"), nullptr);
  EXPECT_EQ(r->Find("dup.txt/"), nullptr);
  EXPECT_EQ(r->Find(""), nullptr);

  // The index survives moving the reader.
  Reader moved = std::move(*r);
  EXPECT_EQ(moved.Find("dup.txt"), &moved.Entries()[0]);
}

struct DirCase {
  const char* label;
  std::string name;
  uint16_t creator;
  uint32_t attrs;
  bool dir;
};

TEST(EntryIsDir, FromNameOrCreatorAttributes) {
  constexpr uint32_t unixDir = 0040755u << 16, unixFile = 0100644u << 16;
  const std::vector<DirCase> cases = {
      {"slash, any system", "a/", 19 << 8, 0, true},
      {"FAT directory attribute", "a", 0 << 8 | 20, 0x10, true},
      {"NTFS directory attribute", "a", 11 << 8, 0x10, true},
      {"VFAT directory attribute", "a", 14 << 8, 0x10, true},
      {"FAT plain file", "a", 0, 0x20, false},
      {"Unix directory type", "a", 3 << 8, unixDir, true},
      {"macOS directory type", "a", 19 << 8, unixDir, true},
      {"Unix regular file", "a", 3 << 8, unixFile | 0x10, false},
      {"Unix mode on a FAT entry is not read", "a", 0, unixDir, false},
      {"FAT attribute on a Unix entry is not read", "a", 3 << 8, 0x10, false},
      {"unknown creator system", "a", 7 << 8, unixDir | 0x10, false},
      {"backslash is not a separator", "a\\", 0, 0, false},
  };
  for (const auto& c : cases) {
    Entry e{.name = c.name, .creator_version = c.creator, .external_attrs = c.attrs};
    EXPECT_EQ(e.IsDir(), c.dir) << c.label;
  }
}

}  // namespace
