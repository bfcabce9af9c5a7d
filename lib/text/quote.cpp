#include "text/quote.hpp"

#include <utf8proc.h>

#include <cstdint>

#include "text/utf8.hpp"

namespace relvet::text {
namespace {

void appendHex(std::string& out, char prefix, std::uint32_t v, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '\\';
  out += prefix;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

void appendEscaped(std::string& out, char32_t r, char quote) {
  if (r == static_cast<char32_t>(quote) || r == '\\') {
    out += '\\';
    out += static_cast<char>(r);
    return;
  }
  if (IsPrint(r)) {
    AppendRune(out, r);
    return;
  }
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
  if (r < ' ' || r == 0x7F) {
    appendHex(out, 'x', r, 2);
  } else if (r < 0x10000) {
    appendHex(out, 'u', r, 4);
  } else {
    appendHex(out, 'U', r, 8);
  }
}

void appendEscapedText(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    if (d.Invalid()) {
      appendHex(out, 'x', static_cast<unsigned char>(s[i]), 2);
    } else if (d.rune >= 0x80 && IsPrint(d.rune)) {
      out.append(s.substr(i, d.width));  // already UTF-8: no need to encode it again
    } else {
      appendEscaped(out, d.rune, '"');
    }
    i += d.width;
  }
}

bool canBackquote(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = DecodeRune(s, i);
    i += d.width;
    if (d.width > 1) {
      if (d.rune == 0xFEFF) return false;
      continue;
    }
    if (d.Invalid()) return false;
    if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
  }
  return true;
}

template <class Show>
std::string listOf(const std::vector<std::string>& items, Show show) {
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
    default:
      return false;
  }
}

std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  appendEscapedText(out, s);
  return out;
}

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  appendEscapedText(out, s);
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
  return listOf(items, [](const std::string& item) { return Quote(item); });
}

std::string BackquoteList(const std::vector<std::string>& items) {
  return listOf(items, [](const std::string& item) {
    return canBackquote(item) ? "`" + item + "`" : Quote(item);
  });
}

}  // namespace relvet::text
