/*
 * Decodes, encodes, checks and repairs UTF-8. DecodeRune judges each multi-byte sequence, and
 * NextInvalid, ToValidUTF8 and Runes loop over it, advancing by the width it reports. IsValidUTF8
 * and InvalidBytes rest on NextInvalid, which skips leading ASCII quickly through AsciiPrefix.
 * Because an invalid byte has width 1, the loops that replace it need no separate step to get past
 * it.
 */
#include "text/utf8.hpp"

#include <cstring>

namespace relvet::text {
namespace {

unsigned char At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool Cont(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Index of the first byte of 128 or above, or s.size(); eight bytes per step.
std::size_t AsciiPrefix(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    unsigned long long w;
    // Copied with memcpy because the position need not be aligned for an 8-byte load. The mask
    // tests the top bit of each byte, so byte order does not matter; the byte loop below then
    // finds the exact position.
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  while (i < s.size() && At(s, i) < 0x80) ++i;
  return i;
}

// Position of the first invalid byte at or after pos, or s.size().
std::size_t NextInvalid(std::string_view s, std::size_t pos) {
  // AsciiPrefix counts from the start of the substring, so pos is added back.
  std::size_t i = pos + AsciiPrefix(s.substr(pos));
  while (i < s.size()) {
    if (At(s, i) < 0x80) {
      ++i;
      continue;
    }
    const Decoded d = DecodeRune(s, i);
    if (d.Invalid()) return i;
    i += d.Width;
  }
  return i;
}

}  // namespace

Decoded DecodeRune(std::string_view s, std::size_t pos) {
  const std::size_t left = s.size() - pos;
  const unsigned char b0 = At(s, pos);
  if (b0 < 0x80) return {b0, 1};
  const Decoded bad{kRuneError, 1};
  // 0x80-0xBF are continuation bytes, C0 and C1 could only start overlong forms, and a lead byte
  // from F5 up would exceed U+10FFFF.
  if (b0 < 0xC2 || b0 > 0xF4) return bad;
  if (b0 < 0xE0) {
    if (left < 2 || !Cont(At(s, pos + 1))) return bad;
    return {static_cast<char32_t>((b0 & 0x1F) << 6 | (At(s, pos + 1) & 0x3F)), 2};
  }
  // The allowed range of the second byte rules out overlong forms, surrogates and
  // values above U+10FFFF in one check.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  // In each of these checks left is tested before the byte is read, which keeps a cut-off sequence
  // from reading past the end.
  if (left < 2 || At(s, pos + 1) < lo || At(s, pos + 1) > hi) return bad;
  if (left < 3 || !Cont(At(s, pos + 2))) return bad;
  if (b0 < 0xF0) {
    // E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C, which is U+20AC.
    return {static_cast<char32_t>((b0 & 0x0F) << 12 | (At(s, pos + 1) & 0x3F) << 6 |
                                  (At(s, pos + 2) & 0x3F)),
            3};
  }
  if (left < 4 || !Cont(At(s, pos + 3))) return bad;
  return {static_cast<char32_t>((b0 & 0x07) << 18 | (At(s, pos + 1) & 0x3F) << 12 |
                                (At(s, pos + 2) & 0x3F) << 6 | (At(s, pos + 3) & 0x3F)),
          4};
}

void AppendRune(std::string& out, char32_t r) {
  // Replaced before the length is chosen, so such a value comes out as the three bytes EF BF BD.
  if (r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kRuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    // U+1F600 gives F0 9F 98 80.
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

bool IsASCII(std::string_view s) {
  for (const unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

bool IsValidUTF8(std::string_view s) { return NextInvalid(s, 0) == s.size(); }

std::string ToValidUTF8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    if (d.Invalid()) {
      out += kReplacement;
    } else {
      out.append(s.substr(i, d.Width));
    }
    i += d.Width;
  }
  return out;
}

std::vector<std::size_t> InvalidBytes(std::string_view s) {
  std::vector<std::size_t> bad;
  // i + 1 is at most s.size(), where NextInvalid returns s.size() and ends the loop. The bytes 61
  // FF 62 FF give 1 and 3.
  for (std::size_t i = NextInvalid(s, 0); i < s.size(); i = NextInvalid(s, i + 1)) {
    bad.push_back(i);
  }
  return bad;
}

std::u32string Runes(std::string_view s) {
  std::u32string out;
  // Each character takes at least one byte, so the byte count is an upper bound on the length.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    out += d.Rune;
    i += d.Width;
  }
  return out;
}

}  // namespace relvet::text
