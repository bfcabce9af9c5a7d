#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/observer.hpp"
#include "engine/schedule.hpp"
#include "sfv/types.hpp"

namespace relvet::sfv {

// Checks every entry of one SFV file with a pool of worker threads, telling observer how the
// run goes.
Result<ValidationResult> ValidateSFV(const SFVFile& sfvFile, const engine::EngineOptions& options,
                                     engine::ProgressObserver& observer);
// The same for a file the caller no longer needs: the result takes it over instead of a copy;
// schedule says whether reads are counted and whether other checks run beside.
Result<ValidationResult> ValidateSFV(SFVFile&& sfvFile, const engine::EngineOptions& options,
                                     engine::ProgressObserver& observer,
                                     const engine::Schedule& schedule = {});

// The read-buffer size actually used for a --buffer-size value.
size_t EffectiveBufferSize(int64_t bufferSize);

// Why an entry's name cannot be checked at all (its file is then never opened), or null.
inline constexpr const char* kInvalidFileName = "invalid file name";
inline constexpr const char* kLeavesFolder = "path leaves the release folder";
const char* RefuseEntryName(const SFVEntry& entry);

// The names of the folder last listed by one worker, for the look-ups that ignore case: a
// list with many missing files would otherwise have the same folder read once for each.
class FolderNames;

// Checks one entry of an SFV file in folder dir (not a line that is not an entry). A name
// that is not found is looked up in other forms, each of which must stay in the folder:
// with '/' in place of each '\' when it has one, then as written (blank runs kept, when
// they were reduced), then ignoring case when exactly one name in its folder matches that
// way. counters, when given, are told of the file's size when it opens and of each read.
SFVResult ValidateFile(const SFVEntry& entry, const std::string& dir, std::span<std::byte> buffer,
                       engine::ReadCounters* counters = nullptr, std::string_view written = {},
                       FolderNames* names = nullptr);

// CRC-32 (IEEE) of a whole file as 8 upper-case hex digits; bytesRead gets the size read.
Result<std::string> ComputeCRC32(const std::string& path, std::span<std::byte> buffer,
                                 uint64_t* bytesRead = nullptr,
                                 engine::ReadCounters* counters = nullptr);

}  // namespace relvet::sfv
