#pragma once
// Small UTF-8 helpers with the semantics release tools expect: invalid bytes
// decode as U+FFFD one byte at a time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace relvet::unicode {

inline constexpr char32_t ReplacementChar = 0xFFFD;

// Decodes one code point at s[i]; sets len to the bytes consumed (1 for an invalid byte,
// which yields U+FFFD).
char32_t DecodeRune(std::string_view s, size_t i, size_t& len);
void AppendUTF8(std::string& out, char32_t cp);

// White space in the Unicode sense (tab, LF, VT, FF, CR, blank, NEL, NBSP and the Z category).
bool IsSpace(char32_t cp);
std::string_view TrimSpace(std::string_view s);
// Splits at runs of white space, dropping empty fields.
std::vector<std::string_view> Fields(std::string_view s);

// Simple (one-to-one) case mapping; invalid bytes become U+FFFD.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
// Equality under simple case folding.
bool EqualFold(std::string_view a, std::string_view b);

}  // namespace relvet::unicode
