#pragma once
// Records shared by the SFV engine, its batch and its reports.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.hpp"

namespace relvet::sfv {

// One line of an SFV file that is neither blank nor a comment: an entry, or a line that is
// not one (kept so that it fails the check in its place instead of vanishing).
struct SFVEntry {
  // As written, white-space runs reduced to one blank; for a line that is not an entry, the
  // whole line without its leading and trailing white space.
  std::string Filename;
  // Expected CRC-32: eight hex digits, upper-cased; empty for a line that is not an entry.
  std::string Checksum;
  // The SFV file's folder joined with Filename; the SFV file's own path for a line that is
  // not an entry.
  std::string Path;

  bool NotAnEntry() const { return Checksum.empty(); }
};

// Something known of a few entries only, by index in SFVFile.Entries.
struct WrittenName {
  size_t Index = 0;
  std::string Name;  // as the line writes it, blank runs kept
};
struct BadLine {
  size_t Index = 0;
  size_t Line = 0;  // 1-based
};

struct SFVFile {
  std::string Path;  // as passed to the reader
  std::vector<SFVEntry> Entries;
  std::string Dir;  // folder part of Path
  // Kept apart from the entries, in index order, so that the usual entry pays nothing for
  // them: the names whose blank runs were reduced, and the lines that are not entries.
  std::vector<WrittenName> WrittenNames;
  std::vector<BadLine> BadLines;
  uint32_t OwnCRC32 = 0;  // of the SFV file's own bytes, taken as it was read
};

// The name and path of an entry, seen through its parsed record, which must outlive the
// view: a result of a large SFV file would otherwise hold every name and path a second time.
// (The expected checksum is in the record and in a mismatch's error.)
struct SFVEntryView {
  std::string_view Filename;
  std::string_view Path;

  SFVEntryView() = default;
  SFVEntryView(const SFVEntry& e) : Filename(e.Filename), Path(e.Path) {}
};

struct SFVResult {
  // Members ordered so the record has no padding: a million of them are kept at once.
  SFVEntryView Entry;  // views SFVFile.Entries of the run's ValidationResult
  std::optional<relvet::Error> Error;
  std::string Computed;  // 8 upper-case hex digits, empty when nothing was computed
  bool Valid = false;
  // The listed path did not exist when it was looked up.
  bool Missing = false;
  // Bytes read while computing the checksum (feeds the progress rate).
  uint64_t BytesRead = 0;
};

// Its results view its own SFVFile's entries and Errors points into its Results, so it is
// moved (which keeps both in place), never copied.
struct ValidationResult {
  ValidationResult() = default;
  ValidationResult(ValidationResult&&) = default;
  ValidationResult& operator=(ValidationResult&&) = default;
  ValidationResult(const ValidationResult&) = delete;
  ValidationResult& operator=(const ValidationResult&) = delete;

  sfv::SFVFile SFVFile;
  std::vector<SFVResult> Results;
  int64_t TotalFiles = 0;
  int64_t ValidFiles = 0;
  int64_t InvalidFiles = 0;
  int64_t MissingFiles = 0;
  std::vector<const relvet::Error*> Errors;  // those of Results, in entry order
};

}  // namespace relvet::sfv
