#pragma once
// Records shared by the SFV engine, its batch and its reports.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/error.hpp"

namespace relvet::checksum {

// One usable line of an SFV file.
struct SFVEntry {
  std::string Filename;  // as written, white-space runs reduced to one blank
  std::string Checksum;  // expected CRC-32 as written, upper-cased
  std::string Path;      // the SFV file's folder joined with Filename

  void JoinPath(const std::string& dir);
};

struct SFVFile {
  std::string Path;  // as passed to the reader
  std::vector<SFVEntry> Entries;
  std::string Dir;  // folder part of Path
};

struct SFVResult {
  SFVEntry Entry;
  bool Valid = false;
  std::optional<relvet::Error> Error;
  std::string Computed;  // 8 upper-case hex digits, empty when nothing was computed
  // The listed path did not exist when it was looked up.
  bool Missing = false;
  // Bytes read while computing the checksum (feeds the progress rate).
  uint64_t BytesRead = 0;
};

struct ValidationResult {
  checksum::SFVFile SFVFile;
  std::vector<SFVResult> Results;
  int64_t TotalFiles = 0;
  int64_t ValidFiles = 0;
  int64_t InvalidFiles = 0;
  int64_t MissingFiles = 0;
  std::vector<relvet::Error> Errors;  // in entry order
};

}  // namespace relvet::checksum
