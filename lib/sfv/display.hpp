#pragma once
// The text report of one SFV file.
#include <string>

#include "engine/settings.hpp"
#include "report/display.hpp"
#include "sfv/types.hpp"

namespace relvet::sfv {

// The text report of one SFV file; verbose lists every entry.
std::string FormatSFVReport(const ValidationResult& result, bool verbose);

// Prints the outcome of one SFV file in the run's format; Failed when any entry failed or the
// report could not be written.
report::Verdict DisplayResult(const ValidationResult& result,
                              const engine::CheckSettings& settings);

}  // namespace relvet::sfv
