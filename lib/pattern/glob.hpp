#pragma once
#include <string_view>

#include "support/error.hpp"

namespace relvet::pattern {

// Matches a whole entry name against a shell-style glob, byte for byte and case-sensitive.
// `*` is any run of characters and `?` one UTF-8 character, neither ever the path
// separator; `[...]` and `[^...]` are classes of characters and ranges; a backslash is an
// ordinary character. An empty or unterminated class, or a range without an end, is the
// error "syntax error in pattern".
Result<bool> GlobMatch(std::string_view pattern, std::string_view name);

}  // namespace relvet::pattern
