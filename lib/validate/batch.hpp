#pragma once
// The validate command's batch: every folder argument, every release folder in it.
#include <string>
#include <vector>

#include "fs/list_dir.hpp"
#include "preset/preset.hpp"
#include "report/display.hpp"
#include "support/error.hpp"
#include "validate/types.hpp"

namespace relvet::validate {

// Loads the preset file once, then checks and prints each folder in turn. Returns the error
// "one or more folders had errors" when any folder failed, or the error that stopped the run
// before the first folder (an unloadable preset, an unknown forced category).
Status ValidateFolders(const std::vector<std::string>& folders, const ValidateOptions& options);

// The presets of a run: says when the default file was created (text runs), and resolves
// options.ForcedCategory to the preset's own key (exact, else the one key equal without regard
// to case); an unknown one fails with the list of categories.
Result<preset::PresetConfig> LoadRunPresets(ValidateOptions& options);

// Detects, checks and prints one folder.
report::Verdict ValidateSingleFolder(const std::string& folderPath,
                                     const preset::PresetConfig& config,
                                     const ValidateOptions& options);

// Checks one folder against one category's rules; prints nothing and never fails as a call.
// Folders are listed through cache when there is one.
ValidationResult ValidateFolder(const std::string& folderPath, const preset::PresetConfig& config,
                                const std::string& category, fs::ListingCache* cache = nullptr);

}  // namespace relvet::validate
