#pragma once
// Lexical path helpers for '/'-separated paths (POSIX).
#include <string>
#include <string_view>

#include "error.hpp"

namespace relvet::paths {

// Shortest equivalent path: repeated separators collapse, "." elements go,
// ".." removes the element before it; "" becomes ".".
std::string Clean(std::string_view path);
// a + "/" + b, cleaned. b is never treated as absolute.
std::string Join(std::string_view a, std::string_view b);
// Join for a folder that is clean already (as Clean gives it) and one plain name (no '/',
// not "." or ".."), which need no cleaning.
std::string JoinPlain(std::string_view folder, std::string_view name);
// Everything but the last element, cleaned ("." when there is none).
std::string Dir(std::string_view path);
// Last element, ignoring trailing separators ("." for "", "/" for "/").
std::string Base(std::string_view path);
// Absolute and cleaned, relative paths taken from the current directory.
Result<std::string> Abs(std::string_view path);
// target expressed relative to base, lexically. Both must be both absolute or both relative.
Result<std::string> Rel(std::string_view base, std::string_view target);
// ".ext" of the last element (from its last '.'), "" when it has no '.'.
std::string Ext(std::string_view path);

}  // namespace relvet::paths
