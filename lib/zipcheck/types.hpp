#pragma once
// Records of the ZIP check: listed archives, per-entry outcomes and per-archive results.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/error.hpp"

namespace relvet::zipcheck {

// One file entry of an archive.
struct ZIPEntry {
  std::string Name;  // exactly as recorded in the central directory
  std::string Path;  // the archive holding it
  // Position in the archive's central directory. Entries are tested by position, so that of
  // two entries with the same name the second is tested too, not the first one twice.
  std::size_t Index = kUnknownIndex;

  static constexpr std::size_t kUnknownIndex = static_cast<std::size_t>(-1);
};

struct ZIPFile {
  std::string Path;               // as passed to the lister
  std::vector<ZIPEntry> Entries;  // central-directory order, folders left out; never empty
};

struct ZIPResult {
  ZIPEntry Entry;
  bool Valid = false;
  std::optional<relvet::Error> Error;  // set whenever Valid is false
  // Uncompressed bytes checked (feeds the progress rate).
  uint64_t BytesRead = 0;
};

struct ZIPValidationResult {
  zipcheck::ZIPFile ZIPFile;
  std::vector<ZIPResult> Results;  // archive order
  int64_t TotalEntries = 0;
  int64_t ValidEntries = 0;
  int64_t InvalidEntries = 0;
  std::vector<relvet::Error> Errors;  // of the failed entries, in entry order
};

}  // namespace relvet::zipcheck
