// Reading entries: data, sizes, descriptors and CRC-32 checked while streaming.
#include <gtest/gtest.h>

#include <set>

#include "temp_dir.hpp"
#include "zip_builder.hpp"
#include "zipread/reader.hpp"

namespace {

using namespace ziptest;
using relvet::zipread::EntryStream;
using relvet::zipread::ErrAlgorithm;
using relvet::zipread::ErrChecksum;
using relvet::zipread::ErrCorrupt;
using relvet::zipread::ErrEncrypted;
using relvet::zipread::ErrFormat;
using relvet::zipread::ErrOverlap;
using relvet::zipread::ErrUnexpectedEOF;
using relvet::zipread::Reader;
using relvet::zipread::TestStage;

// Reads a whole entry through a buffer of the given size.
relvet::Result<std::string> readAll(EntryStream& s, size_t bufSize) {
  std::vector<std::byte> buf(bufSize);
  std::string out;
  for (;;) {
    auto n = s.Read(buf);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return out;
    out.append(reinterpret_cast<const char*>(buf.data()), *n);
  }
}

class StreamContent : public ::testing::TestWithParam<size_t> {};

TEST_P(StreamContent, DeliversEveryByteWhateverTheBufferSize) {
  TempDir dir;
  ArchiveSpec spec{.entries = {{.name = "stored.bin", .data = Noise(200000, 2)},
                               {.name = "text.txt", .data = Text(300000), .method = 8},
                               {.name = "noise.bin", .data = Noise(150000, 3), .method = 8},
                               {.name = "empty-stored"},
                               {.name = "empty-deflated", .method = 8}}};
  auto r = Reader::Open(dir.Write("c.zip", Build(spec).bytes));
  ASSERT_TRUE(r) << r.error().text();
  for (size_t i = 0; i < spec.entries.size(); ++i) {
    SCOPED_TRACE(spec.entries[i].name);
    auto s = r->OpenEntry(r->Entries()[i]);
    ASSERT_TRUE(s) << s.error().text();
    auto data = readAll(*s, GetParam());
    ASSERT_TRUE(data) << data.error().text();
    EXPECT_EQ(*data, spec.entries[i].data);
    EXPECT_EQ(s->BytesRead(), spec.entries[i].data.size());
    std::array<std::byte, 8> small;
    auto again = s->Read(small);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0u);  // stays at the end
  }
}

INSTANTIATE_TEST_SUITE_P(BufferSizes, StreamContent,
                         ::testing::Values(1, 7, 4096, 65536, 1 << 20));

struct Outcome {
  const char* label;
  EntrySpec entry;
  std::string error;  // empty: the entry passes
  TestStage stage = TestStage::Read;
};

std::string flipped(std::string s, size_t at) {
  s[at] = static_cast<char>(s[at] ^ 0x01);
  return s;
}

std::vector<Outcome> outcomes() {
  const std::string text = Text(50000);
  const std::string noise = Noise(4000, 7);
  const std::string deflated = Deflate(text);
  const std::string ok;
  return {
      {"stored", {.name = "s", .data = noise}, ok},
      {"deflated", {.name = "d", .data = text, .method = 8}, ok},
      {"empty stored", {.name = "e"}, ok},
      {"one byte flipped in stored data",
       {.name = "s", .data = noise, .raw = flipped(noise, 1234)}, std::string(ErrChecksum)},
      {"bzip2 method", {.name = "b", .data = "BZh9", .method = 12}, std::string(ErrAlgorithm),
       TestStage::Open},
      {"AES method", {.name = "b", .data = "data", .method = 99}, std::string(ErrAlgorithm),
       TestStage::Open},
      {"stored, recorded size larger than the data",
       {.name = "s", .data = noise, .usize = noise.size() + 1}, std::string(ErrUnexpectedEOF)},
      {"stored, data beyond the recorded size",
       {.name = "s", .data = noise, .usize = noise.size() - 1}, std::string(ErrFormat)},
      {"deflated, recorded size larger than the data",
       {.name = "d", .data = text, .method = 8, .usize = text.size() + 1},
       std::string(ErrUnexpectedEOF)},
      {"deflated, data beyond the recorded size",
       {.name = "d", .data = text, .method = 8, .usize = text.size() - 1}, std::string(ErrFormat)},
      {"deflate stream cut short",
       {.name = "d", .data = text, .method = 8, .raw = deflated.substr(0, deflated.size() - 3)},
       std::string(ErrUnexpectedEOF)},
      {"deflate stream with all the data but no final block",
       {.name = "d", .data = text, .method = 8, .raw = DeflateUnfinished(text)},
       std::string(ErrUnexpectedEOF)},
      {"deflate stream with bytes after its end",
       {.name = "d", .data = text, .method = 8, .raw = deflated + "trailing"}, ok},
      {"reserved deflate block type",
       {.name = "d", .data = text, .method = 8, .raw = std::string(8, '\xFF')},
       std::string(ErrCorrupt)},
      {"recorded CRC-32 of 0 is compared like any other", {.name = "z", .data = noise, .crc = 0},
       std::string(ErrChecksum)},
      {"deflated, recorded CRC-32 of 0", {.name = "z", .data = text, .method = 8, .crc = 0},
       std::string(ErrChecksum)},
      {"data whose CRC-32 is 0", {.name = "z", .data = WithCrc(noise, 0), .crc = 0}, ok},
      {"descriptor with signature, CRC-32 of 0 in the directory",
       {.name = "dd", .data = text, .method = 8, .crc = 0,
        .descriptor = Descriptor::WithSignature},
       ok},
      {"descriptor without signature",
       {.name = "dd", .data = noise, .crc = 0, .descriptor = Descriptor::NoSignature}, ok},
      {"descriptor with 64-bit sizes",
       {.name = "dd", .data = text, .method = 8, .descriptor = Descriptor::WithSignature,
        .zip64 = true},
       ok},
      {"descriptor CRC-32 wrong",
       {.name = "dd", .data = text, .method = 8, .crc = 0,
        .descriptor = Descriptor::WithSignature, .descriptor_crc = 0x12345678},
       std::string(ErrChecksum)},
      {"descriptor right, directory CRC-32 wrong",
       {.name = "dd", .data = noise, .crc = 0x12345678, .descriptor = Descriptor::NoSignature},
       std::string(ErrChecksum)},
      {"encrypted stored entry",
       {.name = "enc", .data = noise, .raw = Noise(12 + noise.size(), 99), .flags = 0x1},
       std::string(ErrEncrypted), TestStage::Open},
      {"encryption flag on plain data",
       {.name = "enc", .data = noise, .flags = 0x1}, std::string(ErrEncrypted), TestStage::Open},
      {"encrypted deflated entry",
       {.name = "enc", .data = text, .method = 8, .raw = Noise(12 + deflated.size(), 98),
        .flags = 0x1},
       std::string(ErrEncrypted), TestStage::Open},
      {"AES method with the encryption flag",
       {.name = "enc", .data = "data", .method = 99, .flags = 0x1}, std::string(ErrEncrypted),
       TestStage::Open},
      {"data running past the end of the file",
       {.name = "s", .data = noise, .usize = 1ull << 40, .csize = 1ull << 40, .zip64 = true},
       std::string(ErrUnexpectedEOF)},
  };
}

TEST(EntryTest, OutcomePerEntry) {
  TempDir dir;
  std::array<std::byte, 4096> buf;
  for (const auto& c : outcomes()) {
    SCOPED_TRACE(c.label);
    auto r = Reader::Open(dir.Write("o.zip", Build({.entries = {c.entry}}).bytes));
    ASSERT_TRUE(r) << r.error().text();
    auto t = r->TestEntry(r->Entries()[0], buf);
    if (c.error.empty()) {
      EXPECT_TRUE(t) << t.error().error.text();
      continue;
    }
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().error.text(), c.error);
    EXPECT_EQ(t.error().stage, c.stage);
  }
}

TEST(EntryTest, BadLocalHeaderFailsAtOpening) {
  TempDir dir;
  struct Patch {
    const char* label;
    void (*apply)(Built&);
    std::string_view error = ErrFormat;
  };
  const Patch patches[] = {
      {"signature", [](Built& b) { b.bytes[b.local_offsets[0]] = 'X'; }},
      {"name and extra run past the end",
       [](Built& b) {
         Put16(b.bytes, b.local_offsets[0] + 26, 0xFFFF);
         Put16(b.bytes, b.local_offsets[0] + 28, 0xFFFF);
       }},
      {"header offset past the end",
       [](Built& b) { Put32(b.bytes, b.dir_start + 42, static_cast<uint32_t>(b.bytes.size())); }},
      {"encryption flag in the local header only",
       [](Built& b) { Put16(b.bytes, b.local_offsets[0] + 6, 0x1); }, ErrEncrypted},
  };
  for (const auto& p : patches) {
    SCOPED_TRACE(p.label);
    Built b = Build({.entries = {{.name = "a", .data = "hello"}}});
    p.apply(b);
    auto r = Reader::Open(dir.Write("l.zip", b.bytes));
    ASSERT_TRUE(r) << r.error().text();
    auto s = r->OpenEntry(r->Entries()[0]);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().text(), p.error);
  }
}

// Entries that share bytes with another entry or the central directory are refused when
// opened, before any data is read: records pointing into one stream would test it many times.
TEST(EntryTest, OverlappingEntriesAreRefused) {
  TempDir dir;
  const ArchiveSpec three{.entries = {{.name = "a", .data = Noise(3000, 1)},
                                      {.name = "b", .data = Text(20000), .method = 8},
                                      {.name = "c", .data = "c-data"}}};
  const ArchiveSpec withFolder{.entries = {{.name = "d/"}, {.name = "a", .data = "a-data"}}};
  struct Case {
    const char* label;
    const ArchiveSpec& spec;
    void (*patch)(Built&);
    std::vector<bool> refused;
  };
  const Case cases[] = {
      {"entries side by side", three, [](Built&) {}, {false, false, false}},
      {"second record points at the first entry",
       three, [](Built& b) { Put32(b.bytes, b.central_offsets[1] + 42, 0); }, {true, true, false}},
      {"every record points at one stream", three,
       [](Built& b) {
         for (auto at : b.central_offsets) Put32(b.bytes, at + 42, 0);
       },
       {true, true, true}},
      {"compressed size reaching into the next header", three,
       [](Built& b) { Put32(b.bytes, b.central_offsets[0] + 20, 3000 + 10); },
       {true, true, false}},
      {"last entry's data reaching into the central directory", three,
       [](Built& b) { Put32(b.bytes, b.central_offsets[2] + 20, 6 + 10); },
       {false, false, true}},
      {"header inside the central directory", three,
       [](Built& b) {
         Put32(b.bytes, b.central_offsets[2] + 42, static_cast<uint32_t>(b.dir_start));
       },
       {false, false, true}},
      // Found only when the local header is read; the next entry's bytes are its own.
      {"local extra field pushing the data into the next entry", three,
       [](Built& b) { Put16(b.bytes, b.local_offsets[0] + 28, 8); }, {true, false, false}},
      {"folder record sharing a file's header: folders are never read", withFolder,
       [](Built& b) {
         Put32(b.bytes, b.central_offsets[0] + 42, static_cast<uint32_t>(b.local_offsets[1]));
       },
       {false, false}},
  };
  std::array<std::byte, 4096> buf;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Built b = Build(c.spec);
    c.patch(b);
    auto r = Reader::Open(dir.Write("o.zip", b.bytes));
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_EQ(r->Entries().size(), c.refused.size());
    for (size_t i = 0; i < c.refused.size(); ++i) {
      SCOPED_TRACE(r->Entries()[i].name);
      if (r->Entries()[i].IsDir()) continue;
      auto t = r->TestEntry(r->Entries()[i], buf);
      if (!c.refused[i]) {
        EXPECT_TRUE(t) << t.error().error.text();
        continue;
      }
      ASSERT_FALSE(t);
      EXPECT_EQ(t.error().error.text(), ErrOverlap);
      EXPECT_EQ(t.error().stage, TestStage::Open);
    }
  }
}

// Every single-byte change of a deflated entry's data either still decodes to data with the
// recorded CRC-32 (unused padding bits) or fails with one of the reader's own errors.
TEST(EntryTest, FlippedBytesInDeflatedDataFailCleanly) {
  TempDir dir;
  const std::string text = Text(3000) + Noise(500, 5);
  const std::string deflated = Deflate(text);
  const std::set<std::string> known = {std::string(ErrChecksum), std::string(ErrCorrupt),
                                       std::string(ErrUnexpectedEOF), std::string(ErrFormat)};
  std::array<std::byte, 1024> buf;
  int failures = 0;
  for (size_t at = 0; at < deflated.size(); ++at) {
    std::string raw = deflated;
    raw[at] = static_cast<char>(raw[at] ^ 0x5A);
    auto r = Reader::Open(dir.Write(
        "f.zip", Build({.entries = {{.name = "d", .data = text, .method = 8, .raw = raw}}}).bytes));
    ASSERT_TRUE(r);
    auto t = r->TestEntry(r->Entries()[0], buf);
    if (t) continue;
    ++failures;
    EXPECT_TRUE(known.count(t.error().error.text())) << at << ": " << t.error().error.text();
  }
  EXPECT_GT(failures, static_cast<int>(deflated.size()) * 9 / 10);
}

TEST(EntryTest, OneReaderServesManyInterleavedStreams) {
  TempDir dir;
  ArchiveSpec spec{.entries = {{.name = "a", .data = Text(100000), .method = 8},
                               {.name = "b", .data = Noise(100000, 8)},
                               {.name = "c", .data = Noise(70000, 9), .method = 8}}};
  std::string path = dir.Write("m.zip", Build(spec).bytes);
  std::optional<EntryStream> a, b;
  {
    auto r = Reader::Open(path);
    ASSERT_TRUE(r) << r.error().text();
    a.emplace(std::move(*r->OpenEntry(r->Entries()[0])));
    b.emplace(std::move(*r->OpenEntry(r->Entries()[1])));
    std::array<std::byte, 3000> buf;
    for (int round = 0; round < 3; ++round) {
      for (const auto& e : r->Entries()) {
        auto t = r->TestEntry(e, buf);
        ASSERT_TRUE(t) << e.name << ": " << t.error().error.text();
        EXPECT_EQ(*t, e.uncompressed_size);
      }
    }
  }
  // Streams keep the file open after their reader is gone; alternate between them.
  std::string gotA, gotB;
  std::array<std::byte, 999> buf;
  bool endA = false, endB = false;
  while (!endA || !endB) {
    for (auto [s, got, end] : {std::tie(*a, gotA, endA), std::tie(*b, gotB, endB)}) {
      if (end) continue;
      auto n = s.Read(buf);
      ASSERT_TRUE(n) << n.error().text();
      end = *n == 0;
      got.append(reinterpret_cast<const char*>(buf.data()), *n);
    }
  }
  EXPECT_EQ(gotA, spec.entries[0].data);
  EXPECT_EQ(gotB, spec.entries[1].data);
}

TEST(EntryTest, ErrorIsRepeatedByLaterReads) {
  TempDir dir;
  std::string noise = Noise(100, 1);
  auto r = Reader::Open(
      dir.Write("e.zip", Build({.entries = {{.name = "s", .data = noise, .crc = 1}}}).bytes));
  ASSERT_TRUE(r);
  auto s = r->OpenEntry(r->Entries()[0]);
  ASSERT_TRUE(s);
  auto first = readAll(*s, 64);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().text(), ErrChecksum);
  std::array<std::byte, 16> buf;
  auto again = s->Read(buf);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), ErrChecksum);
}

}  // namespace
