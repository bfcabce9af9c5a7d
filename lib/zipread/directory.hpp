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
  uint64_t Base = 0;  // bytes in front of the archive proper (self-extractor stubs)
  bool Zip64 = false;
};

Result<DirectoryEnd> FindDirectoryEnd(const File& file);
Result<std::vector<Entry>> ReadDirectory(const File& file, const DirectoryEnd& end);

// Bytes in front of the first entry pass only as a self-extractor stub: they must not begin
// with a ZIP record, and offsets counted from the stub's end must place the first entry right
// after it. Fails with "zip: N bytes of unknown data before the first entry" otherwise.
Status CheckLeadingBytes(const File& file, const std::vector<Entry>& entries,
                         const DirectoryEnd& end);

// Sets each entry's SpanLimit and marks the file entries whose bytes, as far as the central
// directory tells them (a local header of at least its fixed size, then the compressed data),
// are shared with another file entry or the central directory. Folder entries are never read:
// they only end the span of the entry before them. The exact span needs the local header; a
// file entry's is checked when it is read. Returns the folder entries whose local headers the
// caller must check instead (those no file entry shares), in offset order.
std::vector<size_t> MarkOverlaps(std::vector<Entry>& entries, const DirectoryEnd& end,
                                 uint64_t fileSize);

}  // namespace relvet::zipread
