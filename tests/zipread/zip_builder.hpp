#pragma once
// Test-only ZIP writer. It writes exactly what the record structs say, so tests can record
// wrong CRCs, sizes, counts and offsets on purpose.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ziptest {

enum class Descriptor { None, WithSignature, NoSignature };

struct EntrySpec {
  std::string Name;
  std::string Data;  // the uncompressed content
  uint16_t Method = 0;
  // Bytes written as the entry's data instead of data (stored) or its deflate stream.
  std::optional<std::string> Raw;
  uint16_t Flags = 0;
  uint16_t Creator = 3 << 8 | 20;  // Unix, version 2.0
  uint32_t ExternalAttrs = 0;
  std::optional<uint32_t> Crc;  // recorded CRC-32; the real one otherwise
  std::optional<uint64_t> Usize;
  std::optional<uint64_t> Csize;
  ziptest::Descriptor Descriptor = Descriptor::None;  // sets flag bit 3 unless None
  std::optional<uint32_t> DescriptorCrc;
  bool Zip64 = false;  // saturated central fields, 64-bit values in a ZIP64 extra field
  std::optional<uint16_t> LocalFlags;  // the local header's flags, when they differ
  std::string After;  // bytes after the entry (and its descriptor) that no record accounts for
};

struct ArchiveSpec {
  std::vector<EntrySpec> Entries;
  std::string Prefix;              // bytes in front of the archive (self-extractor stub)
  bool PrefixInOffsets = false;  // recorded offsets count the prefix, as `zip -A` leaves them
  std::string Comment;
  bool Zip64End = false;  // ZIP64 end record and locator, classic fields saturated
  std::optional<uint64_t> Count;
  std::optional<uint64_t> DirOffset;
  std::optional<uint64_t> DirSize;
  std::optional<uint16_t> CommentLen;
};

struct Built {
  std::string Bytes;
  std::vector<uint64_t> LocalOffsets;  // absolute positions of the local headers
  std::vector<uint64_t> CentralOffsets;  // absolute positions of the central headers
  uint64_t DirStart = 0;               // absolute position of the central directory
  uint64_t EndStart = 0;               // absolute position of the classic end record
};

Built Build(const ArchiveSpec& spec);
std::string Deflate(std::string_view data);
// A deflate stream holding all of data but never marking its final block.
std::string DeflateUnfinished(std::string_view data);
uint32_t Crc32(std::string_view data);
// data with four bytes appended that make its CRC-32 equal crc.
std::string WithCrc(std::string data, uint32_t crc);
// Incompressible but reproducible bytes.
std::string Noise(size_t n, uint32_t seed);
// Text that deflates well.
std::string Text(size_t n);

void Put16(std::string& s, size_t at, uint16_t v);
void Put32(std::string& s, size_t at, uint32_t v);
void Put64(std::string& s, size_t at, uint64_t v);

}  // namespace ziptest
