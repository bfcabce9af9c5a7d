#include "validate/batch.hpp"

#include <fmt/format.h>

#include "folders/driver.hpp"
#include "report/display.hpp"
#include "text/terminal.hpp"
#include "validate/categories.hpp"
#include "validate/display.hpp"

namespace relvet::validate {
namespace {

using text::TerminalSafe;

// Diagnostics follow whatever report text came before them.
void PrintError(const std::string& text) { checksum::WriteNotice(text); }

}  // namespace

checksum::Verdict ValidateSingleFolder(const std::string& folderPath,
                                       const preset::PresetConfig& config,
                                       const ValidateOptions& options) {
  std::string category = DetectCategory(folderPath, options.ForcedCategory);
  if (category.empty()) {
    if (!options.Quiet) {
      PrintError(fmt::format("Warning: {} - unknown or unsupported release category\n",
                             TerminalSafe(folderPath)));
    }
    return checksum::Verdict::Failed;
  }
  return DisplayResult(ValidateFolder(folderPath, config, category), options);
}

Status ValidateFolders(const std::vector<std::string>& folders, const ValidateOptions& options) {
  auto config = preset::LoadPresets(options.PresetPath);
  if (!config) return std::unexpected(Wrap("failed to load presets", config.error()));
  const std::string& forced = options.ForcedCategory;
  if (!forced.empty() && !config->Rules.contains(forced)) {
    return Fail(
        fmt::format("invalid category '{}': category not found in preset configuration", forced));
  }
  bool failed = false;
  for (const auto& folder : folders) {
    // Same argument checks and messages as the sfv command.
    auto abs = checksum::CheckFolderArgument(folder);
    if (!abs) {
      PrintError(abs.error().Text());
      failed = true;
      continue;
    }
    if (!options.Recursive) {
      if (ValidateSingleFolder(*abs, *config, options) == checksum::Verdict::Failed) failed = true;
      continue;
    }
    auto search = SearchReleaseFolders(*abs);
    // Even when quiet: it is the only word on why the run fails.
    for (const auto& unread : search.Unread) {
      PrintError(checksum::UnreadFolderWarning(unread.Path, unread.Reason));
      failed = true;
    }
    const auto& releases = search.Found;
    if (releases.empty() && !options.Quiet) {
      PrintError(fmt::format("No valid release folders found in {}\n", TerminalSafe(folder)));
    }
    for (const auto& release : releases) {
      if (ValidateSingleFolder(release, *config, options) == checksum::Verdict::Failed) {
        failed = true;
      }
    }
  }
  if (failed) return Fail("one or more folders had errors");
  return {};
}

}  // namespace relvet::validate
