#pragma once
// Console output of a folder check: the text report in the shared colour roles.
#include <string>

#include "preset/preset.hpp"
#include "report/color.hpp"
#include "report/display.hpp"
#include "validate/types.hpp"

namespace relvet::validate {

using report::color::kErrorColor;
using report::color::kHeaderColor;
using report::color::kLabelColor;
using report::color::kNoteColor;
using report::color::kSuccessColor;

// The coloured text report of one folder (what text mode writes when not quiet).
std::string FormatTextReport(const ValidationResult& result, bool verbose);

// Prints one folder's outcome in the run's format; Failed when the folder failed or its
// report could not be written.
report::Verdict DisplayResult(const ValidationResult& result, const ValidateOptions& options);

// Says once, in text runs that are not quiet, that this run wrote the default preset file.
void ShowPresetCreated(const std::string& path, const ValidateOptions& options);

// The warning for a folder whose name reads as no category (not when quiet) and, in text
// runs, the hint on how to check it anyway.
void ShowUnknownCategory(const std::string& folderPath, const preset::PresetConfig& config,
                         const ValidateOptions& options);

}  // namespace relvet::validate
