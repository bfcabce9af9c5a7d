#pragma once
// Programming errors (a malformed built-in pattern, a tag made with too few values) are
// not reported as values: they print their message and stop the program.
#include <string_view>

namespace tagsift {

[[noreturn]] void Fatal(std::string_view message);

}  // namespace tagsift
