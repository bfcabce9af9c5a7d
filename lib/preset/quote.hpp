#pragma once
#include <string>
#include <string_view>

namespace relvet::preset {

// The text in double quotes with escapes: \" \\ \a \b \f \n \r \t \v, \xNN for bytes
// that are not UTF-8, \uNNNN or \UNNNNNNNN for characters that are not printable.
std::string Quote(std::string_view text);

}  // namespace relvet::preset
