/*
 * Finds ZIP archives, lists their entries and tests them on several workers. ParseZIPFile builds
 * the list that ValidateZIP takes; RunJobs spreads its indexes over workers, each with an
 * EntryTester that passes its open archive to testZIPEntry. The outcomes come back through one
 * callback, which counts them and drives the progress display.
 */
#include "checksum/zip_engine.hpp"

#include <memory>
#include <optional>

#include "checksum/discover.hpp"
#include "checksum/display.hpp"
#include "checksum/jobs.hpp"
#include "support/paths.hpp"
#include "support/unicode.hpp"

namespace relvet::checksum {
namespace {

// Large enough that stored data and inflate output move in few, big steps.
constexpr size_t kEntryBuffer = 256 * 1024;

// One worker's archive, buffer and read-ahead window. The archive is opened on first use and
// kept for every entry of the same archive, so its central directory is read once per worker,
// not once per entry; the outcome of each test is the same as with a fresh reader.
class EntryTester {
 public:
  // The 256 KiB are left unset rather than zeroed first.
  EntryTester() : buffer_(std::make_unique_for_overwrite<std::byte[]>(kEntryBuffer)) {}

  ZIPResult Test(const ZIPEntry& entry) {
    // A failed open is kept as well: reader_ then holds the error, and further entries of that
    // archive report it without another attempt.
    if (!reader_ || openPath_ != entry.Path) {
      reader_.emplace(zipread::Reader::Open(entry.Path));
      openPath_ = entry.Path;
    }
    return testZIPEntry(*reader_, entry.Path, entry.Name, {buffer_.get(), kEntryBuffer},
                        &readAhead_);
  }

 private:
  std::unique_ptr<std::byte[]> buffer_;
  zipread::ReadAhead readAhead_;
  std::string openPath_;
  std::optional<Result<zipread::Reader>> reader_;
};

}  // namespace

bool hasZIPExtension(const std::string& name) {
  return unicode::ToLower(paths::Ext(name)) == ".zip";
}

Result<std::vector<std::string>> FindZIPFiles(const std::string& dir) {
  return findFiles(dir, hasZIPExtension, "no ZIP files found in directory: ");
}

Result<std::vector<std::string>> FindZIPFilesRecursive(const std::string& root) {
  return findFilesRecursive(root, hasZIPExtension);
}

Result<ZIPFile> ParseZIPFile(const std::string& path) {
  auto reader = zipread::Reader::Open(path);
  if (!reader) return std::unexpected(wrap("failed to open ZIP file", reader.error()));
  ZIPFile file;
  file.Path = path;
  for (const auto& e : reader->Entries()) {
    // Folders are skipped, so an archive of nothing but folders fails below just as an empty one
    // does.
    if (!e.IsDir()) file.Entries.push_back({e.name, path});
  }
  if (file.Entries.empty()) return fail("no entries found in ZIP file");
  return file;
}

// Failures come back inside the result, with Valid left false, so one bad entry does not stop the
// rest. It takes the outcome of opening rather than a bare reader, which lets a failed open become
// the error of the entry asked for.
ZIPResult testZIPEntry(const Result<zipread::Reader>& reader, const std::string& zipPath,
                       const std::string& entryName, std::span<std::byte> buffer,
                       zipread::ReadAhead* readAhead) {
  ZIPResult result;
  result.Entry = {entryName, zipPath};
  if (!reader) {
    result.Error = wrap("failed to open ZIP file", reader.error());
    return result;
  }
  const zipread::Entry* entry = reader->Find(entryName);
  if (entry == nullptr) {
    result.Error = Error{"entry not found: " + entryName, 0};
    return result;
  }
  auto tested = reader->TestEntry(*entry, buffer, readAhead);
  if (!tested) {
    // The stage tells an entry that could not be started from one that failed while its data was
    // read.
    const bool opening = tested.error().stage == zipread::TestStage::Open;
    result.Error = wrap(opening ? "failed to open entry"
                                : "failed to read entry (CRC-32 mismatch or corrupted)",
                        tested.error().error);
    return result;
  }
  result.Valid = true;
  result.BytesRead = *tested;
  return result;
}

ZIPResult validateZIPEntry(const std::string& zipPath, const std::string& entryName) {
  auto buffer = std::make_unique_for_overwrite<std::byte[]>(kEntryBuffer);
  // The temporary reader lives until testZIPEntry returns.
  return testZIPEntry(zipread::Reader::Open(zipPath), zipPath, entryName,
                      {buffer.get(), kEntryBuffer});
}

Result<ZIPValidationResult> ValidateZIP(const ZIPFile& zipFile, int64_t workers,
                                        int64_t bufferSize, bool verbose, bool quiet,
                                        bool recursive, const std::string& outputFormat) {
  // The explicit copy selects the overload that takes ownership. Passing zipFile itself would call
  // this function again without end.
  return ValidateZIP(ZIPFile(zipFile), workers, bufferSize, verbose, quiet, recursive,
                     outputFormat);
}

Result<ZIPValidationResult> ValidateZIP(ZIPFile&& listed, int64_t workers, int64_t,
                                        bool verbose, bool quiet, bool,
                                        const std::string& outputFormat) {
  if (listed.Entries.empty()) return fail("no entries to validate");
  const auto count = static_cast<int64_t>(listed.Entries.size());
  // Zero or a negative number leaves the choice to calculateOptimalWorkers.
  const int64_t workerCount = workers > 0 ? workers : calculateOptimalWorkers(count);

  Display display = NewDisplay(NewFormatter(verbose));
  display.SetQuiet(quiet);
  display.SetOutput(displayStream(outputFormat));
  if (!quiet) display.ShowProgress(count);

  ZIPValidationResult result;
  result.ZIPFile = std::move(listed);
  const ZIPFile& zipFile = result.ZIPFile;  // read by the workers; never changed while they run
  // Sized up front so that results can be stored by index: they keep the order of the archive even
  // when a later entry finishes first.
  result.Results.resize(zipFile.Entries.size());
  result.TotalEntries = count;

  ProgressTracker tracker(count);
  int64_t taken = 0;
  RunJobs<ZIPResult>(
      zipFile.Entries.size(), static_cast<size_t>(workerCount),
      [&] {
        // Called to set up a worker. EntryTester can't be copied, as it owns its buffer through a
        // unique_ptr; the shared_ptr lets the returned lambda be copied, with the copies using the
        // same tester.
        return [&zipFile, tester = std::make_shared<EntryTester>()](size_t index) {
          return tester->Test(zipFile.Entries[index]);
        };
      },
      [&](size_t index, ZIPResult r) {
        // The counters and the display are changed without a lock, so this relies on RunJobs never
        // running the callback on two threads at once.
        ++taken;
        if (r.Valid) {
          ++result.ValidEntries;
        } else {
          ++result.InvalidEntries;
          if (r.Error) result.Errors.push_back(*r.Error);
        }
        tracker.AddBytes(r.BytesRead);
        // Must come after the lines that read r, since the move empties its strings and error
        // text.
        result.Results[index] = std::move(r);
        if (!quiet) {
          tracker.Update(taken);
          display.UpdateProgress(taken, tracker.GetByteRate());
        }
      });
  if (!quiet) display.FinishProgress();
  return result;
}

}  // namespace relvet::checksum
