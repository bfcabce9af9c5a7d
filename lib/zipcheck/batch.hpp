#pragma once
// The zip command's batch: every folder argument, every archive in it; an archive given as
// an argument is tested on its own.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/settings.hpp"
#include "report/display.hpp"
#include "support/error.hpp"

namespace relvet::zipcheck {

// Tests the archives of each folder (or the archive named) in turn and prints each report.
// Returns the error "one or more folders had errors" when anything failed.
Status ValidateZIPFolders(const std::vector<std::string>& folders,
                          const engine::CheckSettings& settings);

}  // namespace relvet::zipcheck
