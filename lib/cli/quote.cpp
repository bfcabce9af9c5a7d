/*
 * Turns raw bytes into quoted text for messages, escaping what would not show. Quote and
 * canBackquote walk their input one decoded rune at a time and drop the reported width from the
 * front, so decodeRune must never get an empty view. The width also tells a bad byte from a real
 * U+FFFD in the input: both give the error rune, but the first has width 1 and the second width 3.
 * QuoteList back-quotes the items canBackquote accepts and hands the others to Quote.
 */
#include "cli/quote.hpp"

#include <utf8proc.h>

#include <cstdint>

namespace relvet::cli {
namespace {

constexpr char32_t kRuneError = 0xFFFD;
constexpr char kHex[] = "0123456789abcdef";

struct Decoded {
  char32_t rune;
  size_t width;
};

bool inRange(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// Strict UTF-8 decoding: any malformed, overlong or surrogate sequence gives the
// error rune with width 1, so the offending byte can be shown on its own.
Decoded decodeRune(std::string_view s) {
  // Plain char may be signed; without the cast a byte such as 0xC3 could compare as negative.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = b(0);
  if (b0 < 0x80) return {b0, 1};
  size_t need = 0;
  // These bounds hold for the second byte only. A raised lo after E0 or F0 refuses overlong forms;
  // a lowered hi refuses surrogates after ED and values above U+10FFFF after F4.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t rune = 0;
  if (inRange(b0, 0xC2, 0xDF)) {
    need = 1, rune = b0 & 0x1F;
  } else if (inRange(b0, 0xE0, 0xEF)) {
    need = 2, rune = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (inRange(b0, 0xF0, 0xF4)) {
    need = 3, rune = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {kRuneError, 1};
  }
  // need counts the bytes after the first, so a sequence cut off by the end of the text is refused
  // before b(i) could read past it.
  if (s.size() <= need) return {kRuneError, 1};
  for (size_t i = 1; i <= need; ++i) {
    const unsigned char c = b(i);
    if (!inRange(c, i == 1 ? lo : 0x80, i == 1 ? hi : 0xBF)) return {kRuneError, 1};
    // Six payload bits per byte: C3 A9 starts with 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    rune = (rune << 6) | (c & 0x3F);
  }
  return {rune, need + 1};
}

void appendRune(std::string& out, char32_t r) {
  utf8proc_uint8_t buf[4];
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(r), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

// Letters, marks, numbers, punctuation, symbols and the ASCII space.
bool isPrint(char32_t r) {
  // The space's category is a separator, which the switch refuses, as it does U+00A0.
  if (r == ' ') return true;
  if (r < 0x20 || r == 0x7F) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM:
    case UTF8PROC_CATEGORY_SC:
    case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    default:
      return false;
  }
}

void appendHexDigits(std::string& out, uint32_t value, int digits) {
  // Highest digit first: 0x1b with two digits gives 1 at shift 4, then b at shift 0.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void appendEscaped(std::string& out, char32_t r, char quote) {
  // Tested before isPrint, since quotes and backslashes are printable and would go out unescaped.
  // The other kind of quote stays as is.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (isPrint(r)) {
    appendRune(out, r);
    return;
  }
  switch (r) {
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\v':
      out += "\\v";
      return;
    default:
      break;
  }
  if (r < ' ' || r == 0x7F) {
    out += "\\x";
    appendHexDigits(out, r, 2);
  } else if (r < 0x10000) {
    out += "\\u";
    appendHexDigits(out, r, 4);
  } else {
    out += "\\U";
    appendHexDigits(out, r, 8);
  }
}

bool canBackquote(std::string_view s) {
  while (!s.empty()) {
    const Decoded d = decodeRune(s);
    s.remove_prefix(d.width);
    if (d.width > 1) {
      // A byte order mark is invisible, so it needs the escaped form.
      if (d.rune == 0xFEFF) return false;
      continue;
    }
    if (d.rune == kRuneError) return false;
    // Back quotes allow no escapes, so a newline rules them out, while a tab may stand. An empty
    // item passes and shows as two back quotes.
    if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
  }
  return true;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const Decoded d = decodeRune(text);
    if (d.rune == kRuneError && d.width == 1) {
      out += "\\x";
      // Shows the byte itself, not the error rune: 0xFF gives \xff.
      appendHexDigits(out, static_cast<unsigned char>(text[0]), 2);
    } else {
      appendEscaped(out, d.rune, '"');
    }
    text.remove_prefix(d.width);
  }
  out += '"';
  return out;
}

std::string QuoteByte(unsigned char byte) {
  std::string out = "'";
  appendEscaped(out, byte, '\'');
  out += '\'';
  return out;
}

std::string QuoteList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ' ';
    out += canBackquote(items[i]) ? "`" + items[i] + "`" : Quote(items[i]);
  }
  out += ']';
  return out;
}

}  // namespace relvet::cli
