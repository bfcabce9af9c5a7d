/*
 * Checks the checksum engine from the bottom up: the CRC of one file, the rules that pick buffer
 * size and worker count, the validation of a parsed SFV file, and the job runner. The validation
 * tests write real files into a temporary folder, parse a list that names them and compare counts,
 * messages and order. Results must not depend on how many workers or how large a buffer was used.
 */
#include <gtest/gtest.h>

#include "checksum/jobs.hpp"
#include "checksum/sfv_engine.hpp"
#include "checksum/sfv_parse.hpp"
#include "test_util.hpp"

namespace relvet::checksum {
namespace {

using relvet::testing::TempDir;

// CRC-32 of "123456789" is the standard check value CBF43926.
TEST(ComputeCRC32, KnownValues) {
  TempDir dir;
  std::vector<std::byte> buf(4096);
  struct {
    std::string content, crc;
  } cases[] = {{"", "00000000"}, {"123456789", "CBF43926"}, {"a", "E8B7BE43"}};
  for (const auto& c : cases) {
    auto crc = computeCRC32(dir.write("f", c.content), buf);
    ASSERT_TRUE(crc);
    EXPECT_EQ(*crc, c.crc);
  }
  // A folder must give an error that carries the path, not a checksum of nothing.
  auto dirCrc = computeCRC32(dir.path(), buf);
  ASSERT_FALSE(dirCrc);
  EXPECT_EQ(dirCrc.error().text(), "failed to read file: read " + dir.path() + ": is a directory");
}

// Zero selects 65536 instead of being raised to the lower bound; the other sizes are clamped to
// 4096 through 1048576, so -5 becomes 4096 and 5000 stays.
TEST(EffectiveBufferSize, Clamped) {
  const std::pair<int64_t, size_t> cases[] = {{0, 65536},   {100, 4096},       {-5, 4096},
                                              {4096, 4096}, {5000, 5000},      {1048576, 1048576},
                                              {5000000, 1048576}};
  for (auto [in, want] : cases) EXPECT_EQ(effectiveBufferSize(in), want) << in;
}

// Below the processor count the argument itself is expected; from there on it is capped by twice
// the processors and by 16. With 4 processors, 3 gives 3, 4 gives 4 and 1000 gives 8.
TEST(CalculateOptimalWorkers, Rule) {
  const int64_t c = availableProcessors();
  EXPECT_EQ(calculateOptimalWorkers(1), 1);
  // With one processor c - 1 would ask for zero workers, which this rule does not cover.
  if (c > 1) {
    EXPECT_EQ(calculateOptimalWorkers(c - 1), c - 1);
  }
  EXPECT_EQ(calculateOptimalWorkers(c), std::min<int64_t>(c, std::min<int64_t>(2 * c, 16)));
  EXPECT_EQ(calculateOptimalWorkers(1000), std::min<int64_t>(2 * c, 16));
}

// Dereferences the result unchecked, so the path must name a readable file.
std::string crcOf(const std::string& path) {
  std::vector<std::byte> buf(4096);
  return *computeCRC32(path, buf);
}

// The seven lines split into three valid (good.bin twice, empty.bin), three invalid (bad.bin, the
// folder, "file not found.bin") and one missing (gone.bin). The last two groups make up the four
// errors.
TEST(ValidateSFV, CountsAndStates) {
  TempDir dir;
  std::string good = dir.write("rel/good.bin", "hello");
  dir.write("rel/bad.bin", "world");
  dir.write("rel/empty.bin", "");
  dir.mkdir("rel/folder");
  // A listed name that itself reads like a missing-file message must still count as invalid.
  dir.write("rel/file not found.bin", "x");
  std::string crc = crcOf(good);
  // The same file is listed with its checksum in both letter cases, and both lines must pass.
  std::string lower = crc;
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(ch));
  std::string sfv = dir.write("rel/a.sfv", "good.bin " + lower + "\n" + "good.bin " + crc + "\n" +
                                               "bad.bin " + crc + "\n" + "gone.bin 12345678\n" +
                                               "empty.bin 00000000\n" + "folder 12345678\n" +
                                               "file not found.bin 12345678\n");
  auto file = ParseSFVFile(sfv);
  ASSERT_TRUE(file);
  // By the clamping rule these become 65536, 4096 and 1048576, so the run covers the default and
  // both bounds.
  for (int64_t buffer : {0, 100, 5000000}) {
    auto r = ValidateSFV(*file, 0, buffer, false, true, false, "text");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->TotalFiles, 7);
    EXPECT_EQ(r->ValidFiles, 3);
    EXPECT_EQ(r->InvalidFiles, 3);
    EXPECT_EQ(r->MissingFiles, 1);
    EXPECT_EQ(r->Errors.size(), 4u);
    ASSERT_EQ(r->Results.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(r->Results[i].Entry.Filename, file->Entries[i].Filename);
    EXPECT_EQ(r->Results[2].Error->text(), "checksum mismatch: expected " + crc + ", got " +
                                               crcOf(dir / "rel/bad.bin"));
    EXPECT_EQ(r->Results[3].Error->text(), "file not found: gone.bin");
    EXPECT_TRUE(r->Results[3].Computed.empty());
    EXPECT_EQ(r->Results[4].Computed, "00000000");
    EXPECT_EQ(r->Results[5].Error->text(),
              "failed to read file: read " + (dir / "rel/folder") + ": is a directory");
    EXPECT_FALSE(r->Results[6].Missing);
  }
}

TEST(ValidateSFV, ResultsKeepSFVOrderWithManyWorkers) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 200; ++i) {
    std::string name = "f" + std::to_string(i);
    std::string path = dir.write(name, std::string(static_cast<size_t>(i * 37), 'a'));
    // Every third file gets a zero checksum. It is wrong for f3, f6 and so on, but right for f0,
    // which has 0 * 37 = 0 bytes; hence the i == 0 exception below.
    content += name + " " + (i % 3 == 0 ? std::string("00000000") : crcOf(path)) + "\n";
  }
  auto file = ParseSFVFile(dir.write("x.sfv", content));
  ASSERT_TRUE(file);
  // 100000 is far more workers than the 200 entries, and the results must still line up with the
  // list.
  for (int64_t workers : {0, 1, 3, 32, 100000}) {
    auto r = ValidateSFV(*file, workers, 0, false, true, false, "text");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ValidFiles + r->InvalidFiles + r->MissingFiles, 200);
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(r->Results[static_cast<size_t>(i)].Entry.Filename, "f" + std::to_string(i));
      EXPECT_EQ(r->Results[static_cast<size_t>(i)].Valid, i % 3 != 0 || i == 0);
    }
  }
}

TEST(ValidateSFV, NoEntries) {
  SFVFile empty;
  auto r = ValidateSFV(empty, 0, 0, false, true, false, "text");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "no entries to validate");
}

// There is one counter per index, so a skipped job shows as 0 and a repeated one as 2.
TEST(RunJobs, EveryIndexExactlyOnce) {
  for (size_t workers : {1u, 2u, 7u, 64u}) {
    std::vector<int> seen(500, 0);
    // The first function is a factory that returns the job; the second takes the index together
    // with that job's result.
    RunJobs<size_t>(
        seen.size(), workers, [] { return [](size_t i) { return i * 2; }; },
        [&](size_t i, size_t v) {
          EXPECT_EQ(v, i * 2);
          ++seen[i];
        });
    for (int s : seen) EXPECT_EQ(s, 1);
  }
}

}  // namespace
}  // namespace relvet::checksum
