#pragma once
// White space in the Unicode sense, as release tools split and trim lines.
#include <string_view>
#include <vector>

namespace relvet::text {

// Tab, LF, VT, FF, CR, blank, NEL, NBSP and the Z category.
bool IsSpace(char32_t r);
// s without white space at either end; an invalid byte is not white space.
std::string_view TrimSpace(std::string_view s);
// Splits at runs of white space, dropping empty fields.
std::vector<std::string_view> Fields(std::string_view s);

}  // namespace relvet::text
