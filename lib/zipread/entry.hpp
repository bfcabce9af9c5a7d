#pragma once
// One entry of an archive's central directory.
#include <cstdint>
#include <string>

namespace relvet::zipread {

inline constexpr uint16_t MethodStored = 0;
inline constexpr uint16_t MethodDeflate = 8;

struct Entry {
  std::string name;              // bytes exactly as recorded
  uint16_t creator_version = 0;  // "version made by"; the high byte names the creator system
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;  // from the start of the file, prepended bytes included
  uint32_t external_attrs = 0;
  // Set when opening the archive: the entry's bytes are shared with another entry or the
  // central directory, so reading it could test the same data many times over.
  bool overlapping = false;
  // Where the next entry's local header (or the central directory) starts; the entry's local
  // header and data must end by then.
  uint64_t span_limit = UINT64_MAX;

  // A folder by its name ("/" at the end) or by the attributes its creator system records.
  bool IsDir() const;
  bool IsEncrypted() const { return (flags & 0x1) != 0; }
  bool HasDataDescriptor() const { return (flags & 0x8) != 0; }
};

}  // namespace relvet::zipread
