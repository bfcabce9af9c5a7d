#pragma once
// How the YAML writer spells one scalar: plain, '...' or "...".
#include <string>
#include <string_view>

namespace relvet::report {

enum class QuoteStyle { Plain, Single, Double };

// True when the unquoted text would be read back as something other than this
// string (null, boolean, integer, float, timestamp, merge key) by a YAML 1.1 or
// 1.2 reader: "", "~", "yes", "On", "0x1F", "0123", "1_000", "1:20", ".5",
// "1e3", ".inf", "2001-12-14", ...
bool ResolvesToNonString(std::string_view text);

// Plain where that reads back as the same string, double quotes where the plain
// form would change type or the text holds breaks, tabs or non-printable
// characters, single quotes where only YAML syntax forbids the plain form
// (leading or trailing blanks, a leading indicator, ": ", " #", a final ":").
// The text must be valid UTF-8.
QuoteStyle ChooseQuoteStyle(std::string_view text);

inline bool NeedsQuoting(std::string_view text) {
  return ChooseQuoteStyle(text) != QuoteStyle::Plain;
}

// The scalar as written: invalid UTF-8 cleaned, then quoted as chosen above.
std::string FormatYamlString(std::string_view text);

// Shortest text that reads back as the same double, always recognisable as a
// float (1.0, 1.0e+20, .inf, -.inf, .nan).
std::string FormatYamlFloat(double value);

}  // namespace relvet::report
