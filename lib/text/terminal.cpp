#include "text/terminal.hpp"

#include "text/utf8.hpp"

namespace relvet::text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsC0OrDel(unsigned char c) { return c < 0x20 || c == 0x7F; }

void AppendHexByte(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// Most names are plain: they are copied without being decoded. A byte 0x80-0x9F may
// also be the inner byte of a harmless sequence; the slow path tells them apart.
bool MaybeUnsafe(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsC0OrDel(c) || (c >= 0x80 && c <= 0x9F)) return true;
  }
  return false;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  if (!MaybeUnsafe(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (IsC0OrDel(c)) {
        AppendHexByte(out, c);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const Decoded r = DecodeRune(text, i);
    if (r.Invalid()) {
      if (c <= 0x9F) {
        AppendHexByte(out, c);
      } else {
        out += static_cast<char>(c);
      }
      ++i;
    } else if (r.Rune >= 0x80 && r.Rune <= 0x9F) {
      out += "\\u00";
      out += kHex[r.Rune >> 4];
      out += kHex[r.Rune & 0xF];
      i += r.Width;
    } else {
      out.append(text.substr(i, r.Width));
      i += r.Width;
    }
  }
  return out;
}

}  // namespace relvet::text
