/*
 * Recognises Unicode white space, and trims and splits text by it. TrimSpace and Fields step
 * through the text with DecodeRune, so multi-byte spaces are taken whole. The views they return
 * point into the caller's text, which has to outlive them.
 */
#include "text/space.hpp"

#include "text/utf8.hpp"

namespace relvet::text {

bool IsSpace(char32_t r) {
  // clang-format off
  switch (r) {
    case '\t': case '\n': case '\v': case '\f': case '\r': case ' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
  // clang-format on
}

std::string_view TrimSpace(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    const Decoded d = DecodeRune(s, start);
    if (!IsSpace(d.Rune)) break;
    start += d.Width;
  }
  std::size_t end = start;
  // Scans forwards and remembers where the last non-space character ended: " a b " gives start 1
  // and end 4. For blank text end stays at start and the result is empty.
  for (std::size_t i = start; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    i += d.Width;
    if (!IsSpace(d.Rune)) end = i;
  }
  return s.substr(start, end - start);
}

std::vector<std::string_view> Fields(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t fieldStart = 0;
  bool inField = false;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    const bool space = IsSpace(d.Rune);
    if (space && inField) {
      out.push_back(s.substr(fieldStart, i - fieldStart));
      inField = false;
    } else if (!space && !inField) {
      fieldStart = i;
      inField = true;
    }
    i += d.Width;
  }
  // A field that reaches the end of s has no space after it to close it in the loop.
  if (inField) out.push_back(s.substr(fieldStart));
  return out;
}

}  // namespace relvet::text
