/*
 * Decodes, encodes, checks and repairs UTF-8 one code point at a time. DecodeRune judges each
 * sequence, and IsValidUTF8 and ToValidUTF8 are loops over it that advance by the size it returns.
 * Size 0 marks an invalid position, so a loop has to deal with it before advancing or it would
 * stay at the same byte forever.
 */
#include "support/utf8_valid.hpp"

namespace relvet::support {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

DecodedRune DecodeRune(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t avail = text.size() - pos;
  const unsigned char c0 = at(0);
  if (c0 < 0x80) return {c0, 1};

  // The allowed range of the second byte rules out overlong forms, surrogates
  // and code points above U+10FFFF in one check.
  std::size_t size = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t rune = 0;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    size = 2;
    rune = c0 & 0x1F;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    size = 3;
    rune = c0 & 0x0F;
    // E0 80 80 would spell U+0000 in three bytes; with lo at 0xA0 the smallest form accepted is E0
    // A0 80, which is U+0800.
    if (c0 == 0xE0) lo = 0xA0;
    // ED 9F BF (U+D7FF) is the last form let through; ED A0 80 would be U+D800, the first
    // surrogate.
    if (c0 == 0xED) hi = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    size = 4;
    rune = c0 & 0x07;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;
  } else {
    return {};
  }
  // Has to come before the reads below, which would run past the end of a cut-off sequence.
  if (avail < size) return {};
  const unsigned char c1 = at(1);
  if (c1 < lo || c1 > hi) return {};
  rune = (rune << 6) | (c1 & 0x3F);
  for (std::size_t i = 2; i < size; ++i) {
    if (!isContinuation(at(i))) return {};
    rune = (rune << 6) | (at(i) & 0x3F);
  }
  return {rune, size};
}

void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    // U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

bool IsValidUTF8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const DecodedRune d = DecodeRune(text, i);
    if (d.size == 0) return false;
    i += d.size;
  }
  return true;
}

std::string ToValidUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const DecodedRune d = DecodeRune(text, i);
    if (d.size == 0) {
      out += kReplacement;
      // Skips one byte only, because the next one may start a valid sequence of its own.
      ++i;
    } else {
      out.append(text.substr(i, d.size));
      i += d.size;
    }
  }
  return out;
}

}  // namespace relvet::support
