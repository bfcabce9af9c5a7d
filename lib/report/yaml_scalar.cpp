#include "report/yaml_scalar.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "text/utf8.hpp"

namespace relvet::report {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Keywords in their three spellings (lower, Capitalised, UPPER). yes/no, on/off
// and y/n are YAML 1.1 booleans that 1.1 readers (Python's among them) still honour.
constexpr std::array<std::string_view, 33> kKeywords = {
    "~",  "null", "Null", "NULL", "y",    "Y",    "yes",   "Yes",   "YES",   "n",    "N",
    "no", "No",   "NO",   "true", "True", "TRUE", "false", "False", "FALSE", "on",   "On",
    "ON", "off",  "Off",  "OFF",  ".inf", ".Inf", ".INF",  ".nan",  ".NaN",  ".NAN", "<<",
};

bool IsKeyword(std::string_view text) {
  for (std::string_view word : kKeywords) {
    if (text == word) return true;
  }
  // A lone "=" is YAML 1.1's value key, which Python's safe loader refuses.
  if (text == "=") return true;
  if (text.size() > 1 && (text[0] == '+' || text[0] == '-')) {
    const std::string_view rest = text.substr(1);
    return rest == ".inf" || rest == ".Inf" || rest == ".INF";
  }
  return false;
}

std::size_t SkipDigits(std::string_view t, std::size_t& i) {
  const std::size_t start = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  return i - start;
}

bool AllOf(std::string_view t, std::string_view allowed) {
  return t.find_first_not_of(allowed) == std::string_view::npos;
}

// Decimal and base-60 integers and floats, underscores and sign already removed.
bool IsDecimalNumber(std::string_view t) {
  std::size_t i = 0;
  const std::size_t intDigits = SkipDigits(t, i);
  if (i == t.size()) return intDigits > 0;
  if (t[i] == ':' && intDigits > 0) {
    while (i < t.size() && t[i] == ':') {
      ++i;
      const std::size_t start = i;
      const std::size_t n = SkipDigits(t, i);
      if (n == 0 || n > 2 || (n == 2 && t[start] > '5')) return false;
    }
    if (i == t.size()) return true;
    if (t[i] != '.') return false;
    ++i;
    SkipDigits(t, i);
    return i == t.size();
  }
  std::size_t fracDigits = 0;
  if (t[i] == '.') {
    ++i;
    fracDigits = SkipDigits(t, i);
  }
  if (intDigits == 0 && fracDigits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (SkipDigits(t, i) == 0) return false;
  }
  return i == t.size();
}

// Any integer or float form of YAML 1.1 or 1.2 (and of Go's reader, which drops
// every underscore before parsing). Errs on the side of "number": a needless
// quote is harmless, a missing one changes the value or breaks the reader.
bool IsNumber(std::string_view text) {
  if (text.empty() || std::string_view("+-.0123456789").find(text[0]) == std::string_view::npos) {
    return false;
  }
  std::string t;
  for (char c : text) {
    if (c != '_') t += c;
  }
  std::string_view v = t;
  if (!v.empty() && (v[0] == '+' || v[0] == '-')) v.remove_prefix(1);
  if (v.size() >= 2 && v[0] == '0') {
    const std::string_view rest = v.substr(2);
    switch (v[1]) {
      case 'x':
      case 'X':
        return AllOf(rest, "0123456789abcdefABCDEF");
      case 'o':
      case 'O':
        return AllOf(rest, "01234567");
      case 'b':
      case 'B':
        return AllOf(rest, "01");
      default:
        break;
    }
  }
  return IsDecimalNumber(v);
}

// 2001-12-14, 2001-12-14t21:59:43.10-05:00, 2001-12-14 21:59:43.10 -5 and the
// one-digit month/day/hour forms. Out-of-range fields still count: Python's
// reader crashes on "2001-13-45" instead of keeping it as text.
bool IsTimestamp(std::string_view s) {
  std::size_t i = 0;
  const auto digits = [&](std::size_t min, std::size_t max) {
    const std::size_t n = SkipDigits(s, i);
    return n >= min && n <= max;
  };
  const auto take = [&](char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  if (!digits(4, 4) || !take('-') || !digits(1, 2) || !take('-') || !digits(1, 2)) return false;
  if (i == s.size()) return true;
  if (!take('T') && !take('t')) {
    if (!IsBlank(s[i])) return false;
    while (i < s.size() && IsBlank(s[i])) ++i;
  }
  if (!digits(1, 2) || !take(':') || !digits(1, 2) || !take(':') || !digits(1, 2)) return false;
  if (take('.')) SkipDigits(s, i);
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i == s.size() || take('Z')) return i == s.size();
  if (!take('+') && !take('-')) return false;
  if (!digits(1, 2)) return false;
  if (take(':') && !digits(2, 2)) return false;
  return i == s.size();
}

bool IsBreak(char32_t r) {
  return r == '\n' || r == '\r' || r == 0x85 || r == 0x2028 || r == 0x2029;
}

// YAML's own printable set (c-printable), which decides what a YAML reader takes
// unescaped; it is not text::IsPrint, the Go rule by Unicode category.
bool IsYamlPrintable(char32_t r) {
  return (r >= 0x20 && r <= 0x7E) || (r >= 0xA0 && r <= 0xD7FF) ||
         (r >= 0xE000 && r <= 0xFFFD && r != 0xFEFF) || (r >= 0x10000 && r <= 0x10FFFF);
}

bool NeedsEscape(char32_t r) { return r == '\t' || IsBreak(r) || !IsYamlPrintable(r); }

bool HasEscapedChars(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const text::Decoded d = text::DecodeRune(text, i);
    if (d.Invalid() || NeedsEscape(d.Rune)) return true;
    i += d.Width;
  }
  return false;
}

constexpr std::string_view kIndicators = "-?:,[]{}#&*!|>'\"%@`";

bool PlainSyntaxForbidden(std::string_view text) {
  if (text.front() == ' ' || text.back() == ' ') return true;
  // A leading "-", "?" or ":" is only an indicator before a blank, but quoting
  // every leading indicator keeps the rule simple for all readers.
  if (kIndicators.find(text.front()) != std::string_view::npos) return true;
  if (text.starts_with("...")) return true;  // document end marker
  if (text.back() == ':') return true;
  return text.find(": ") != std::string_view::npos || text.find(" #") != std::string_view::npos;
}

void AppendHex(std::string& out, char32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

struct ShortEscape {
  char32_t Rune;
  std::string_view Text;
};

constexpr ShortEscape kShortEscapes[] = {
    {0x00, "\\0"}, {0x07, "\\a"}, {0x08, "\\b"}, {0x09, "\\t"}, {0x0A, "\\n"},   {0x0B, "\\v"},
    {0x0C, "\\f"}, {0x0D, "\\r"}, {0x1B, "\\e"}, {0x85, "\\N"}, {0x2028, "\\L"}, {0x2029, "\\P"},
};

void AppendEscaped(std::string& out, char32_t r) {
  for (const ShortEscape& e : kShortEscapes) {
    if (e.Rune == r) {
      out += e.Text;
      return;
    }
  }
  if (r <= 0xFF) {
    out += "\\x";
    AppendHex(out, r, 2);
  } else if (r <= 0xFFFF) {
    out += "\\u";
    AppendHex(out, r, 4);
  } else {
    out += "\\U";
    AppendHex(out, r, 8);
  }
}

std::string DoubleQuoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const text::Decoded d = text::DecodeRune(text, i);
    if (d.Invalid()) {  // callers clean the text first; never loop on a bad byte
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (d.Rune == '"' || d.Rune == '\\') {
      out += '\\';
      out += static_cast<char>(d.Rune);
    } else if (NeedsEscape(d.Rune)) {
      AppendEscaped(out, d.Rune);
    } else {
      out.append(text.substr(i, d.Width));
    }
    i += d.Width;
  }
  out += '"';
  return out;
}

std::string SingleQuoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace

bool ResolvesToNonString(std::string_view text) {
  return text.empty() || IsKeyword(text) || IsNumber(text) || IsTimestamp(text);
}

QuoteStyle ChooseQuoteStyle(std::string_view text) {
  if (text.empty() || HasEscapedChars(text) || ResolvesToNonString(text)) {
    return QuoteStyle::Double;
  }
  return PlainSyntaxForbidden(text) ? QuoteStyle::Single : QuoteStyle::Plain;
}

std::string FormatYamlString(std::string_view raw) {
  const std::string text = text::IsValidUTF8(raw) ? std::string(raw) : text::ToValidUTF8(raw);
  switch (ChooseQuoteStyle(text)) {
    case QuoteStyle::Plain:
      return text;
    case QuoteStyle::Single:
      return SingleQuoted(text);
    case QuoteStyle::Double:
      break;
  }
  return DoubleQuoted(text);
}

std::string FormatYamlFloat(double value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value > 0 ? ".inf" : "-.inf";
  std::array<char, 64> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  const std::string text(buf.data(), res.ptr);
  // A mantissa without a dot would read back as an integer ("2") or, for
  // YAML 1.1 readers, as text ("1e+20").
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  return e == std::string::npos ? mantissa : mantissa + text.substr(e);
}

}  // namespace relvet::report
