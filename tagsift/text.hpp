#pragma once
// Small text helpers shared by the parser: case mapping, quoting, number reading and
// replacing, each with one fixed behaviour for invalid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tagsift {

// Simple Unicode case mapping; ASCII texts take a byte-wise fast path. An invalid byte is
// written as U+FFFD, as with any text that is decoded and re-encoded.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);

// True for characters that print as themselves: letters, marks, numbers, punctuation,
// symbols and the ASCII space.
bool IsPrint(char32_t r);

// The text inside double quotes with quotes, backslashes, control and non-printable
// characters escaped (\n, \x01, \u00a0, ...); invalid bytes as \xNN.
std::string Quote(std::string_view s);
// The same escaping without the surrounding quotes.
std::string Escape(std::string_view s);
// ["a" "b"]: each text quoted, separated by blanks, in square brackets.
std::string QuoteList(const std::vector<std::string>& list);

// A decimal number with an optional sign; anything else (empty, other characters,
// overflow) counts as 0.
std::int64_t Atoi(std::string_view s);

// s with the first n non-overlapping occurrences of from replaced by to (all when n < 0).
// An empty from inserts to at the start and after each character, up to n times.
std::string Replace(std::string_view s, std::string_view from, std::string_view to, int n);

bool HasPrefix(std::string_view s, std::string_view prefix);
bool HasSuffix(std::string_view s, std::string_view suffix);

}  // namespace tagsift
