#include "zipcheck/engine.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/jobs.hpp"
#include "folders/discover.hpp"
#include "support/paths.hpp"
#include "text/case.hpp"

namespace relvet::zipcheck {
namespace {

// Large enough that stored data and inflate output move in few, big steps.
constexpr size_t kEntryBuffer = 256 * 1024;

// The archives of one run, each opened once (or taken over from the listing) and shared
// read-only by every worker: a Reader is not changed after Open, and each entry test opens its
// own stream. Before, each worker read its own copy of the central directory, which for an
// archive of a million entries cost gigabytes at high worker counts.
class SharedReaders {
 public:
  explicit SharedReaders(std::optional<zipread::Reader> listed) {
    if (listed) {
      std::string path = listed->Path();
      readers_.emplace(std::move(path),
                       std::make_unique<Result<zipread::Reader>>(std::move(*listed)));
    }
  }

  // The first caller for a path opens it; the others wait for that one opening.
  const Result<zipread::Reader>& Get(const std::string& path) {
    std::lock_guard lock(mu_);
    auto& slot = readers_[path];
    if (!slot) slot = std::make_unique<Result<zipread::Reader>>(zipread::Reader::Open(path));
    return *slot;
  }

 private:
  std::mutex mu_;
  std::map<std::string, std::unique_ptr<Result<zipread::Reader>>> readers_;
};

// One worker's buffer and read-ahead window, with the shared archive it used last.
class EntryTester {
 public:
  EntryTester(SharedReaders& readers, engine::ReadCounters* counters)
      : readers_(readers),
        counters_(counters),
        buffer_(std::make_unique_for_overwrite<std::byte[]>(kEntryBuffer)) {}

  ZIPResult Test(const ZIPEntry& entry) {
    if (reader_ == nullptr || openPath_ != entry.Path) {
      reader_ = &readers_.Get(entry.Path);
      openPath_ = entry.Path;
    }
    return TestZIPEntry(*reader_, entry, {buffer_.get(), kEntryBuffer}, &readAhead_, counters_);
  }

 private:
  SharedReaders& readers_;
  engine::ReadCounters* counters_;
  std::unique_ptr<std::byte[]> buffer_;
  zipread::ReadAhead readAhead_;
  std::string openPath_;
  const Result<zipread::Reader>* reader_ = nullptr;
};

}  // namespace

bool HasZIPExtension(const std::string& name) { return text::ToLower(paths::Ext(name)) == ".zip"; }

Result<std::vector<std::string>> FindZIPFiles(const std::string& dir) {
  return folders::FindFiles(dir, HasZIPExtension, "no ZIP files found in directory: ");
}

ZIPValidationResult UnlistedZIP(const std::string& path, Error why) {
  ZIPValidationResult unlisted;
  unlisted.ZIPFile.Path = path;
  unlisted.InvalidEntries = 1;
  unlisted.Errors.push_back(std::move(why));
  return unlisted;
}

Result<ListedZIP> ListZIPFile(const std::string& path) {
  auto reader = zipread::Reader::Open(path);
  if (!reader) return std::unexpected(Wrap("failed to open ZIP file", reader.error()));
  ListedZIP listed;
  listed.File.Path = path;
  const auto& entries = reader->Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].IsDir()) listed.File.Entries.push_back({entries[i].Name, path, i});
  }
  if (listed.File.Entries.empty()) return Fail("no entries found in ZIP file");
  listed.Reader.emplace(std::move(*reader));
  return listed;
}

Result<ZIPFile> ParseZIPFile(const std::string& path) {
  auto listed = ListZIPFile(path);
  if (!listed) return std::unexpected(listed.error());
  return std::move(listed->File);
}

ZIPResult TestZIPEntry(const Result<zipread::Reader>& reader, const ZIPEntry& wanted,
                       std::span<std::byte> buffer, zipread::ReadAhead* readAhead,
                       engine::ReadCounters* counters) {
  if (counters != nullptr) counters->Begin();
  ZIPResult result;
  result.Entry = wanted;
  if (!reader) {
    result.Error = Wrap("failed to open ZIP file", reader.error());
    return result;
  }
  // By position when the listing gave one (and it still names this entry), else by name.
  const auto& entries = reader->Entries();
  const zipread::Entry* entry =
      wanted.Index < entries.size() && entries[wanted.Index].Name == wanted.Name
          ? &entries[wanted.Index]
          : reader->Find(wanted.Name);
  if (entry == nullptr) {
    result.Error = Error{"entry not found: " + wanted.Name, 0};
    return result;
  }
  if (counters != nullptr) counters->Opened(entry->UncompressedSize);
  // Watched, the bytes count as they are read, so one large entry moves the progress.
  auto tested =
      reader->TestEntry(*entry, buffer, readAhead, counters != nullptr ? &counters->Read : nullptr);
  if (!tested) {
    const bool opening = tested.error().Stage == zipread::TestStage::Open;
    result.Error = Wrap(
        opening ? "failed to open entry" : "failed to read entry (CRC-32 mismatch or corrupted)",
        tested.error().Error);
    return result;
  }
  result.Valid = true;
  result.BytesRead = *tested;
  return result;
}

ZIPResult ValidateZIPEntry(const std::string& zipPath, const std::string& entryName) {
  auto buffer = std::make_unique_for_overwrite<std::byte[]>(kEntryBuffer);
  return TestZIPEntry(zipread::Reader::Open(zipPath), ZIPEntry{entryName, zipPath},
                      {buffer.get(), kEntryBuffer});
}

Result<ZIPValidationResult> ValidateZIP(const ZIPFile& zipFile,
                                        const engine::EngineOptions& options,
                                        engine::ProgressObserver& observer) {
  return ValidateZIP(ZIPFile(zipFile), options, observer);
}

Result<ZIPValidationResult> ValidateZIP(ZIPFile&& zipFile, const engine::EngineOptions& options,
                                        engine::ProgressObserver& observer) {
  return ValidateListedZIP({std::move(zipFile), std::nullopt}, options, observer);
}

Result<ZIPValidationResult> ValidateListedZIP(ListedZIP&& listed,
                                              const engine::EngineOptions& options,
                                              engine::ProgressObserver& observer,
                                              const engine::Schedule& schedule) {
  if (listed.File.Entries.empty()) return Fail("no entries to validate");
  const auto count = static_cast<int64_t>(listed.File.Entries.size());
  const int64_t workerCount = engine::WorkerCountFor(options.Workers, count);

  ZIPValidationResult result;
  result.ZIPFile = std::move(listed.File);
  const ZIPFile& zipFile = result.ZIPFile;  // read by the workers; never changed while they run
  SharedReaders readers(std::move(listed.Reader));
  result.Results.resize(zipFile.Entries.size());
  result.TotalEntries = count;
  const Status ran = engine::RunChecks(
      result.Results, workerCount, observer, schedule,
      [&, counters = schedule.Counters] {
        return [&zipFile, tester = std::make_shared<EntryTester>(readers, counters)](size_t index) {
          return tester->Test(zipFile.Entries[index]);
        };
      },
      [&](const ZIPResult& r) { ++(r.Valid ? result.ValidEntries : result.InvalidEntries); });
  if (!ran) return std::unexpected(ran.error());
  // In entry order, not completion order, so an archive always gives the same report.
  for (const auto& r : result.Results) {
    if (!r.Valid && r.Error) result.Errors.push_back(*r.Error);
  }
  return result;
}

}  // namespace relvet::zipcheck
