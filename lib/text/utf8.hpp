#pragma once
// UTF-8 decoding and checking. A byte that does not start a valid sequence (overlong
// forms, surrogates, values above U+10FFFF, cut-off sequences and stray continuation
// bytes) reads as one U+FFFD of width 1, so a loop over a text always moves on and
// shows each bad byte on its own.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace relvet::text {

inline constexpr char32_t kRuneError = 0xFFFD;
// kRuneError in UTF-8.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Decoded {
  char32_t Rune;
  std::size_t Width;  // 1 to 4

  // True for a byte that starts no valid sequence; an encoded U+FFFD is valid.
  bool Invalid() const { return Rune == kRuneError && Width == 1; }
};

// Decodes the character starting at s[pos]; pos must be inside s.
Decoded DecodeRune(std::string_view s, std::size_t pos);

// Appends r in UTF-8; a value that is no character (surrogate, above U+10FFFF) as U+FFFD.
void AppendRune(std::string& out, char32_t r);

bool IsValidUTF8(std::string_view s);

// Every byte below 0x80.
bool IsASCII(std::string_view s);

// Replaces every invalid byte with U+FFFD and resumes at the next byte, so "\xE2\x82"
// becomes two replacement characters.
std::string ToValidUTF8(std::string_view s);

// Positions of the invalid bytes, ascending.
std::vector<std::size_t> InvalidBytes(std::string_view s);

// The characters of s, invalid bytes as U+FFFD.
std::u32string Runes(std::string_view s);

}  // namespace relvet::text
