#pragma once
// UTF-8 decoding with the rules release names are read by: every byte that does not start
// a valid sequence (overlong forms, surrogates and values above U+10FFFF included) reads
// as one U+FFFD of width 1.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tagsift::utf8 {

inline constexpr char32_t kRuneError = 0xFFFD;

struct Decoded {
  char32_t rune;
  int width;  // 1 to 4; an invalid byte decodes as kRuneError with width 1
};

// Decodes the character starting at pos (pos < s.size()).
Decoded Decode(std::string_view s, std::size_t pos);

// Decodes the last character ending at end (end > 0).
Decoded DecodeLast(std::string_view s, std::size_t end);

bool Valid(std::string_view s);

// Appends r in UTF-8; a value that is no valid character is written as U+FFFD.
void Append(std::string& out, char32_t r);

// Positions of the bytes that decode as invalid, ascending.
std::vector<std::size_t> InvalidBytes(std::string_view s);

// Splits a text into characters (invalid bytes become U+FFFD).
std::u32string Runes(std::string_view s);

}  // namespace tagsift::utf8
