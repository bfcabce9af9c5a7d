// Reading entries: data, sizes, descriptors and CRC-32 checked while streaming.
#include <gtest/gtest.h>

#include <set>

#include "temp_dir.hpp"
#include "zip_builder.hpp"
#include "zipread/reader.hpp"

namespace {

using namespace ziptest;
using relvet::zipread::EntryStream;
using relvet::zipread::kErrAlgorithm;
using relvet::zipread::kErrChecksum;
using relvet::zipread::kErrCorrupt;
using relvet::zipread::kErrEncrypted;
using relvet::zipread::kErrFormat;
using relvet::zipread::kErrNoDescriptor;
using relvet::zipread::kErrOverlap;
using relvet::zipread::kErrUnexpectedEof;
using relvet::zipread::Reader;
using relvet::zipread::TestStage;
using relvet::zipread::UnknownDataAfter;
using relvet::zipread::UnknownDataAfterFolder;

// Reads a whole entry through a buffer of the given size.
relvet::Result<std::string> ReadAll(EntryStream& s, size_t bufSize) {
  // A read of 0 bytes is taken as the end of the entry, so bufSize must be at least 1.
  std::vector<std::byte> buf(bufSize);
  std::string out;
  for (;;) {
    auto n = s.Read(buf);
    // Bytes gathered before a failure are dropped, so a caller gets either the whole entry or the
    // error.
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return out;
    out.append(reinterpret_cast<const char*>(buf.data()), *n);
  }
}

// The parameter is the size in bytes of the buffer passed to each Read.
class StreamContent : public ::testing::TestWithParam<size_t> {};

TEST_P(StreamContent, DeliversEveryByteWhateverTheBufferSize) {
  TempDir dir;
  // The three filled entries are larger than the 65536-byte buffer and smaller than the 1 MiB one,
  // so the sizes cover both many partial reads and a buffer with room to spare. An empty deflated
  // entry still has a compressed body, since Build runs Deflate on the empty string.
  ArchiveSpec spec{.Entries = {{.Name = "stored.bin", .Data = Noise(200000, 2)},
                               {.Name = "text.txt", .Data = Text(300000), .Method = 8},
                               {.Name = "noise.bin", .Data = Noise(150000, 3), .Method = 8},
                               {.Name = "empty-stored"},
                               {.Name = "empty-deflated", .Method = 8}}};
  auto r = Reader::Open(dir.Write("c.zip", Build(spec).Bytes));
  ASSERT_TRUE(r) << r.error().Text();
  for (size_t i = 0; i < spec.Entries.size(); ++i) {
    SCOPED_TRACE(spec.Entries[i].Name);
    // Build writes directory records in the order of spec.Entries, so index i must name the same
    // entry on both sides.
    auto s = r->OpenEntry(r->Entries()[i]);
    ASSERT_TRUE(s) << s.error().Text();
    auto data = ReadAll(*s, GetParam());
    ASSERT_TRUE(data) << data.error().Text();
    EXPECT_EQ(*data, spec.Entries[i].Data);
    EXPECT_EQ(s->BytesRead(), spec.Entries[i].Data.size());
    std::array<std::byte, 8> small;
    auto again = s->Read(small);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0u);  // stays at the end
  }
}

// Sizes 1 and 7 split the data at awkward places. The generator names the cases Bytes1 to
// Bytes1048576, because gtest allows no punctuation in a parameter name.
INSTANTIATE_TEST_SUITE_P(BufferSizes, StreamContent, ::testing::Values(1, 7, 4096, 65536, 1 << 20),
                         [](const auto& testInfo) {
                           return "Bytes" + std::to_string(testInfo.param);
                         });

// One single-entry archive together with the result TestEntry must give for it.
struct Outcome {
  const char* Label;
  EntrySpec Entry;
  std::string Error;  // empty: the entry passes
  // Compared only when an error is expected. Cases refused before any data is read set it to Open.
  TestStage Stage = TestStage::Read;
};

// Works on its own copy and changes one bit without changing the length, so the recorded sizes
// still fit and only the CRC-32 can show the damage. The index must lie inside the string.
std::string Flipped(std::string s, size_t at) {
  s[at] = static_cast<char>(s[at] ^ 0x01);
  return s;
}

// Build takes the recorded CRC-32 and uncompressed size from Data, even when Raw replaces the
// stored bytes. A case therefore creates a mismatch either by changing the bytes through Raw or by
// overriding Crc, Usize or Csize. With 4000 bytes of noise, a Usize of 4001 leaves the reader one
// byte short, and 3999 leaves one byte too many.
std::vector<Outcome> Outcomes() {
  const std::string text = Text(50000);
  const std::string noise = Noise(4000, 7);
  // The same bytes Build would produce for this text with method 8. Cutting or extending this
  // string changes the body alone, while the recorded CRC-32 and uncompressed size still describe
  // the full text.
  const std::string deflated = Deflate(text);
  const std::string ok;
  // Several cases fix which check wins. Encryption is reported before an unsupported method, and a
  // wrong CRC-32 before a missing descriptor. A directory CRC-32 of 0 passes when a descriptor
  // brings the right value or when the data's CRC-32 really is 0; with the descriptor missing it
  // is compared as it stands and fails. A non-zero directory value must match even if the
  // descriptor is right.
  return {
      {"stored", {.Name = "s", .Data = noise}, ok},
      {"deflated", {.Name = "d", .Data = text, .Method = 8}, ok},
      {"empty stored", {.Name = "e"}, ok},
      {"one byte flipped in stored data",
       {.Name = "s", .Data = noise, .Raw = Flipped(noise, 1234)}, std::string(kErrChecksum)},
      {"bzip2 method", {.Name = "b", .Data = "BZh9", .Method = 12}, std::string(kErrAlgorithm),
       TestStage::Open},
      {"AES method", {.Name = "b", .Data = "data", .Method = 99}, std::string(kErrAlgorithm),
       TestStage::Open},
      {"stored, recorded size larger than the data",
       {.Name = "s", .Data = noise, .Usize = noise.size() + 1}, std::string(kErrUnexpectedEof)},
      {"stored, data beyond the recorded size",
       {.Name = "s", .Data = noise, .Usize = noise.size() - 1}, std::string(kErrFormat)},
      {"deflated, recorded size larger than the data",
       {.Name = "d", .Data = text, .Method = 8, .Usize = text.size() + 1},
       std::string(kErrUnexpectedEof)},
      {"deflated, data beyond the recorded size",
       {.Name = "d", .Data = text, .Method = 8, .Usize = text.size() - 1}, std::string(kErrFormat)},
      {"deflate stream cut short",
       {.Name = "d", .Data = text, .Method = 8, .Raw = deflated.substr(0, deflated.size() - 3)},
       std::string(kErrUnexpectedEof)},
      {"deflate stream with all the data but no final block",
       {.Name = "d", .Data = text, .Method = 8, .Raw = DeflateUnfinished(text)},
       std::string(kErrUnexpectedEof)},
      {"deflate stream with bytes after its end",
       {.Name = "d", .Data = text, .Method = 8, .Raw = deflated + "trailing"}, ok},
      {"reserved deflate block type",
       {.Name = "d", .Data = text, .Method = 8, .Raw = std::string(8, '\xFF')},
       std::string(kErrCorrupt)},
      {"recorded CRC-32 of 0 is compared like any other", {.Name = "z", .Data = noise, .Crc = 0},
       std::string(kErrChecksum)},
      {"deflated, recorded CRC-32 of 0", {.Name = "z", .Data = text, .Method = 8, .Crc = 0},
       std::string(kErrChecksum)},
      {"data whose CRC-32 is 0", {.Name = "z", .Data = WithCrc(noise, 0), .Crc = 0}, ok},
      {"descriptor with signature, CRC-32 of 0 in the directory",
       {.Name = "dd", .Data = text, .Method = 8, .Crc = 0,
        .Descriptor = Descriptor::WithSignature},
       ok},
      {"descriptor without signature",
       {.Name = "dd", .Data = noise, .Crc = 0, .Descriptor = Descriptor::NoSignature}, ok},
      {"descriptor with 64-bit sizes",
       {.Name = "dd", .Data = text, .Method = 8, .Descriptor = Descriptor::WithSignature,
        .Zip64 = true},
       ok},
      {"descriptor CRC-32 wrong",
       {.Name = "dd", .Data = text, .Method = 8, .Crc = 0,
        .Descriptor = Descriptor::WithSignature, .DescriptorCrc = 0x12345678},
       std::string(kErrChecksum)},
      {"descriptor right, directory CRC-32 wrong",
       {.Name = "dd", .Data = noise, .Crc = 0x12345678, .Descriptor = Descriptor::NoSignature},
       std::string(kErrChecksum)},
      {"encrypted stored entry",
       {.Name = "enc", .Data = noise, .Raw = Noise(12 + noise.size(), 99), .Flags = 0x1},
       std::string(kErrEncrypted), TestStage::Open},
      {"encryption flag on plain data",
       {.Name = "enc", .Data = noise, .Flags = 0x1}, std::string(kErrEncrypted), TestStage::Open},
      {"encrypted deflated entry",
       {.Name = "enc", .Data = text, .Method = 8, .Raw = Noise(12 + deflated.size(), 98),
        .Flags = 0x1},
       std::string(kErrEncrypted), TestStage::Open},
      {"AES method with the encryption flag",
       {.Name = "enc", .Data = "data", .Method = 99, .Flags = 0x1}, std::string(kErrEncrypted),
       TestStage::Open},
      {"stray bytes between the data and the central directory",
       {.Name = "s", .Data = noise, .After = "junk"}, UnknownDataAfter(4)},
      {"descriptor followed by stray bytes",
       {.Name = "dd", .Data = noise, .Descriptor = Descriptor::WithSignature,
        .After = std::string(4, '\0')},
       UnknownDataAfter(4)},
      {"descriptor in the directory only, missing",
       {.Name = "dd", .Data = noise, .Flags = 0x8, .LocalFlags = 0}, std::string(kErrNoDescriptor)},
      {"descriptor in the directory only, missing, data wrong",
       {.Name = "dd", .Data = noise, .Raw = Flipped(noise, 10), .Flags = 0x8, .LocalFlags = 0},
       std::string(kErrChecksum)},
      {"descriptor in the directory only, missing, CRC-32 of 0 in the directory",
       {.Name = "dd", .Data = noise, .Flags = 0x8, .Crc = 0, .LocalFlags = 0},
       std::string(kErrChecksum)},
      {"descriptor in the directory only, there",
       {.Name = "dd", .Data = text, .Method = 8, .Descriptor = Descriptor::NoSignature,
        .LocalFlags = 0},
       ok},
      {"descriptor in the local header only, none written",
       {.Name = "dd", .Data = noise, .LocalFlags = 0x8}, ok},
      {"data running past the end of the file",
       {.Name = "s", .Data = noise, .Usize = 1ull << 40, .Csize = 1ull << 40, .Zip64 = true},
       std::string(kErrUnexpectedEof)},
  };
}

TEST(EntryTest, OutcomePerEntry) {
  TempDir dir;
  std::array<std::byte, 4096> buf;
  for (const auto& c : Outcomes()) {
    SCOPED_TRACE(c.Label);
    // The reader lives only for one pass of the loop, so it is gone before the next case writes
    // o.zip again.
    auto r = Reader::Open(dir.Write("o.zip", Build({.Entries = {c.Entry}}).Bytes));
    ASSERT_TRUE(r) << r.error().Text();
    // The 4096-byte buffer is smaller than the 50000-byte text, so those entries need several
    // reads before the final checks.
    auto t = r->TestEntry(r->Entries()[0], buf);
    if (c.Error.empty()) {
      EXPECT_TRUE(t) << t.error().Error.Text();
      continue;
    }
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().Error.Text(), c.Error);
    EXPECT_EQ(t.error().Stage, c.Stage);
  }
}

// The central directory stays readable in each case, so Reader::Open has to succeed and the fault
// must come from OpenEntry.
TEST(EntryTest, BadLocalHeaderFailsAtOpening) {
  TempDir dir;
  struct Patch {
    const char* Label;
    void (*Apply)(Built&);
    // Cases that name no error expect the format error; the two encryption cases override it.
    std::string_view Error = kErrFormat;
  };
  // The offsets follow the records as Build writes them. In a local header the flags are at 6, the
  // name length at 26 and the extra length at 28. In a central record the flags are at 8 and the
  // header offset at 42. In the end record the directory offset is at 16.
  const Patch patches[] = {
      {"signature", [](Built& b) { b.Bytes[b.LocalOffsets[0]] = 'X'; }},
      {"name and extra run past the end",
       [](Built& b) {
         // The two lengths add up to 131070 bytes, far more than this archive holds, so the data
         // would start beyond the end of the file.
         Put16(b.Bytes, b.LocalOffsets[0] + 26, 0xFFFF);
         Put16(b.Bytes, b.LocalOffsets[0] + 28, 0xFFFF);
       }},
      // With the header itself cut out, so no bytes are left that nothing accounts for.
      {"header offset past the end",
       [](Built& b) {
         // Erasing comes first, so the positions below are those of the shortened file. The
         // directory started at 36 and the end record at 83; now they are at 0 and 47, and the
         // directory offset field is at 63. The only central record begins at 0, so its header
         // offset is at 42 and is set to 69, the new file size.
         b.Bytes.erase(0, b.DirStart);
         Put32(b.Bytes, b.EndStart - b.DirStart + 16, 0);
         Put32(b.Bytes, 42, static_cast<uint32_t>(b.Bytes.size()));
       }},
      {"encryption flag in the local header only",
       [](Built& b) { Put16(b.Bytes, b.LocalOffsets[0] + 6, 0x1); }, kErrEncrypted},
      {"encryption flag in the central header only",
       [](Built& b) { Put16(b.Bytes, b.CentralOffsets[0] + 8, 0x1); }, kErrEncrypted},
  };
  for (const auto& p : patches) {
    SCOPED_TRACE(p.Label);
    // Built afresh for each patch, so no damage carries over to the next case.
    Built b = Build({.Entries = {{.Name = "a", .Data = "hello"}}});
    p.Apply(b);
    auto r = Reader::Open(dir.Write("l.zip", b.Bytes));
    ASSERT_TRUE(r) << r.error().Text();
    auto s = r->OpenEntry(r->Entries()[0]);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().Text(), p.Error);
  }
}

// Entries that share bytes with another entry or the central directory are refused when
// opened, before any data is read: records pointing into one stream would test it many times.
TEST(EntryTest, OverlappingEntriesAreRefused) {
  TempDir dir;
  // With no extra field, a's header takes 31 bytes and its data 3000, so b's header starts at
  // 3031. The cases below count on this layout.
  const ArchiveSpec three{.Entries = {{.Name = "a", .Data = Noise(3000, 1)},
                                      {.Name = "b", .Data = Text(20000), .Method = 8},
                                      {.Name = "c", .Data = "c-data"}}};
  const ArchiveSpec withFolder{.Entries = {{.Name = "a", .Data = "a-data"}, {.Name = "d/"}}};
  struct Case {
    const char* Label;
    // Refers to one of the two specs above, which must outlive the table.
    const ArchiveSpec& Spec;
    void (*Patch)(Built&);
    // One flag per directory record, in directory order. Folders have a flag too, though the loop
    // below skips them.
    std::vector<bool> Refused;
  };
  // The patches change central record fields at 20 (compressed size) and 42 (header offset), or
  // the local extra length at 28. Where two entries claim the same bytes by their records, both
  // are refused, while an entry that keeps its bytes to itself still passes.
  const Case cases[] = {
      {"entries side by side", three, [](Built&) {}, {false, false, false}},
      {"second record points at the first entry",
       three, [](Built& b) { Put32(b.Bytes, b.CentralOffsets[1] + 42, 0); }, {true, true, false}},
      {"every record points at one stream", three,
       [](Built& b) {
         // Offset 0 is a's header, so all three records claim the same start and none of them may
         // be opened.
         for (auto at : b.CentralOffsets) Put32(b.Bytes, at + 42, 0);
       },
       {true, true, true}},
      {"compressed size reaching into the next header", three,
       [](Built& b) { Put32(b.Bytes, b.CentralOffsets[0] + 20, 3000 + 10); },
       {true, true, false}},
      {"last entry's data reaching into the central directory", three,
       [](Built& b) { Put32(b.Bytes, b.CentralOffsets[2] + 20, 6 + 10); },
       {false, false, true}},
      // The entry's own header is cut out, so no bytes are left that nothing accounts for.
      {"header inside the central directory", three,
       [](Built& b) {
         // The fields are patched before the erase, while the offsets in Built still fit. Cutting
         // c's header and data moves the directory down to where c began, so c's record then
         // points at the directory's own first byte.
         const uint64_t newDir = b.LocalOffsets[2];
         Put32(b.Bytes, b.CentralOffsets[2] + 42, static_cast<uint32_t>(newDir));
         Put32(b.Bytes, b.EndStart + 16, static_cast<uint32_t>(newDir));
         b.Bytes.erase(newDir, b.DirStart - newDir);
       },
       {false, false, true}},
      // Found only when the local header is read; the next entry's bytes are its own.
      {"local extra field pushing the data into the next entry", three,
       [](Built& b) { Put16(b.Bytes, b.LocalOffsets[0] + 28, 8); }, {true, false, false}},
      {"folder record sharing a file's header: folders are never read", withFolder,
       [](Built& b) {
         // The folder's own header is cut out.
         const uint64_t newDir = b.LocalOffsets[1];
         // The folder's record now shares offset 0 with the file. The file must still pass, since
         // a folder has no data to be read and so claims none of the file's bytes.
         Put32(b.Bytes, b.CentralOffsets[1] + 42, static_cast<uint32_t>(b.LocalOffsets[0]));
         Put32(b.Bytes, b.EndStart + 16, static_cast<uint32_t>(newDir));
         b.Bytes.erase(newDir, b.DirStart - newDir);
       },
       {false, false}},
  };
  std::array<std::byte, 4096> buf;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Built b = Build(c.Spec);
    c.Patch(b);
    auto r = Reader::Open(dir.Write("o.zip", b.Bytes));
    ASSERT_TRUE(r) << r.error().Text();
    // The loop indexes Refused by entry number, so a difference in count has to stop the test
    // here.
    ASSERT_EQ(r->Entries().size(), c.Refused.size());
    for (size_t i = 0; i < c.Refused.size(); ++i) {
      SCOPED_TRACE(r->Entries()[i].Name);
      if (r->Entries()[i].IsDir()) continue;
      auto t = r->TestEntry(r->Entries()[i], buf);
      if (!c.Refused[i]) {
        EXPECT_TRUE(t) << t.error().Error.Text();
        continue;
      }
      ASSERT_FALSE(t);
      EXPECT_EQ(t.error().Error.Text(), kErrOverlap);
      // The Open stage shows that the refusal came before any data was read.
      EXPECT_EQ(t.error().Stage, TestStage::Open);
    }
  }
}

// Every byte from the first entry to the central directory belongs to an entry. What is left
// over is the rest of a damaged or spliced archive, and fails the entry before it (or, after a
// folder entry, which is never read, the archive).
TEST(EntryTest, BytesNoEntryAccountsFor) {
  TempDir dir;
  const EntrySpec a{.Name = "a", .Data = Noise(3000, 1)};
  const EntrySpec b{.Name = "b", .Data = Text(20000), .Method = 8};
  // Takes the entry by value, so a and b stay unchanged for the other cases.
  auto with = [](EntrySpec e, std::string after) {
    e.After = std::move(after);
    return e;
  };
  // A complete archive with its own directory and end record, 110 bytes long: 38 for the entry, 50
  // for the directory and 22 for the end record. Placed between two entries, it must count as 110
  // stray bytes, whatever valid records it contains.
  const std::string lost = Build({.Entries = {{.Name = "lost", .Data = "lost"}}}).Bytes;
  struct Case {
    const char* Label;
    ArchiveSpec Spec;
    std::string OpenError;            // the archive fails to open with this
    std::vector<std::string> Errors;  // else one per file entry; empty: passes
  };
  // Stray bytes are charged to the entry before them, so b passes even when junk lies just ahead
  // of its header. A folder's descriptor is accounted for and not counted: with a descriptor and
  // then "x", only 1 byte is reported.
  const Case cases[] = {
      {"entries side by side", {.Entries = {a, b}}, "", {"", ""}},
      {"stray bytes after a file entry", {.Entries = {with(a, "junk!"), b}}, "",
       {UnknownDataAfter(5), ""}},
      {"a whole archive between two entries", {.Entries = {with(a, lost), b}}, "",
       {UnknownDataAfter(lost.size()), ""}},
      {"a folder entry ends the span before it", {.Entries = {a, {.Name = "d/"}, b}}, "",
       {"", ""}},
      {"folder entry with a descriptor",
       {.Entries = {a, {.Name = "d/", .Descriptor = Descriptor::WithSignature}, b}}, "",
       {"", ""}},
      {"folder entry with a descriptor, then stray bytes",
       {.Entries = {a, {.Name = "d/", .Descriptor = Descriptor::NoSignature, .After = "x"}, b}},
       UnknownDataAfterFolder(1)},
      {"stray bytes after a folder entry", {.Entries = {a, with({.Name = "d/"}, "junk"), b}},
       UnknownDataAfterFolder(4)},
      {"stray bytes after the last folder entry", {.Entries = {a, with({.Name = "d/"}, "j")}},
       UnknownDataAfterFolder(1)},
  };
  std::array<std::byte, 4096> buf;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    auto r = Reader::Open(dir.Write("s.zip", Build(c.Spec).Bytes));
    if (!c.OpenError.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().Text(), c.OpenError);
      // An archive that does not open has no entries to test.
      continue;
    }
    ASSERT_TRUE(r) << r.error().Text();
    // Only files add a result, so the list lines up with Errors, which leaves folders out.
    std::vector<std::string> errors;
    for (const auto& e : r->Entries()) {
      if (e.IsDir()) continue;
      auto t = r->TestEntry(e, buf);
      errors.push_back(t ? "" : t.error().Error.Text());
    }
    EXPECT_EQ(errors, c.Errors);
  }
}

// Every single-byte change of a deflated entry's data either still decodes to data with the
// recorded CRC-32 (unused padding bits) or fails with one of the reader's own errors.
TEST(EntryTest, FlippedBytesInDeflatedDataFailCleanly) {
  TempDir dir;
  // The repeated line shrinks to very little and the noise hardly at all, so the stream mixes both
  // kinds of data and is short enough to build one archive per byte.
  const std::string text = Text(3000) + Noise(500, 5);
  const std::string deflated = Deflate(text);
  // The headers are left intact, so errors about overlap, encryption or the method would be wrong
  // here and are not in the set.
  const std::set<std::string> known = {std::string(kErrChecksum), std::string(kErrCorrupt),
                                       std::string(kErrUnexpectedEof), std::string(kErrFormat)};
  std::array<std::byte, 1024> buf;
  int failures = 0;
  for (size_t at = 0; at < deflated.size(); ++at) {
    std::string raw = deflated;
    // XOR with a non-zero mask changes the byte whatever its value, and the length stays the same.
    raw[at] = static_cast<char>(raw[at] ^ 0x5A);
    auto r = Reader::Open(dir.Write(
        "f.zip", Build({.Entries = {{.Name = "d", .Data = text, .Method = 8, .Raw = raw}}}).Bytes));
    ASSERT_TRUE(r);
    auto t = r->TestEntry(r->Entries()[0], buf);
    if (t) continue;
    ++failures;
    EXPECT_TRUE(known.count(t.error().Error.Text())) << at << ": " << t.error().Error.Text();
  }
  // Guards against a reader that lets damage through. For a stream of 600 bytes the limit is 540,
  // so at least 541 of the changes must be caught.
  EXPECT_GT(failures, static_cast<int>(deflated.size()) * 9 / 10);
}

TEST(EntryTest, OneReaderServesManyInterleavedStreams) {
  TempDir dir;
  ArchiveSpec spec{.Entries = {{.Name = "a", .Data = Text(100000), .Method = 8},
                               {.Name = "b", .Data = Noise(100000, 8)},
                               {.Name = "c", .Data = Noise(70000, 9), .Method = 8}}};
  std::string path = dir.Write("m.zip", Build(spec).Bytes);
  // Declared outside the block so that both streams outlive the reader that opened them.
  std::optional<EntryStream> a, b;
  {
    auto r = Reader::Open(path);
    ASSERT_TRUE(r) << r.error().Text();
    a.emplace(std::move(*r->OpenEntry(r->Entries()[0])));
    b.emplace(std::move(*r->OpenEntry(r->Entries()[1])));
    std::array<std::byte, 3000> buf;
    // Streams a and b are open but still unread during these passes, so a shared read position
    // would show up as wrong data later.
    for (int round = 0; round < 3; ++round) {
      for (const auto& e : r->Entries()) {
        auto t = r->TestEntry(e, buf);
        ASSERT_TRUE(t) << e.Name << ": " << t.error().Error.Text();
        // On success TestEntry gives the number of uncompressed bytes it went through.
        EXPECT_EQ(*t, e.UncompressedSize);
      }
    }
  }
  // Streams keep the file open after their reader is gone; alternate between them.
  std::string gotA, gotB;
  std::array<std::byte, 999> buf;
  bool endA = false, endB = false;
  while (!endA || !endB) {
    // std::tie builds tuples of references, so assigning to end and appending to got change the
    // variables outside the loop. Both streams read into the same buffer, so each piece must be
    // copied out before the next read.
    for (auto [s, got, end] : {std::tie(*a, gotA, endA), std::tie(*b, gotB, endB)}) {
      // A stream that has ended is skipped while the other one finishes.
      if (end) continue;
      auto n = s.Read(buf);
      ASSERT_TRUE(n) << n.error().Text();
      end = *n == 0;
      got.append(reinterpret_cast<const char*>(buf.data()), *n);
    }
  }
  EXPECT_EQ(gotA, spec.Entries[0].Data);
  EXPECT_EQ(gotB, spec.Entries[1].Data);
}

TEST(EntryTest, ErrorIsRepeatedByLaterReads) {
  TempDir dir;
  std::string noise = Noise(100, 1);
  // The size is right and only the recorded CRC-32 is wrong, so the failure cannot come before the
  // data has been read through.
  auto r = Reader::Open(
      dir.Write("e.zip", Build({.Entries = {{.Name = "s", .Data = noise, .Crc = 1}}}).Bytes));
  ASSERT_TRUE(r);
  auto s = r->OpenEntry(r->Entries()[0]);
  ASSERT_TRUE(s);
  auto first = ReadAll(*s, 64);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().Text(), kErrChecksum);
  std::array<std::byte, 16> buf;
  // The failure has to stick: if this read returned 0 instead, a caller that reads on would take
  // the damaged entry for complete.
  auto again = s->Read(buf);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().Text(), kErrChecksum);
}

}  // namespace
