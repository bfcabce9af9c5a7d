#pragma once
// Quoting the way Go's strconv and fmt quote, so messages read exactly like those of the
// Go tools users know: "invalid argument \"x\" ...", [`a` `b`].
#include <string>
#include <string_view>
#include <vector>

namespace relvet::text {

// True for characters that print as themselves: letters, marks, numbers, punctuation,
// symbols and the ASCII space.
bool IsPrint(char32_t r);

// The text with quotes, backslashes, control and non-printable characters escaped
// (\n, \x01, \u00a0, \U000e0001); an invalid UTF-8 byte as \xNN. Printable characters
// stay as they are.
std::string Escape(std::string_view s);
// Escape(s) in double quotes.
std::string Quote(std::string_view s);
// One byte shown as a single-quoted character, the byte read as a code point ('x', '\x01').
std::string QuoteByte(unsigned char byte);
// ["a" "b"]: each text quoted, separated by blanks, in square brackets.
std::string QuoteList(const std::vector<std::string>& items);
// [`a` `b`]: like QuoteList, but in back quotes wherever a text can be written that way.
std::string BackquoteList(const std::vector<std::string>& items);

}  // namespace relvet::text
