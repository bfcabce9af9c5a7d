#pragma once
// The reader's error texts. Callers match on them and print them inside their own context.
#include <string_view>

namespace relvet::zipread {

inline constexpr std::string_view ErrFormat = "zip: not a valid zip file";
inline constexpr std::string_view ErrAlgorithm = "zip: unsupported compression algorithm";
inline constexpr std::string_view ErrChecksum = "zip: checksum error";
inline constexpr std::string_view ErrUnexpectedEOF = "unexpected EOF";
inline constexpr std::string_view ErrCorrupt = "flate: corrupt input";
inline constexpr std::string_view ErrOverlap = "zip: overlapping entries";
inline constexpr std::string_view ErrEncrypted = "zip: encrypted entry (not supported)";

}  // namespace relvet::zipread
