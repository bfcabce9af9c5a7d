#pragma once
// Finding, listing and testing ZIP archives.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/observer.hpp"
#include "engine/schedule.hpp"
#include "zipcheck/types.hpp"
#include "zipread/reader.hpp"

namespace relvet::zipcheck {

// Archives directly inside one folder, in name order.
Result<std::vector<std::string>> FindZIPFiles(const std::string& dir);
// ".zip" after Unicode simple lower-casing of the extension.
bool HasZIPExtension(const std::string& name);

// Lists the file entries of one archive; on success there is at least one.
Result<ZIPFile> ParseZIPFile(const std::string& path);

// A listing together with the archive opened for it, which the test shares with its workers
// instead of reading the central directory once more.
struct ListedZIP {
  ZIPFile File;
  std::optional<zipread::Reader> Reader;
};
Result<ListedZIP> ListZIPFile(const std::string& path);
// The record of an archive that could not be listed: one failed entry, and why.
ZIPValidationResult UnlistedZIP(const std::string& path, Error why);

// Tests one entry on its own: opens the archive, finds the entry by name and reads it whole.
ZIPResult ValidateZIPEntry(const std::string& zipPath, const std::string& entryName);

// The same test through an archive already opened (or the error of opening it), so a worker
// can open its archive once and test many entries with it; readAhead, when given, is the
// worker's window over that archive. The entry is taken by its position when it has one.
// counters, when given, count the entry by its uncompressed size, read when the test ends.
ZIPResult TestZIPEntry(const Result<zipread::Reader>& reader, const ZIPEntry& entry,
                       std::span<std::byte> buffer, zipread::ReadAhead* readAhead = nullptr,
                       engine::ReadCounters* counters = nullptr);

// Tests every entry of one archive with a pool of worker threads, telling observer how the
// run goes. The read buffer size does not change the check.
Result<ZIPValidationResult> ValidateZIP(const ZIPFile& zipFile,
                                        const engine::EngineOptions& options,
                                        engine::ProgressObserver& observer);
// The same, moving the listing (and its opened archive) into the run instead of copying it.
Result<ZIPValidationResult> ValidateZIP(ZIPFile&& zipFile, const engine::EngineOptions& options,
                                        engine::ProgressObserver& observer);
// schedule says whether reads are counted and whether other checks run beside.
Result<ZIPValidationResult> ValidateListedZIP(ListedZIP&& listed,
                                              const engine::EngineOptions& options,
                                              engine::ProgressObserver& observer,
                                              const engine::Schedule& schedule = {});

}  // namespace relvet::zipcheck
