#pragma once
// Console output of a folder check: the text report in the shared colour roles.
#include "report/color.hpp"
#include "validate/types.hpp"

namespace relvet::validate {

using color::headerColor;
using color::noteColor;
using color::successColor;
using color::labelColor;
using color::errorColor;

// The coloured text report of one folder (what text mode writes when not quiet).
std::string formatTextReport(const ValidationResult& result, bool verbose);

// Prints one folder's outcome in the run's format; true when the folder failed or its
// report could not be written.
bool DisplayResult(const ValidationResult& result, const ValidateOptions& options);

}  // namespace relvet::validate
