#pragma once
// Console output of a folder check: the module's colour roles and the text report.
#include "support/color.hpp"
#include "validate/types.hpp"

namespace relvet::validate {

inline constexpr color::Colorer headerColor{color::Magenta};
inline constexpr color::Colorer noteColor{color::Yellow};
inline constexpr color::Colorer successColor{color::Green};
inline constexpr color::Colorer labelColor{color::Cyan};
inline constexpr color::Colorer errorColor{color::Red};

// The coloured text report of one folder (what text mode writes when not quiet).
std::string formatTextReport(const ValidationResult& result, bool verbose);

// Prints one folder's outcome in the run's format; true when the folder failed or its
// report could not be written.
bool DisplayResult(const ValidationResult& result, const ValidateOptions& options);

}  // namespace relvet::validate
