#pragma once
// Matching one entry name against a rule's pattern, and checking a pattern before use. Kept
// apart from the folder code so that the preset loader can refuse what would never match.
#include <string_view>

#include "support/error.hpp"

namespace relvet::pattern {

// Matches one entry name: an RE2 search when regex is set, else a glob whose first
// {a,b,...} group is expanded.
Result<bool> MatchPattern(std::string_view name, std::string_view pattern, bool regex);

// Fails when matching with the pattern would fail whatever the name: a regular expression
// that does not compile ("invalid regex pattern: ..."), or a glob, one of its brace
// alternatives, or (for a pattern with '/') its folder or file part that is malformed
// ("syntax error in pattern").
Status CheckPattern(std::string_view pattern, bool regex);

}  // namespace relvet::pattern
