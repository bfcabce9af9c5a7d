#pragma once
// Simple (one-to-one) Unicode case mapping and folding.
#include <string>
#include <string_view>

namespace relvet::text {

// Each character mapped on its own; ASCII texts take a byte-wise path. An invalid byte
// comes out as U+FFFD, as with any text that is decoded and encoded again. Sharp s has
// no simple upper-case form and stays as it is.
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
// Equality under simple case folding (".SFV", ".sfv" and ".\u017Ffv" are all equal).
bool EqualFold(std::string_view a, std::string_view b);

}  // namespace relvet::text
