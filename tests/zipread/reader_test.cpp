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
using relvet::zipread::kErrFormat;
using relvet::zipread::kErrSplit;
using relvet::zipread::Reader;
using relvet::zipread::UnknownDataBefore;

// Builds archives from a description, changes chosen bytes where a case needs it, writes them to a
// temporary folder and opens them with the reader. Good archives are compared field by field with
// the description and with the offsets the builder reports; bad ones must give one exact error
// text. The tables of bad archives mostly start from this two-entry archive and alter one claim,
// so a failure points at one rule. Lookup by name and the folder test come last, the latter on
// entries filled in by hand.
ArchiveSpec TwoFiles() {
  return {.Entries = {{.Name = "a.txt", .Data = Text(3000), .Method = 8},
                      {.Name = "b.bin", .Data = Noise(500, 1)}}};
}

TEST(ReaderOpen, ListsEntriesInCentralDirectoryOrderWithRecordedFields) {
  TempDir dir;
  ArchiveSpec spec = TwoFiles();
  // A lone 0xE9 byte is not valid UTF-8, and flag bit 11, which marks UTF-8 names, is not set, so
  // a reader that converted names would change this one. Creator 0x0014 means system 0 (FAT) in
  // the high byte and version 2.0 in the low byte.
  spec.Entries.push_back({.Name = "caf\xe9/x.txt", .Data = "x", .Flags = 0x2, .Creator = 0x0014,
                          .ExternalAttrs = 0x20});
  Built b = Build(spec);
  auto r = Reader::Open(dir.Write("t.zip", b.Bytes));
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->Entries().size(), 3u);
  for (size_t i = 0; i < spec.Entries.size(); ++i) {
    const Entry& e = r->Entries()[i];
    const EntrySpec& s = spec.Entries[i];
    SCOPED_TRACE(s.Name);
    EXPECT_EQ(e.Name, s.Name);  // bytes as recorded, no re-encoding
    EXPECT_EQ(e.Method, s.Method);
    EXPECT_EQ(e.Flags, s.Flags);
    EXPECT_EQ(e.CreatorVersion, s.Creator);
    EXPECT_EQ(e.ExternalAttrs, s.ExternalAttrs);
    EXPECT_EQ(e.Crc32, Crc32(s.Data));
    EXPECT_EQ(e.UncompressedSize, s.Data.size());
    EXPECT_EQ(e.LocalHeaderOffset, b.LocalOffsets[i]);
    EXPECT_FALSE(e.IsDir());
  }
  // Compressing the same text again with the builder's helper gives the size the directory should
  // record.
  EXPECT_EQ(r->Entries()[0].CompressedSize, Deflate(spec.Entries[0].Data).size());
}

TEST(ReaderOpen, MissingFileGivesTheSystemError) {
  TempDir dir;
  std::string path = dir.Path("none.zip");
  auto r = Reader::Open(path);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "open " + path + ": no such file or directory");
  // The system's error number is kept beside the text, so a caller can tell a missing file without
  // parsing the message.
  EXPECT_EQ(r.error().SysErrno, ENOENT);
}

struct BadArchive {
  const char* Label;
  std::string Bytes;
};

// The patch is a plain function pointer, so a lambda passed here cannot capture anything. It
// should overwrite bytes in place, because the offsets in Built are not updated for inserted or
// removed ones. With nullptr the damage comes from the description's own overrides.
std::string WithBytes(ArchiveSpec spec, void (*patch)(Built&)) {
  Built b = Build(spec);
  if (patch) patch(b);
  return b.Bytes;
}

// Everything that is not a readable central directory is "not a valid zip file", found
// before any allocation sized by the claims.
std::vector<BadArchive> BadArchives() {
  // An end record takes at least 22 bytes, so 4 + 17 = 21 is one short. For the cut header, each
  // header here takes 46 bytes plus a 5-byte name, 102 for both; a directory size of 46 + 5 + 46 +
  // 2 = 99 leaves the second name with two of its five bytes. A claimed comment length of 3 for
  // "hi" points one byte past the end.
  const std::string good = Build(TwoFiles()).Bytes;
  // The 20-byte ZIP64 locator sits right before the end record, and the position it points to is
  // stored 8 bytes into it. In a central header the compressed size is at 20 and the local offset
  // at 42; all ones there means the real value is in the extra field. In the last case 46 + 1 + 2
  // skips the header, the one-letter name and the extra field's tag to reach its length, and 16
  // leaves room for only two 8-byte values.
  ArchiveSpec z64 = TwoFiles();
  z64.Zip64End = true;
  return {
      {"text file", "This is just a text file given a .zip name.\n"},
      {"empty file", ""},
      {"shorter than an end record", std::string("PK\x05\x06", 4) + std::string(17, '\0')},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"last byte missing", good.substr(0, good.size() - 1)},
      {"comment length past the end", WithBytes({.Entries = TwoFiles().Entries,
                                                 .Comment = "hi",
                                                 .CommentLen = 3},
                                                nullptr)},
      {"directory offset past the end",
       WithBytes({.Entries = TwoFiles().Entries, .DirOffset = 0x7FFFFFF0}, nullptr)},
      {"directory size past the end",
       WithBytes({.Entries = TwoFiles().Entries, .DirSize = 0xFFFFFFF0}, nullptr)},
      {"more entries claimed than the directory holds",
       WithBytes({.Entries = TwoFiles().Entries, .Count = 0xFFFE}, nullptr)},
      {"fewer entries claimed than headers", WithBytes({.Entries = TwoFiles().Entries, .Count = 1},
                                                        nullptr)},
      {"last header cut by the directory size",
       WithBytes({.Entries = TwoFiles().Entries, .DirSize = 46 + 5 + 46 + 2}, nullptr)},
      {"zip64: 2^32 entries claimed",
       WithBytes([&] { auto s = z64; s.Count = 1ull << 32; return s; }(), nullptr)},
      {"zip64: 2^64-1 entries claimed",
       WithBytes([&] { auto s = z64; s.Count = ~0ull; return s; }(), nullptr)},
      {"zip64: directory size 2^62",
       WithBytes([&] { auto s = z64; s.DirSize = 1ull << 62; return s; }(), nullptr)},
      {"zip64: directory offset 2^63",
       WithBytes([&] { auto s = z64; s.DirOffset = 1ull << 63; return s; }(), nullptr)},
      {"zip64: locator points past the end",
       WithBytes(z64, [](Built& b) { Put64(b.Bytes, b.EndStart - 20 + 8, 1ull << 40); })},
      {"zip64: locator points at something else",
       WithBytes(z64, [](Built& b) { Put64(b.Bytes, b.EndStart - 20 + 8, 0); })},
      {"zip64: compressed size saturated without extra field",
       WithBytes(TwoFiles(), [](Built& b) { Put32(b.Bytes, b.DirStart + 20, 0xFFFFFFFF); })},
      {"zip64: offset saturated without extra field",
       WithBytes(TwoFiles(), [](Built& b) { Put32(b.Bytes, b.DirStart + 42, 0xFFFFFFFF); })},
      {"zip64: extra field too short for the saturated fields",
       WithBytes({.Entries = {{.Name = "z", .Data = "zz", .Zip64 = true}}},
                 [](Built& b) { Put16(b.Bytes, b.DirStart + 46 + 1 + 2, 16); })},
  };
}

TEST(ReaderOpen, RefusesWhatIsNotAValidArchive) {
  TempDir dir;
  for (const auto& c : BadArchives()) {
    SCOPED_TRACE(c.Label);
    // The measured time includes writing the test file, so the limit below covers more than the
    // opening.
    auto start = std::chrono::steady_clock::now();
    auto r = Reader::Open(dir.Write("bad.zip", c.Bytes));
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    // All kinds of damage share this one text; only the label in the trace tells the cases apart.
    EXPECT_EQ(r.error().Text(), kErrFormat);
    // Memory set aside by the claimed count would show up here or fail outright: 2^32 headers of
    // 46 bytes come to about 198 GB.
    EXPECT_LT(took, std::chrono::milliseconds(200));
  }
}

TEST(ReaderOpen, EmptyArchiveAndFoldersOnly) {
  TempDir dir;
  // An archive with no entries is valid for the reader, and its list is simply empty.
  auto empty = Reader::Open(dir.Write("empty.zip", Build({}).Bytes));
  ASSERT_TRUE(empty) << empty.error().Text();
  EXPECT_TRUE(empty->Entries().empty());

  ArchiveSpec folders{.Entries = {{.Name = "docs/"}, {.Name = "docs/sub/"}}};
  auto r = Reader::Open(dir.Write("folders.zip", Build(folders).Bytes));
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->Entries().size(), 2u);
  for (const auto& e : r->Entries()) EXPECT_TRUE(e.IsDir()) << e.Name;
}

TEST(ReaderOpen, CommentWithAStraySignatureIsSkipped) {
  TempDir dir;
  // The comment holds an end-record signature whose comment length would run past the file.
  std::string comment = std::string("PK\x05\x06", 4) + std::string(16, '\x7F') + "\xff\xff tail";
  ArchiveSpec spec = TwoFiles();
  // The fake record is 4 signature bytes and 16 filler bytes, which puts \xff\xff exactly where a
  // comment length belongs. It claims 65535 bytes with only 5 left. It lies after the real end
  // record, so a search from the end of the file meets it first and has to carry on.
  spec.Comment = comment;
  auto r = Reader::Open(dir.Write("c.zip", Build(spec).Bytes));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Entries().size(), 2u);
}

TEST(ReaderOpen, PrependedStubWithRelativeOrAdjustedOffsets) {
  TempDir dir;
  for (bool adjusted : {false, true}) {
    SCOPED_TRACE(adjusted ? "adjusted" : "relative");
    ArchiveSpec spec = TwoFiles();
    spec.Prefix = "#!/bin/sh\necho self-extractor\nexit 0\n" + Noise(700, 9);
    // When false, the recorded offsets count from the archive's own start and the reader must add
    // the length of the prefix. When true they already count from the start of the file and must
    // be used as they stand.
    spec.PrefixInOffsets = adjusted;
    Built b = Build(spec);
    auto r = Reader::Open(dir.Write("sfx.zip", b.Bytes));
    ASSERT_TRUE(r) << r.error().Text();
    ASSERT_EQ(r->Entries().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      // The builder's offsets are positions in the file in both rounds, so the reader must arrive
      // at the same values either way.
      EXPECT_EQ(r->Entries()[i].LocalHeaderOffset, b.LocalOffsets[i]);
      std::array<std::byte, 1000> buf;
      // Reading the data shows that the offset really leads to the entry. The 3000-byte file does
      // not fit in this 1000-byte buffer.
      auto t = r->TestEntry(r->Entries()[i], buf);
      EXPECT_TRUE(t) << t.error().Error.Text();
    }
  }
}

// What is in front of the first entry passes only as a self-extractor stub. The rest of a
// damaged archive holding a stored one, or an archive joined in front, does not; nor does a
// part of a split archive, whose offsets count from the start of its own part.
TEST(ReaderOpen, RefusesArchivesThatAreNotWhole) {
  TempDir dir;
  struct Case {
    const char* Label;
    std::string Bytes;
    std::string Error;
  };
  // A release archive holding a stored archive, cut short after the inner one's end record.
  const std::string inner =
      Build({.Entries = {{.Name = "setup.exe", .Data = Noise(5000, 3)}}}).Bytes;
  // Cutting this 100 bytes into "manual.pdf" removes its own directory, so the last end record
  // left in the file is the one inside "setup.zip". Taken at its word, the file would be an
  // archive with just "setup.exe" in it.
  const Built outer = Build({.Entries = {{.Name = "FILE_ID.DIZ", .Data = Text(300)},
                                         {.Name = "setup.zip", .Data = inner},
                                         {.Name = "manual.pdf", .Data = Noise(8000, 4)}}});
  // A local header has 30 fixed bytes and "setup.zip" adds 9, so the inner archive starts here.
  // The error must name this many bytes as unknown.
  const uint64_t innerAt = outer.LocalOffsets[1] + 30 + 9;
  std::string broken = Build(TwoFiles()).Bytes;
  // The first local header ends at byte 30 + 5 = 35, so the change leaves the archive's opening
  // signature intact.
  broken[100] ^= 0x20;
  // Simply appended, this archive keeps offsets counted from its own start; the joined description
  // below records them from the start of the file. Both must be refused with the same number of
  // bytes in front.
  const std::string intact = Build({.Entries = {{.Name = "c.txt", .Data = "c"}}}).Bytes;
  ArchiveSpec joined{.Entries = {{.Name = "c.txt", .Data = "c"}}, .Prefix = broken,
                     .PrefixInOffsets = true};
  ArchiveSpec z64 = TwoFiles();
  z64.Zip64End = true;
  // Takes any callable, unlike WithBytes, because one patch below has to capture the stub.
  auto patched = [](ArchiveSpec spec, auto patch) {
    Built b = Build(spec);
    patch(b);
    return b.Bytes;
  };
  const std::string stub = "#!/bin/sh\nexit 0\n";
  // Part numbers are stored in several records, and one wrong value in any of them is enough for a
  // refusal. The end record has them at 4 and 6 and a central header at 34. The 56-byte ZIP64
  // record comes before the 20-byte locator, hence EndStart - 20 - 56, with its part numbers at 16
  // and 20; the locator keeps the number of parts at 16. The four bytes PK\x07\x08 at the very
  // start mark a split archive even when every part number is zero.
  const Case cases[] = {
      {"damaged archive in front of a stored one",
       outer.Bytes.substr(0, outer.LocalOffsets[2] + 100), UnknownDataBefore(innerAt)},
      {"broken archive joined in front, offsets from the joined one's start", broken + intact,
       UnknownDataBefore(broken.size())},
      {"broken archive joined in front, offsets from the file's start", Build(joined).Bytes,
       UnknownDataBefore(broken.size())},
      // Offsets counted from 16 bytes before the stub's end.
      {"first entry placed past the stub's end",
       patched({.Entries = TwoFiles().Entries, .Prefix = stub},
               [&](Built& b) {
                 // The stub is 17 bytes long, so the first entry, at 17 in the file, is recorded
                 // as 17 - 17 + 16 = 16. Offsets then count from byte 1, and the first entry seems
                 // to have 16 bytes of its own archive in front of it. That is the number the
                 // error must give, not the stub's full 17.
                 for (size_t i = 0; i < 2; ++i) {
                   Put32(b.Bytes, b.CentralOffsets[i] + 42,
                         static_cast<uint32_t>(b.LocalOffsets[i] - stub.size() + 16));
                 }
                 // The directory's offset has to move by the same 16 as the entries. Otherwise the
                 // records would disagree about where the archive starts and the case would test
                 // something else.
                 Put32(b.Bytes, b.EndStart + 16,
                       static_cast<uint32_t>(b.DirStart - stub.size() + 16));
               }),
       UnknownDataBefore(16)},
      {"end record: part 1",
       patched(TwoFiles(), [](Built& b) { Put16(b.Bytes, b.EndStart + 4, 1); }),
       std::string(kErrSplit)},
      {"end record: directory on part 1",
       patched(TwoFiles(), [](Built& b) { Put16(b.Bytes, b.EndStart + 6, 1); }),
       std::string(kErrSplit)},
      {"zip64 record: part 2",
       patched(z64, [](Built& b) { Put32(b.Bytes, b.EndStart - 20 - 56 + 16, 2); }),
       std::string(kErrSplit)},
      {"zip64 record: directory on part 2",
       patched(z64, [](Built& b) { Put32(b.Bytes, b.EndStart - 20 - 56 + 20, 2); }),
       std::string(kErrSplit)},
      {"zip64 locator: three parts",
       patched(z64, [](Built& b) { Put32(b.Bytes, b.EndStart - 20 + 16, 3); }),
       std::string(kErrSplit)},
      {"central header: entry starts on part 1",
       patched(TwoFiles(), [](Built& b) { Put16(b.Bytes, b.CentralOffsets[1] + 34, 1); }),
       std::string(kErrSplit)},
      {"spanning marker in front",
       Build({.Entries = TwoFiles().Entries, .Prefix = std::string("PK\x07\x08", 4),
              .PrefixInOffsets = true})
           .Bytes,
       std::string(kErrSplit)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    auto r = Reader::Open(dir.Write("w.zip", c.Bytes));
    ASSERT_FALSE(r);
    // The text includes the number of bytes in front, so a refusal for the right reason at the
    // wrong place also fails.
    EXPECT_EQ(r.error().Text(), c.Error);
  }
}

TEST(ReaderOpen, Zip64RecordsAndExtraFields) {
  TempDir dir;
  // The last entry has no ZIP64 field, so the reader must decide header by header where the sizes
  // are. The end record's own ZIP64 form is switched on separately.
  ArchiveSpec spec{.Entries = {{.Name = "big.txt", .Data = Text(70000), .Method = 8, .Zip64 = true},
                               {.Name = "raw.bin", .Data = Noise(300, 4), .Zip64 = true},
                               {.Name = "plain.txt", .Data = "plain"}},
                   .Zip64End = true};
  Built b = Build(spec);
  auto r = Reader::Open(dir.Write("z64.zip", b.Bytes));
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->Entries().size(), 3u);
  const Entry& big = r->Entries()[0];
  EXPECT_EQ(big.UncompressedSize, 70000u);
  EXPECT_EQ(big.CompressedSize, Deflate(spec.Entries[0].Data).size());
  // A reader that missed the extra field would return the saturated 32-bit value here instead of
  // the real offset.
  EXPECT_EQ(r->Entries()[1].LocalHeaderOffset, b.LocalOffsets[1]);
  std::array<std::byte, 8192> buf;
  for (const auto& e : r->Entries()) {
    auto t = r->TestEntry(e, buf);
    ASSERT_TRUE(t) << e.Name << ": " << t.error().Error.Text();
  }
}

TEST(ReaderOpen, EntryCountBeyond16BitsWithoutZip64) {
  // Writers without ZIP64 record the count modulo 65536; the headers decide.
  TempDir dir;
  // 65537 entries leave a recorded count of 1, which is accepted because 65537 modulo 65536 is 1.
  // The same count of 1 over two headers is refused in BadArchives, since 2 modulo 65536 is 2.
  ArchiveSpec spec;
  for (int i = 0; i < 65537; ++i) spec.Entries.push_back({.Name = std::to_string(i)});
  auto r = Reader::Open(dir.Write("many.zip", Build(spec).Bytes));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Entries().size(), 65537u);
  // The last name shows that reading went on past the point where the count wraps.
  EXPECT_EQ(r->Entries().back().Name, "65536");
}

TEST(ReaderFind, FirstExactMatchInDirectoryOrder) {
  TempDir dir;
  ArchiveSpec spec{.Entries = {{.Name = "dup.txt", .Data = "first"},
                               {.Name = "Dup.txt", .Data = "other case"},
                               {.Name = "dup.txt", .Data = "second"}}};
  Built b = Build(spec);
  auto r = Reader::Open(dir.Write("dup.zip", b.Bytes));
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->Entries().size(), 3u);
  const Entry* e = r->Find("dup.txt");
  ASSERT_NE(e, nullptr);
  // Comparing addresses tells the two entries called "dup.txt" apart; comparing names could not.
  EXPECT_EQ(e, &r->Entries()[0]);
  EXPECT_EQ(r->Find("Dup.txt"), &r->Entries()[1]);
  // Lookup does not fold case, drop a trailing slash or treat an empty name specially; a name that
  // is not there gives a null pointer.
  EXPECT_EQ(r->Find("DUP.TXT"), nullptr);
  EXPECT_EQ(r->Find("dup.txt/"), nullptr);
  EXPECT_EQ(r->Find(""), nullptr);

  // The index survives moving the reader.
  Reader moved = std::move(*r);
  // Find must return a pointer into the moved reader's own list, so the result is compared with
  // that list and r is not used again.
  EXPECT_EQ(moved.Find("dup.txt"), &moved.Entries()[0]);
}

// The sizes come last and default to 0, so a row only gives them when the entry claims data. The
// creator's high byte is the system that wrote the entry and its low byte a version: 3 << 8 is
// Unix, 0 << 8 | 20 is FAT with version 2.0.
struct DirCase {
  const char* Label;
  std::string Name;
  uint16_t Creator;
  uint32_t Attrs;
  bool Dir;
  uint64_t Csize = 0, Usize = 0;
};

// Only a name ending in "/" with no data is a folder: attributes alone would leave data
// untested.
TEST(EntryIsDir, FromNameAndSizes) {
  // Unix writers keep the file mode in the upper 16 bits of the attributes: 0040755 is a folder
  // and 0100644 a regular file. The FAT folder bit is 0x10 in the low byte, so one value can carry
  // both, as some rows do.
  constexpr uint32_t kUnixDir = 0040755u << 16, kUnixFile = 0100644u << 16;
  // The slash rows with sizes 2 and 0, and 0 and 5, show that either size alone is enough to make
  // the entry a file. The rows without a slash set folder attributes under several systems, and
  // none of them may turn the entry into a folder.
  const std::vector<DirCase> cases = {
      {"slash, any system", "a/", 19 << 8, 0, true},
      {"slash with FAT attributes", "a/", 0 << 8 | 20, 0x10, true},
      {"slash holding data", "a/", 3 << 8, kUnixDir, false, 10, 10},
      {"slash with compressed bytes only", "a/", 3 << 8, kUnixDir, false, 2, 0},
      {"slash with a size only", "a/", 3 << 8, kUnixDir, false, 0, 5},
      {"FAT directory attribute", "a", 0 << 8 | 20, 0x10, false},
      {"FAT directory attribute holding data", "movie.mkv", 0 << 8 | 20, 0x10, false, 9, 9},
      {"NTFS directory attribute", "a", 11 << 8, 0x10, false},
      {"VFAT directory attribute", "a", 14 << 8, 0x10, false},
      {"FAT plain file", "a", 0, 0x20, false},
      {"Unix directory type", "a", 3 << 8, kUnixDir, false},
      {"Unix directory type holding data", "a", 3 << 8, kUnixDir, false, 9, 9},
      {"macOS directory type", "a", 19 << 8, kUnixDir, false},
      {"Unix regular file", "a", 3 << 8, kUnixFile | 0x10, false},
      {"Unix mode on a FAT entry", "a", 0, kUnixDir, false},
      {"FAT attribute on a Unix entry", "a", 3 << 8, 0x10, false},
      {"unknown creator system", "a", 7 << 8, kUnixDir | 0x10, false},
      {"backslash is not a separator", "a\\", 0, 0, false},
  };
  for (const auto& c : cases) {
    // The entry is filled in directly, so no archive is needed. Designated initialisers must
    // follow the order in which the fields are declared in Entry.
    Entry e{.Name = c.Name,
            .CreatorVersion = c.Creator,
            .CompressedSize = c.Csize,
            .UncompressedSize = c.Usize,
            .ExternalAttrs = c.Attrs};
    EXPECT_EQ(e.IsDir(), c.Dir) << c.Label;
  }
}

}  // namespace
