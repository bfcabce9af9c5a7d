#pragma once
#include <string>
#include <vector>

namespace relvet::cmd {

// The categories of the preset file validate would read with this --preset value, for
// completing --overwrite. Reads only: the default file is not created for it, the built-in
// rules stand in for a missing one. Nothing when the file cannot be read.
std::vector<std::string> PresetCategories(const std::string& presetPath);

}  // namespace relvet::cmd
