#pragma once
// Text helpers of the parser: number reading and replacing. The general ones (case
// mapping, quoting, UTF-8) come from relvet's text library and read the same here.
#include <cstdint>
#include <string>
#include <string_view>

#include "text/case.hpp"
#include "text/quote.hpp"
#include "text/utf8.hpp"

namespace tagsift {

namespace text = relvet::text;

using text::Escape;
using text::Quote;
using text::QuoteList;
using text::ToLower;
using text::ToUpper;

// A decimal number with an optional sign; anything else (empty, other characters,
// overflow) counts as 0.
std::int64_t Atoi(std::string_view s);

// s with the first n non-overlapping occurrences of from replaced by to (all when n < 0).
// An empty from inserts to at the start and after each character, up to n times.
std::string Replace(std::string_view s, std::string_view from, std::string_view to, int n);

bool HasPrefix(std::string_view s, std::string_view prefix);
bool HasSuffix(std::string_view s, std::string_view suffix);

}  // namespace tagsift
