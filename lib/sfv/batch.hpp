#pragma once
// The sfv command's batch: every folder argument, every SFV file in it; an SFV file given
// as an argument is checked on its own.
#include <string>
#include <vector>

#include "engine/settings.hpp"
#include "report/display.hpp"
#include "support/error.hpp"

namespace relvet::sfv {

// Checks the SFV files of each folder (or the SFV file named) in turn and prints each report.
// Returns the error "one or more folders had errors" when anything failed.
Status ValidateFolders(const std::vector<std::string>& folders,
                       const engine::CheckSettings& settings);

}  // namespace relvet::sfv
