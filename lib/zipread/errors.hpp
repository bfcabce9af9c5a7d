#pragma once
// The reader's error texts. Callers match on them and print them inside their own context.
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

}  // namespace relvet::zipread
