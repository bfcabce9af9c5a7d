/*
 * Turns text into escaped and quoted forms for messages. Escape and Quote share AppendEscapedText,
 * which walks the text character by character, writes invalid bytes in hex, copies printable
 * non-ASCII characters and leaves the others to AppendEscaped. QuoteByte calls AppendEscaped
 * directly with a single quote as the delimiter. Both list functions hand their way of quoting an
 * item to ListOf, and BackquoteList falls back to Quote for an item that CanBackquote turns down.
 */
#include "text/quote.hpp"

#include <utf8proc.h>

#include <cstdint>

#include "text/utf8.hpp"

namespace relvet::text {
namespace {

void AppendHex(std::string& out, char prefix, std::uint32_t v, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  out += prefix;
  // Writes the highest digit first and pads with zeros: 0xA0 with 4 digits is shifted by 12, 8, 4
  // and 0 and gives 00a0.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

void AppendEscaped(std::string& out, char32_t r, char quote) {
  // Tested before IsPrint, since the delimiter and the backslash are printable and would otherwise
  // go out bare. Only the delimiter in use is escaped, so a double quote stays as it is between
  // single quotes.
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (IsPrint(r)) {
    AppendRune(out, r);
    return;
  }
  // clang-format off
  switch (r) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  // clang-format on
  if (r < ' ' || r == 0x7F) {
    AppendHex(out, 'x', r, 2);
  } else if (r < 0x10000) {
    AppendHex(out, 'u', r, 4);
  } else {
    AppendHex(out, 'U', r, 8);
  }
}

void AppendEscapedText(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    if (d.Invalid()) {
      // Shows the byte from s, because d.Rune is U+FFFD for every invalid byte and would not tell
      // which one it was.
      AppendHex(out, 'x', static_cast<unsigned char>(s[i]), 2);
    } else if (d.Rune >= 0x80 && IsPrint(d.Rune)) {
      out.append(s.substr(i, d.Width));  // already UTF-8: no need to encode it again
    } else {
      AppendEscaped(out, d.Rune, '"');
    }
    i += d.Width;
  }
}

bool CanBackquote(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    i += d.Width;
    if (d.Width > 1) {
      // U+FEFF is the byte order mark. Other multi-byte characters pass even when IsPrint rejects
      // them, as it does U+00A0.
      if (d.Rune == 0xFEFF) return false;
      continue;
    }
    if (d.Invalid()) return false;
    // Back quotes leave no way to escape, so a back quote or a control character other than tab
    // sends the item to Quote.
    if ((d.Rune < ' ' && d.Rune != '\t') || d.Rune == '`' || d.Rune == 0x7F) return false;
  }
  return true;
}

template <class Show>
std::string ListOf(const std::vector<std::string>& items, Show show) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ' ';
    out += show(items[i]);
  }
  out += ']';
  return out;
}

}  // namespace

bool IsPrint(char32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  if (r > 0x10FFFF) return false;
  // clang-format off
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(r))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ME: case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO: case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD: case UTF8PROC_CATEGORY_PS: case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI: case UTF8PROC_CATEGORY_PF: case UTF8PROC_CATEGORY_PO:
    case UTF8PROC_CATEGORY_SM: case UTF8PROC_CATEGORY_SC: case UTF8PROC_CATEGORY_SK:
    case UTF8PROC_CATEGORY_SO:
      return true;
    // Reached by separators such as U+00A0, control and format characters, surrogates, private use
    // and unassigned code points.
    default:
      return false;
  }
  // clang-format on
}

std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendEscapedText(out, s);
  return out;
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  AppendEscapedText(out, s);
  out += '"';
  return out;
}

std::string QuoteByte(unsigned char byte) {
  std::string out = "'";
  AppendEscaped(out, byte, '\'');
  out += '\'';
  return out;
}

std::string QuoteList(const std::vector<std::string>& items) {
  return ListOf(items, [](const std::string& item) { return Quote(item); });
}

std::string BackquoteList(const std::vector<std::string>& items) {
  return ListOf(items, [](const std::string& item) {
    return CanBackquote(item) ? "`" + item + "`" : Quote(item);
  });
}

}  // namespace relvet::text
