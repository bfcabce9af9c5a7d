#include "validate/batch.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "folders/driver.hpp"
#include "text/terminal.hpp"
#include "validate/categories.hpp"
#include "validate/display.hpp"

namespace relvet::validate {
namespace {

using text::TerminalSafe;

// Diagnostics follow whatever report text came before them.
void printError(const std::string& text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

bool validateSingleFolder(const std::string& folderPath, const preset::PresetConfig& config,
                          const ValidateOptions& options) {
  std::string category = DetectCategory(folderPath, options.ForcedCategory);
  if (category.empty()) {
    if (!options.Quiet) {
      printError(fmt::format("Warning: {} - unknown or unsupported release category\n",
                             TerminalSafe(folderPath)));
    }
    return false;
  }
  return !DisplayResult(ValidateFolder(folderPath, config, category), options);
}

Status ValidateFolders(const std::vector<std::string>& folders, const ValidateOptions& options) {
  auto config = preset::LoadPresets(options.PresetPath);
  if (!config) return std::unexpected(wrap("failed to load presets", config.error()));
  const std::string& forced = options.ForcedCategory;
  if (!forced.empty() && !config->Rules.contains(forced)) {
    return fail(fmt::format(
        "invalid category '{}': category not found in preset configuration", forced));
  }
  bool failed = false;
  for (const auto& folder : folders) {
    // Same argument checks and messages as the sfv command.
    auto abs = checksum::checkFolderArgument(folder);
    if (!abs) {
      printError(abs.error().text());
      failed = true;
      continue;
    }
    if (!options.Recursive) {
      if (!validateSingleFolder(*abs, *config, options)) failed = true;
      continue;
    }
    auto search = SearchReleaseFolders(*abs);
    // Even when quiet: it is the only word on why the run fails.
    for (const auto& unread : search.unread) {
      printError(checksum::unreadFolderWarning(unread.path, unread.reason));
      failed = true;
    }
    const auto& releases = search.found;
    if (releases.empty() && !options.Quiet) {
      printError(fmt::format("No valid release folders found in {}\n", TerminalSafe(folder)));
    }
    for (const auto& release : releases) {
      if (!validateSingleFolder(release, *config, options)) failed = true;
    }
  }
  if (failed) return fail("one or more folders had errors");
  return {};
}

}  // namespace relvet::validate
