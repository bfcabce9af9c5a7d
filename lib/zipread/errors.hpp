#pragma once
// The reader's error texts. Callers match on them and print them inside their own context.
#include <cstdint>
#include <string>
#include <string_view>

namespace relvet::zipread {

inline constexpr std::string_view kErrFormat = "zip: not a valid zip file";
inline constexpr std::string_view kErrAlgorithm = "zip: unsupported compression algorithm";
inline constexpr std::string_view kErrChecksum = "zip: checksum error";
inline constexpr std::string_view kErrUnexpectedEof = "unexpected EOF";
inline constexpr std::string_view kErrCorrupt = "flate: corrupt input";
inline constexpr std::string_view kErrOverlap = "zip: overlapping entries";
inline constexpr std::string_view kErrEncrypted = "zip: encrypted entry (not supported)";
inline constexpr std::string_view kErrSplit = "zip: split archive (not supported)";
inline constexpr std::string_view kErrNoDescriptor = "zip: data descriptor missing";

// Bytes that no entry accounts for: what is left of a damaged or concatenated archive.
inline std::string UnknownDataBefore(uint64_t n) {
  return "zip: " + std::to_string(n) + " bytes of unknown data before the first entry";
}
inline std::string UnknownDataAfter(uint64_t n) {
  return "zip: " + std::to_string(n) + " bytes of unknown data after the entry";
}
inline std::string UnknownDataAfterFolder(uint64_t n) {
  return "zip: " + std::to_string(n) + " bytes of unknown data after a folder entry";
}

}  // namespace relvet::zipread
