#pragma once
// UTF-8 checking shared by the report writers.
#include <cstddef>
#include <string>
#include <string_view>

namespace relvet::support {

// One decoded code point; `size` is 0 when the bytes at the position do not start
// a valid UTF-8 sequence (overlong forms, surrogates, values above U+10FFFF, cut-off
// sequences and stray continuation bytes all count as invalid).
struct DecodedRune {
  char32_t rune = 0;
  std::size_t size = 0;
};

// Decodes the sequence starting at text[pos]; pos must be inside text.
DecodedRune DecodeRune(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of a valid code point.
void AppendRune(std::string& out, char32_t rune);

bool IsValidUTF8(std::string_view text);

// Replaces every byte that does not start a valid sequence with U+FFFD and resumes
// at the next byte, so "\xE2\x82" becomes two replacement characters.
std::string ToValidUTF8(std::string_view text);

}  // namespace relvet::support
