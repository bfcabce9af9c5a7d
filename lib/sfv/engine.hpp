#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "engine/observer.hpp"
#include "sfv/types.hpp"

namespace relvet::checksum {

// Checks every entry of one SFV file with a pool of worker threads, telling observer how the
// run goes.
Result<ValidationResult> ValidateSFV(const SFVFile& sfvFile, const EngineOptions& options,
                                     ProgressObserver& observer);
// The same for a file the caller no longer needs: the result takes it over instead of a copy.
Result<ValidationResult> ValidateSFV(SFVFile&& sfvFile, const EngineOptions& options,
                                     ProgressObserver& observer);

// The read-buffer size actually used for a --buffer-size value.
size_t EffectiveBufferSize(int64_t bufferSize);

// Why an entry's name cannot be checked at all (its file is then never opened), or null.
inline constexpr const char* kInvalidFileName = "invalid file name";
inline constexpr const char* kLeavesFolder = "path leaves the release folder";
const char* RefuseEntryName(const SFVEntry& entry);

// Checks one entry of an SFV file in folder dir. A name with '\' that is not found as
// written is looked up once more with '/' in place of each '\'. counters, when given, are
// told of the file's size when it opens and of each read.
SFVResult ValidateFile(const SFVEntry& entry, const std::string& dir,
                       std::span<std::byte> buffer, ReadCounters* counters = nullptr);

// CRC-32 (IEEE) of a whole file as 8 upper-case hex digits; bytesRead gets the size read.
Result<std::string> ComputeCRC32(const std::string& path, std::span<std::byte> buffer,
                                 uint64_t* bytesRead = nullptr, ReadCounters* counters = nullptr);

}  // namespace relvet::checksum
