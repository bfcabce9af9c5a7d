#pragma once
// Quoting the way the Go tools quote, so our framework messages read exactly like
// those of the usual Go command-line libraries: "invalid argument \"x\" ...".
#include <string>
#include <string_view>
#include <vector>

namespace relvet::cli {

// Double-quoted with Go escapes (\n, \x01, \u00a0, ...); printable Unicode stays as is.
std::string Quote(std::string_view text);
// One byte shown as a single-quoted character, the byte read as a code point ('x', '\x01').
std::string QuoteByte(unsigned char byte);
// A list shown as "[`a` `b`]"; items that cannot be back-quoted get double quotes.
std::string QuoteList(const std::vector<std::string>& items);

}  // namespace relvet::cli
