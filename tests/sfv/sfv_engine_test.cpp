/*
 * Tests checksum validation on real files in temp folders: the CRC of a file, the rules for buffer
 * size and worker count, ValidateSFV on parsed and hand-built lists, and RunJobs, which spreads
 * indices over workers. A listed name is checked against its folder, looked up on disk in several
 * forms, read and compared; its result must land at the entry's own index, whichever worker was
 * done first. RunJobs is also driven directly, with a factory that makes a job function for a
 * worker and a collect callback that receives finished indices.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <climits>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

#include "engine/jobs.hpp"
#include "sfv/engine.hpp"
#include "sfv/parse.hpp"
#include "support/paths.hpp"
#include "test_util.hpp"

namespace relvet::sfv {
namespace {

engine::NoProgress noProgress;  // the engine tests watch results, not progress

using relvet::testing::TempDir;

// CRC-32 of "123456789" is the standard check value CBF43926.
TEST(ComputeCRC32, KnownValues) {
  TempDir dir;
  std::vector<std::byte> buf(4096);
  struct {
    std::string Content, Crc;
  } cases[] = {{"", "00000000"}, {"123456789", "CBF43926"}, {"a", "E8B7BE43"}};
  for (const auto& c : cases) {
    auto crc = ComputeCRC32(dir.Write("f", c.Content), buf);
    ASSERT_TRUE(crc);
    EXPECT_EQ(*crc, c.Crc);
  }
  auto dirCrc = ComputeCRC32(dir.Path(), buf);
  // A directory can be opened for reading on Linux; it is the read that fails, hence the wording.
  ASSERT_FALSE(dirCrc);
  EXPECT_EQ(dirCrc.error().Text(), "failed to read file: read " + dir.Path() + ": is a directory");
}

TEST(EffectiveBufferSize, Clamped) {
  // 0 asks for the default of 65536. Other values are clamped to 4096 through 1048576, so 100 and
  // -5 become 4096, 5000 stays, and 5000000 becomes 1048576.
  const std::pair<int64_t, size_t> cases[] = {{0, 65536},   {100, 4096},       {-5, 4096},
                                              {4096, 4096}, {5000, 5000},      {1048576, 1048576},
                                              {5000000, 1048576}};
  for (auto [in, want] : cases) EXPECT_EQ(EffectiveBufferSize(in), want) << in;
}

TEST(CalculateOptimalWorkers, Rule) {
  // With c processors, fewer files than c get one worker apiece, and many files get 2c workers, at
  // most 16. On 4 processors 3 files give 3 workers and 1000 give 8; on 12 processors 1000 give
  // 16.
  const int64_t c = engine::AvailableProcessors();
  EXPECT_EQ(engine::CalculateOptimalWorkers(1), 1);
  if (c > 1) {
    EXPECT_EQ(engine::CalculateOptimalWorkers(c - 1), c - 1);
  }
  EXPECT_EQ(engine::CalculateOptimalWorkers(c), std::min<int64_t>(c, std::min<int64_t>(2 * c, 16)));
  EXPECT_EQ(engine::CalculateOptimalWorkers(1000), std::min<int64_t>(2 * c, 16));
}

// Dereferences without a check, so the path must name a readable file.
std::string CrcOf(const std::string& path) {
  std::vector<std::byte> buf(4096);
  return *ComputeCRC32(path, buf);
}

// good.bin, listed with its checksum in both letter cases, and empty.bin are valid; bad.bin, the
// folder and the file named like an error message are invalid; gone.bin is missing. That is 3 + 3
// + 1 of 7 entries, with 4 errors.
TEST(ValidateSFV, CountsAndStates) {
  TempDir dir;
  std::string good = dir.Write("rel/good.bin", "hello");
  dir.Write("rel/bad.bin", "world");
  dir.Write("rel/empty.bin", "");
  dir.Mkdir("rel/folder");
  // A listed name that itself reads like a missing-file message must still count as invalid.
  dir.Write("rel/file not found.bin", "x");
  std::string crc = CrcOf(good);
  std::string lower = crc;
  for (auto& ch : lower) ch = static_cast<char>(std::tolower(ch));
  std::string sfv = dir.Write("rel/a.sfv", "good.bin " + lower + "\n" + "good.bin " + crc + "\n" +
                                               "bad.bin " + crc + "\n" + "gone.bin 12345678\n" +
                                               "empty.bin 00000000\n" + "folder 12345678\n" +
                                               "file not found.bin 12345678\n");
  auto file = ParseSFVFile(sfv);
  ASSERT_TRUE(file);
  // These reach the default, the lower limit and the upper limit of the buffer size; the outcome
  // must not change.
  for (int64_t buffer : {0, 100, 5000000}) {
    auto r = ValidateSFV(*file, {0, buffer}, noProgress);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->TotalFiles, 7);
    EXPECT_EQ(r->ValidFiles, 3);
    EXPECT_EQ(r->InvalidFiles, 3);
    EXPECT_EQ(r->MissingFiles, 1);
    EXPECT_EQ(r->Errors.size(), 4u);
    ASSERT_EQ(r->Results.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(r->Results[i].Entry.Filename, file->Entries[i].Filename);
    EXPECT_EQ(r->Results[2].Error->Text(), "checksum mismatch: expected " + crc + ", got " +
                                               CrcOf(dir / "rel/bad.bin"));
    EXPECT_EQ(r->Results[3].Error->Text(), "file not found: gone.bin");
    // A missing file has no computed checksum, while the empty file has 00000000, so nothing read
    // and nothing to read are told apart.
    EXPECT_TRUE(r->Results[3].Computed.empty());
    EXPECT_EQ(r->Results[4].Computed, "00000000");
    EXPECT_EQ(r->Results[5].Error->Text(),
              "failed to read file: read " + (dir / "rel/folder") + ": is a directory");
    EXPECT_FALSE(r->Results[6].Missing);
  }
}

TEST(ValidateSFV, ResultsKeepSFVOrderWithManyWorkers) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 200; ++i) {
    std::string name = "f" + std::to_string(i);
    std::string path = dir.Write(name, std::string(static_cast<size_t>(i * 37), 'a'));
    // Every third file is listed with a zero checksum and so fails, except f0: it is empty, and
    // the CRC of no data is 00000000. Sizes grow in steps of 37 bytes up to 7363, so the files
    // take different amounts of work.
    content += name + " " + (i % 3 == 0 ? std::string("00000000") : CrcOf(path)) + "\n";
  }
  auto file = ParseSFVFile(dir.Write("x.sfv", content));
  ASSERT_TRUE(file);
  for (int64_t workers : {0, 1, 3, 32, 100000}) {
    auto r = ValidateSFV(*file, {workers, 0}, noProgress);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ValidFiles + r->InvalidFiles + r->MissingFiles, 200);
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(r->Results[static_cast<size_t>(i)].Entry.Filename, "f" + std::to_string(i));
      EXPECT_EQ(r->Results[static_cast<size_t>(i)].Valid, i % 3 != 0 || i == 0);
    }
  }
}

// Names that cannot be checked are refused before anything is opened; names that stay in
// the folder are checked as usual. A name with '\' that is not there as written is looked up
// as a Windows path, which must stay in the folder too.
TEST(ValidateSFV, RefusedNames) {
  TempDir dir;
  // Its true checksum is listed below, so a valid result would prove that a file outside the
  // folder was read.
  const std::string outside = dir.Write("outside.bin", "secret");
  dir.Write("rel/in.bin", "in");
  dir.Write("rel/CD1/x.r00", "cd");
  dir.Write("rel/a.rar", "a");
  // On Linux a backslash is an ordinary character in a file name. This file and odd/name.rar
  // differ in contents, so the checksum tells which one was opened.
  const std::string literal = dir.Write("rel/odd\\name.rar", "literal");
  dir.Write("rel/odd/name.rar", "slashed");
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open here would
  // hang the test.
  mkfifo((dir / "rel/fifo.rar").c_str(), 0644);
  std::filesystem::create_symlink("/dev/zero", dir / "rel/zero.rar");
  std::filesystem::create_symlink("/dev/null", dir / "rel/null.rar");
  // Files that report no size but yield data, some of it without end.
  std::filesystem::create_symlink("/proc/self/status", dir / "rel/status.rar");
  std::filesystem::create_symlink("/proc/self/pagemap", dir / "rel/pagemap.rar");
  const std::string crcOut = CrcOf(outside);
  struct Case {
    std::string Name, Checksum;
    std::string Error;  // empty: valid
    bool Missing = false;
  };
  // CD1/../../rel/in.bin ends up back inside the folder but leaves it on the way, and is refused;
  // CD1/../in.bin stays inside. The name with a NUL is given a length of 16 to keep what follows
  // the NUL, and its checksum is that of a.rar, so cutting the name at the NUL would pass as
  // valid.
  std::vector<Case> cases = {
      {"../outside.bin", crcOut, "path leaves the release folder"},
      {outside, crcOut, "path leaves the release folder"},  // absolute
      {"/etc/passwd", "00000000", "path leaves the release folder"},
      {"a/../../outside.bin", crcOut, "path leaves the release folder"},
      {"..", "00000000", "path leaves the release folder"},
      {"CD1/../../rel/in.bin", CrcOf(dir / "rel/in.bin"), "path leaves the release folder"},
      {std::string("a.rar\0-other.mkv", 16), CrcOf(dir / "rel/a.rar"), "invalid file name"},
      {"fifo.rar", "00000000", "not a regular file"},
      {"zero.rar", "00000000", "not a regular file"},
      {"null.rar", "00000000", "not a regular file"},
      {"CD1/x.r00", CrcOf(dir / "rel/CD1/x.r00"), ""},
      {"CD1/../in.bin", CrcOf(dir / "rel/in.bin"), ""},
      {"./in.bin", CrcOf(dir / "rel/in.bin"), ""},
      {"CD1\\x.r00", CrcOf(dir / "rel/CD1/x.r00"), ""},
      {"CD1\\..\\in.bin", CrcOf(dir / "rel/in.bin"), ""},
      {"odd\\name.rar", CrcOf(literal), ""},  // the name as written wins
      {"CD2\\gone.r00", "00000000", "file not found: CD2\\gone.r00", true},
      {"..\\outside.bin", crcOut, "path leaves the release folder"},
      {"CD1\\..\\..\\outside.bin", crcOut, "path leaves the release folder"},
      {"\\etc\\passwd", "00000000", "path leaves the release folder"},
  };
  if (std::filesystem::exists("/proc/self/status")) {
    cases.push_back({"status.rar", "00000000", "not a regular file"});
    cases.push_back({"pagemap.rar", "00000000", "not a regular file"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The list is built by hand so that a name, NUL included, reaches ValidateSFV exactly as
    // written, without going through the parser.
    SFVFile file{dir / "rel/a.sfv", {}, dir / "rel", {}, {}, 0};
    SFVEntry entry{c.Name, c.Checksum, paths::Join(file.Dir, c.Name)};
    file.Entries.push_back(entry);
    auto r = ValidateSFV(file, {}, noProgress);
    ASSERT_TRUE(r);
    const SFVResult& got = r->Results[0];
    EXPECT_EQ(got.Valid, c.Error.empty());
    EXPECT_EQ(got.Error ? got.Error->Text() : "", c.Error);
    EXPECT_EQ(got.Missing, c.Missing);
    if (!c.Error.empty()) {
      EXPECT_EQ(got.Computed, "");  // nothing of the file was read
    }
  }
}

// A line that is not an entry fails in its place, without a look at the disk.
TEST(ValidateSFV, LinesThatAreNotEntries) {
  TempDir dir;
  const std::string good = dir.Write("a.rar", "one");
  dir.Write("b.rar", "two");
  auto file = ParseSFVFile(dir.Write(
      "x.sfv", "a.rar " + CrcOf(good) + "\n; c\nb.rar " + CrcOf(dir / "b.rar") + "0\nb.rar\n"));
  ASSERT_TRUE(file);
  auto r = ValidateSFV(*file, {}, noProgress);
  ASSERT_TRUE(r);
  EXPECT_EQ((std::vector<int64_t>{r->TotalFiles, r->ValidFiles, r->InvalidFiles, r->MissingFiles}),
            (std::vector<int64_t>{3, 1, 2, 0}));
  std::vector<std::string> errors;
  for (const auto* e : r->Errors) errors.push_back(e->Text());
  EXPECT_EQ(errors,
            (std::vector<std::string>{"line 3: not an SFV entry", "line 4: not an SFV entry"}));
  // For such a line the whole text serves as the file name, and the path is that of the SFV file.
  EXPECT_EQ(r->Results[1].Entry.Filename, "b.rar " + CrcOf(dir / "b.rar") + "0");
  EXPECT_EQ(r->Results[2].Entry.Path, dir / "x.sfv");
  EXPECT_EQ(r->Results[1].BytesRead, 0u);
  EXPECT_FALSE(r->Results[2].Missing);
}

// A name not found is looked up as its line writes it (blank runs kept), then ignoring case
// when only one name of its folder matches; the report keeps the SFV file's name.
TEST(ValidateSFV, OtherFormsOfTheName) {
  TempDir dir;
  auto crcOf = [&](const std::string& rel, const std::string& data) {
    return CrcOf(dir.Write("rel/" + rel, data));
  };
  const std::string twoBlanks = crcOf("My  Movie.mkv", "m");
  // The bytes c2 a0 are a no-break space in UTF-8; a run of them counts as blanks and is shortened
  // to one space in the reported name.
  const std::string nbsp = crcOf("My\xc2\xa0\xc2\xa0Song.mp3", "s");
  const std::string tab = crcOf("a\tb.rar", "t");
  const std::string upper = crcOf("Case.RAR", "c");
  const std::string inner = crcOf("sub/Inner.r00", "i");
  const std::string track = crcOf("CD1/track.r00", "t1");
  // The list has the small letter instead, so ignoring case must reach beyond ASCII. The literal
  // is split because b is a hex digit and would be read as part of \x9c.
  const std::string umlaut = crcOf(
      "\xc3\x9c"
      "ber.rar",
      "u");  // U+00DC
  // Both files exist, so the listed Dup.rar matches two names and must be reported as not found
  // instead of picking one. This needs a file system that tells letter case apart.
  crcOf("dup.rar", "d1");
  crcOf("DUP.rar", "d2");
  const std::string blanksCase = crcOf("Two  Blanks.rar", "tb");
  // Line is what the SFV file says, Filename what the report shows, with runs of blanks shortened
  // to one. Case is ignored in the last part of the path but not in the folder: sub/INNER.R00 is
  // found, SUB/Inner.r00 is not.
  struct Case {
    std::string Line, Filename;
    std::string Error;  // empty: valid
  } cases[] = {
      {"My  Movie.mkv " + twoBlanks, "My Movie.mkv", ""},
      {"My\xc2\xa0\xc2\xa0Song.mp3 " + nbsp, "My Song.mp3", ""},
      {"a\tb.rar " + tab, "a b.rar", ""},
      {"case.rar " + upper, "case.rar", ""},
      {"sub/INNER.R00 " + inner, "sub/INNER.R00", ""},
      {"SUB/Inner.r00 " + inner, "SUB/Inner.r00", "file not found: SUB/Inner.r00"},
      {"CD1\\TRACK.R00 " + track, "CD1\\TRACK.R00", ""},
      {"\xc3\xbc"
       "BER.rar " +
           umlaut,
       "\xc3\xbc"
       "BER.rar",
       ""},
      {"Dup.rar 00000000", "Dup.rar", "file not found: Dup.rar"},  // two names match
      {"two  blanks.rar " + blanksCase, "two blanks.rar", ""},
      {"gone  here.rar 00000000", "gone here.rar", "file not found: gone here.rar"},
  };
  std::string content;
  for (const auto& c : cases) content += c.Line + "\n";
  auto file = ParseSFVFile(dir.Write("rel/x.sfv", content));
  ASSERT_TRUE(file);
  for (int64_t workers : {1, 4}) {
    auto r = ValidateSFV(*file, {workers, 0}, noProgress);
    ASSERT_TRUE(r);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(cases[i].Line);
      const SFVResult& got = r->Results[i];
      EXPECT_EQ(got.Entry.Filename, cases[i].Filename);
      // The path is built from the reported name even when another spelling was found on disk.
      EXPECT_EQ(got.Entry.Path, dir / ("rel/" + cases[i].Filename));
      EXPECT_EQ(got.Error ? got.Error->Text() : "", cases[i].Error);
    }
  }
}

// A slow failure listed first finishes last; the error list still follows the entries.
TEST(ValidateSFV, ErrorsInEntryOrder) {
  TempDir dir;
  std::string content = "big.bin 00000000\n";
  // 32 MiB against one byte in the others. The small files share contents and so one error text,
  // which leaves the place of big.bin in the list as the thing that shows the order.
  dir.Write("big.bin", std::string(size_t{32} << 20, 'b'));
  for (int i = 0; i < 40; ++i) {
    dir.Write("f" + std::to_string(i), "x");
    content += "f" + std::to_string(i) + " 00000000\n";
  }
  auto file = ParseSFVFile(dir.Write("x.sfv", content));
  ASSERT_TRUE(file);
  for (int64_t workers : {1, 4, 16}) {
    auto r = ValidateSFV(*file, {workers, 0}, noProgress);
    ASSERT_TRUE(r);
    std::vector<std::string> want, got;
    for (const auto& res : r->Results) want.push_back(res.Error->Text());
    for (const auto* e : r->Errors) got.push_back(e->Text());
    EXPECT_EQ(got, want) << workers << " workers";
  }
}

TEST(WorkerCountFor, ExplicitCappedAutomaticByRule) {
  // {asked, items, workers that run}: never more than there are items to check.
  const std::array<int64_t, 3> explicitCases[] = {
      {1, 10, 1},         {7, 10, 7},          {256, 1000, 256}, {257, 1000, 256},
      {100000, 1000, 256}, {INT64_MAX, 1000, 256}, {256, 2, 2},      {3, 1, 1},
      {10, 10, 10}};
  // An explicit count is cut to 256 and to the number of items: 257 for 1000 gives 256, and 256
  // for 2 gives 2.
  for (auto [asked, items, want] : explicitCases) {
    EXPECT_EQ(engine::WorkerCountFor(asked, items), want) << asked << " for " << items;
  }
  // Zero and negative counts mean automatic, down to the smallest value.
  for (int64_t asked : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
    EXPECT_EQ(engine::WorkerCountFor(asked, 1000), engine::CalculateOptimalWorkers(1000)) << asked;
  }
}

TEST(ValidateSFV, NoEntries) {
  SFVFile empty;
  auto r = ValidateSFV(empty, {}, noProgress);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "no entries to validate");
}

// RunJobs with nothing to poll and no schedule of its own.
Status RunAll(size_t jobCount, size_t workers, const std::function<engine::Job()>& makeWorker,
              const std::function<void(size_t)>& collect) {
  return engine::RunJobs(jobCount, workers, {}, makeWorker, collect, [] {});
}

TEST(RunJobs, EveryIndexExactlyOnce) {
  for (size_t workers : {1u, 2u, 7u, 64u}) {
    std::vector<size_t> kept(500, 0);
    std::vector<int> seen(500, 0);
    // The job stores a value and collect reads it, so collect must run after the job for the same
    // index and see its write.
    RunAll(
        seen.size(), workers, [&]() -> engine::Job { return [&](size_t i) { kept[i] = i * 2; }; },
        [&](size_t i) {
          EXPECT_EQ(kept[i], i * 2);
          ++seen[i];
        });
    for (int s : seen) EXPECT_EQ(s, 1);
  }
}

// However many are asked for, no more threads than jobs and never more than the cap.
TEST(RunJobs, WorkerThreadsCapped) {
  const std::pair<size_t, size_t> cases[] = {{100000, 1000}, {100000, 10}, {300, 1000}};
  for (auto [asked, jobs] : cases) {
    // A plain counter, so the test counts on factory calls not overlapping. It ends at 256, 10 and
    // 256 for the three cases.
    size_t made = 0;
    auto st = RunAll(
        jobs, asked, [&]() -> engine::Job { ++made; return [](size_t) {}; }, [](size_t) {});
    ASSERT_TRUE(st);
    EXPECT_EQ(made, std::min<size_t>({asked, jobs, 256})) << asked << " for " << jobs;
  }
}

// A small run that nobody counts, beside other checks, runs on the calling thread; any other
// run hands its jobs to the pool.
TEST(RunJobs, SmallUncountedRunBesideOthersRunsInline) {
  engine::ReadCounters counters;
  // Running inline takes three things at once: at most kInlineJobs jobs, no counters, and other
  // checks running beside. The last three cases break one condition each.
  struct Case {
    const char* Label;
    size_t Jobs;
    engine::Schedule Given;
    bool Inline;
  } cases[] = {
      {"small, beside others", engine::kInlineJobs, {nullptr, true}, true},
      {"alone", engine::kInlineJobs, {nullptr, false}, false},
      {"counted", engine::kInlineJobs, {&counters, true}, false},
      {"large", engine::kInlineJobs + 1, {nullptr, true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::thread::id caller = std::this_thread::get_id();
    size_t onCaller = 0, collected = 0;
    auto st = engine::RunJobs(
        c.Jobs, 4, c.Given,
        [&]() -> engine::Job {
          return [&](size_t) { onCaller += std::this_thread::get_id() == caller ? 1 : 0; };
        },
        [&](size_t) { ++collected; }, [] {});
    ASSERT_TRUE(st);
    EXPECT_EQ(collected, c.Jobs);
    // When the pool is used, the calling thread must do none of the jobs itself.
    EXPECT_EQ(onCaller, c.Inline ? c.Jobs : 0);
  }
}

// A failure on any thread ends the run with an error once every thread is joined, instead
// of ending the program.
TEST(RunJobs, FailuresBecomeErrors) {
  struct Case {
    const char* Where;
    std::function<void(size_t)> InWork, InCollect;
    bool InMake;
    // For a failed thread start the expected text is taken from std::system_error itself, as its
    // wording depends on the standard library.
    std::string Error;
  } cases[] = {
      {"work", [](size_t i) { if (i == 300) throw std::bad_alloc(); }, nullptr, false,
       "out of memory"},
      {"collect", nullptr, [](size_t i) { if (i == 10) throw std::bad_alloc(); }, false,
       "out of memory"},
      {"thread start", nullptr, nullptr, true,
       std::string("failed to start a thread: ") +
           std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                             "thread")
               .what()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    size_t made = 0;
    auto st = RunAll(
        1000, 8,
        [&]() -> engine::Job {
          // Fails on the third call, when two workers have already been made; they must be wound
          // up before the error is returned.
          if (c.InMake && ++made == 3) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
          }
          return [&](size_t i) {
            if (c.InWork) c.InWork(i);
          };
        },
        [&](size_t i) {
          if (c.InCollect) c.InCollect(i);
        });
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().Text(), c.Error);
  }
}

}  // namespace
}  // namespace relvet::sfv
