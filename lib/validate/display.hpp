#pragma once
// Console output of a folder check: the text report in the shared colour roles.
#include "report/color.hpp"
#include "validate/types.hpp"

namespace relvet::validate {

using color::kHeaderColor;
using color::kNoteColor;
using color::kSuccessColor;
using color::kLabelColor;
using color::kErrorColor;

// The coloured text report of one folder (what text mode writes when not quiet).
std::string FormatTextReport(const ValidationResult& result, bool verbose);

// Prints one folder's outcome in the run's format; true when the folder failed or its
// report could not be written.
bool DisplayResult(const ValidationResult& result, const ValidateOptions& options);

}  // namespace relvet::validate
