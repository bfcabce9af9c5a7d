#pragma once
// One entry of an archive's central directory.
#include <cstdint>
#include <string>

namespace relvet::zipread {

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflate = 8;

struct Entry {
  std::string Name;             // bytes exactly as recorded
  uint16_t CreatorVersion = 0;  // "version made by"; the high byte names the creator system
  uint16_t Flags = 0;
  uint16_t Method = 0;
  uint32_t Crc32 = 0;
  uint64_t CompressedSize = 0;
  uint64_t UncompressedSize = 0;
  uint64_t LocalHeaderOffset = 0;  // from the start of the file, prepended bytes included
  uint32_t ExternalAttrs = 0;
  // Set when opening the archive: the entry's bytes are shared with another entry or the
  // central directory, so reading it could test the same data many times over.
  bool Overlapping = false;
  // Where the next entry's local header (or the central directory) starts; the entry's local
  // header and data must end by then.
  uint64_t SpanLimit = UINT64_MAX;

  // A folder: the name ends with "/" and the entry holds no data. Everything else is a file
  // and is tested, whatever attributes its creator system records.
  bool IsDir() const;
  bool IsEncrypted() const { return (Flags & 0x1) != 0; }
  bool HasDataDescriptor() const { return (Flags & 0x8) != 0; }
};

}  // namespace relvet::zipread
