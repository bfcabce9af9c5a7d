#pragma once
// Writers of the alternation expressions that lexers compile from tag-information rows.
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/taginfo/taginfo.hpp"

namespace tagsift::reutil {

// The texts joined with "|", each wrapped as \Q...\E (taken literally) when quote is set.
std::string Join(bool quote, const std::vector<std::string>& texts);

// "(" + Join + ")" with parts chosen by letters in flags, in this order whatever the order
// of the letters: "i" gives (?i), "^" an anchor, "a" \b before the group, "q" quoting,
// "b" \b after the group, "$" an end anchor. Group 1 is the alternation.
std::string Build(std::string_view flags, const std::vector<std::string>& texts);

// Build over the rows' recognising expressions, in row order.
std::string Taginfo(std::string_view flags, const taginfo::Rows& rows);

}  // namespace tagsift::reutil
