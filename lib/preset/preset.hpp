#pragma once
// The preset file: per category, the rules a release folder must satisfy and whether
// entries no rule accounts for are forbidden.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.hpp"

namespace relvet::preset {

struct Rule {
  std::string Pattern;  // file-name glob, sub-folder glob ("Sample/*.{mkv,mp4}") or regex
  std::string Type;     // "dir" counts folders; anything else counts files
  int64_t Min = 0;      // 0 or less: no lower bound
  int64_t Max = 0;      // 0 or less: no upper bound
  std::string Description;
  bool Regex = false;
};

struct CategoryRules {
  bool DenyUnexpected = false;
  std::vector<Rule> Rules;
};

struct PresetConfig {
  int64_t SchemaVersion = 0;  // read, never checked
  std::map<std::string, CategoryRules, std::less<>> Rules;

  // The category's rules in file order; the view lives as long as this config.
  Result<std::span<const Rule>> GetRulesForCategory(std::string_view category) const;
  bool GetDenyUnexpected(std::string_view category) const;

  // The category keys in byte order, the order every list of them is written in.
  std::vector<std::string> CategoryNames() const;
  // The key a category given by the user names: the exact key, else the one key equal to it
  // without regard to case; none when there is no such key or more than one.
  std::optional<std::string> FindCategory(std::string_view name) const;
};

// Reads and checks the preset file. An empty path finds the default file below the home
// folder, creating it on first use; any other path (with ~ expanded) is the only candidate.
// When this call created the default file, its path goes to *createdPath (when given), even
// if loading then fails; otherwise *createdPath is left empty. When the default file is
// needed but cannot be created, the built-in rules are returned and *fallbackReason (when
// given) says why ("could not create default preset file PATH: REASON"); otherwise it is
// left empty. A named file that cannot be read is an error.
Result<PresetConfig> LoadPresets(std::string_view presetPath, std::string* createdPath = nullptr,
                                 std::string* fallbackReason = nullptr);

// Checks and decodes preset file content (the part of LoadPresets after reading the file).
Result<PresetConfig> ParsePresets(std::string_view content);

// The built-in default preset file, byte for byte.
std::string_view DefaultPresetContent();

// ~/.config/relvet/presets.yaml, with the home folder resolved.
Result<std::string> GetDefaultConfigPath();
// Writes the default file at the default path when nothing is there yet; true when it did.
Result<bool> InitializeDefaultConfig();
// "~", "~/x", "~\x" and "~x" are taken relative to the user's own home folder.
Result<std::string> ExpandPath(std::string_view path);

}  // namespace relvet::preset
