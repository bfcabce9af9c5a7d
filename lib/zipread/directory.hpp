#pragma once
// Finding and reading the central directory. Every count, size and offset taken from the
// file is checked against the file's size before it is used.
#include <vector>

#include "support/error.hpp"
#include "zipread/entry.hpp"
#include "zipread/file.hpp"

namespace relvet::zipread {

// The central directory's place, as the end records (classic or ZIP64) describe it.
struct DirectoryEnd {
  uint64_t Entries = 0;
  uint64_t Start = 0;  // absolute offset, prepended bytes accounted for
  uint64_t Size = 0;
  uint64_t Base = 0;   // bytes in front of the archive proper (self-extractor stubs)
  bool Zip64 = false;
};

Result<DirectoryEnd> FindDirectoryEnd(const File& file);
Result<std::vector<Entry>> ReadDirectory(const File& file, const DirectoryEnd& end);

// Sets each file entry's span_limit and marks the entries whose bytes, as far as the central
// directory tells them (a local header of at least its fixed size, then the compressed data),
// are shared with another entry or the central directory. Folder entries are never read and
// take no part. The exact span needs the local header, which is checked against span_limit
// when the entry is opened.
void MarkOverlaps(std::vector<Entry>& entries, const DirectoryEnd& end, uint64_t fileSize);

}  // namespace relvet::zipread
