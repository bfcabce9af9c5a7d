// Entry data is read in one go with its local header when it is small, and a worker reads
// small entries through a window it keeps; these cases sit on either side of those boundaries,
// with local extra fields of several lengths in the way. Each archive is tested entry by entry
// on its own and through the worker pool, and both must agree.
#include <gtest/gtest.h>

#include "zipcheck/engine.hpp"
#include "test_util.hpp"
#include "zip_builder.hpp"

namespace relvet::zipcheck {
namespace {

engine::NoProgress noProgress;  // the engine tests watch results, not progress

using relvet::testing::TempDir;

uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}
uint32_t Get32(const std::string& s, size_t at) {
  return Get16(s, at) | static_cast<uint32_t>(Get16(s, at + 2)) << 16;
}

// Gives every local header an extra field of extraLen bytes (an unknown tag the reader must
// step over) and moves the recorded offsets along.
std::string WithLocalExtra(const ziptest::Built& b, size_t count, uint16_t extraLen) {
  std::string extra;
  if (extraLen >= 4) {
    extra = std::string("\x99\x99", 2) + std::string(2, '\0') + std::string(extraLen - 4, 'x');
    ziptest::Put16(extra, 2, static_cast<uint16_t>(extraLen - 4));
  } else {
    extra.assign(extraLen, '\0');
  }
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = b.LocalOffsets[i];
    const size_t next = i + 1 < count ? b.LocalOffsets[i + 1] : b.DirStart;
    const size_t nameEnd = at + 30 + Get16(b.Bytes, at + 26) + Get16(b.Bytes, at + 28);
    std::string local = b.Bytes.substr(at, next - at);
    local.insert(nameEnd - at, extra);
    ziptest::Put16(local, 28, static_cast<uint16_t>(Get16(local, 28) + extraLen));
    out += local;
  }
  std::string rest = b.Bytes.substr(b.DirStart);
  for (size_t i = 0, p = 0; i < count; ++i) {
    ziptest::Put32(rest, p + 42, Get32(rest, p + 42) + static_cast<uint32_t>(extraLen * i));
    p += 46 + Get16(rest, p + 28) + Get16(rest, p + 30) + Get16(rest, p + 32);
  }
  const size_t end = b.EndStart - b.DirStart;
  ziptest::Put32(rest, end + 16, Get32(rest, end + 16) + static_cast<uint32_t>(extraLen * count));
  return out + rest;
}

TEST(EntryRead, DataAroundTheFirstReadBoundary) {
  TempDir dir;
  for (uint16_t method : {0, 8}) {
    for (uint16_t extraLen : {0, 20, 64, 65, 1000}) {
      for (size_t size : {0, 1, 3000, 16383, 16384, 16385, 100000}) {
        SCOPED_TRACE(::testing::Message() << "method " << method << ", extra " << extraLen
                                        << ", size " << size);
        const std::string data = ziptest::Noise(size, static_cast<uint32_t>(size + 1));
        ziptest::ArchiveSpec spec{.Entries = {{.Name = "a", .Data = data, .Method = method},
                                              {.Name = "b", .Data = "after", .Method = method}}};
        // The same archive with the last data byte of "a" changed.
        ziptest::ArchiveSpec flipped = spec;
        if (method == 0 && size > 0) {
          std::string raw = data;
          raw.back() ^= 1;
          flipped.Entries[0].Raw = raw;
        }
        const std::string good = dir.Write("good.zip", WithLocalExtra(ziptest::Build(spec), 2,
                                                                      extraLen));
        for (const char* name : {"a", "b"}) {
          ZIPResult r = ValidateZIPEntry(good, name);
          EXPECT_TRUE(r.Valid) << name << ": " << (r.Error ? r.Error->Text() : "");
          EXPECT_EQ(r.BytesRead, std::string(name) == "a" ? size : 5);
        }
        auto pooled = ValidateZIP(*ParseZIPFile(good), {1, 0}, noProgress);
        ASSERT_TRUE(pooled);
        EXPECT_EQ(pooled->ValidEntries, 2);
        if (flipped.Entries[0].Raw) {
          const std::string bad = dir.Write("bad.zip", WithLocalExtra(ziptest::Build(flipped), 2,
                                                                      extraLen));
          ZIPResult r = ValidateZIPEntry(bad, "a");
          ASSERT_TRUE(r.Error);
          EXPECT_EQ(r.Error->Text(),
                    "failed to read entry (CRC-32 mismatch or corrupted): zip: checksum error");
          EXPECT_TRUE(ValidateZIPEntry(bad, "b").Valid);
          auto result = ValidateZIP(*ParseZIPFile(bad), {1, 0}, noProgress);
          ASSERT_TRUE(result);
          EXPECT_FALSE(result->Results[0].Valid);
          EXPECT_EQ(result->Results[0].Error->Text(), r.Error->Text());
          EXPECT_TRUE(result->Results[1].Valid);
        }
      }
    }
  }
}

// A truncated file ends inside the part read with the header, or just after it.
TEST(EntryRead, FileEndsInsideTheData) {
  TempDir dir;
  for (uint16_t method : {0, 8}) {
    for (size_t keep : {31, 100, 2000, 16400, 40000}) {
      SCOPED_TRACE(::testing::Message() << "method " << method << ", keep " << keep);
      const std::string data = ziptest::Noise(90000, 5);
      const std::string full = ziptest::Build({.Entries = {{.Name = "a", .Data = data,
                                                            .Method = method}}}).Bytes;
      // Keep the start of the data and the central directory, drop the rest of the data.
      const size_t dirStart = full.size() - 22 - 47;
      ASSERT_LT(keep, dirStart);
      std::string shortened = full.substr(0, keep) + full.substr(dirStart);
      ziptest::Put32(shortened, shortened.size() - 22 + 16, static_cast<uint32_t>(keep));
      ZIPResult r = ValidateZIPEntry(dir.Write("cut.zip", shortened), "a");
      ASSERT_TRUE(r.Error);
      EXPECT_TRUE(r.Error->Text().starts_with("failed to read entry (CRC-32 mismatch or "
                                              "corrupted): "))
          << r.Error->Text();
    }
  }
}

}  // namespace
}  // namespace relvet::zipcheck
