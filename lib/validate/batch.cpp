/*
 * Runs the validate command over its folder arguments. ValidateFolders copies the options, lets
 * LoadRunPresets load the preset and settle the forced category in that copy, then passes
 * callbacks to folders::CheckFolders. The checking callback goes through ValidateSingleFolder,
 * which picks a category, validates, prints and returns the verdict that is added to the tally.
 * The presets have to come first, because DetectCategory later returns a forced category as it
 * stands, without looking it up.
 */
#include "validate/batch.hpp"

#include <fmt/format.h>

#include "folders/driver.hpp"
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "text/terminal.hpp"
#include "validate/categories.hpp"
#include "validate/display.hpp"

namespace relvet::validate {
namespace {

using text::TerminalSafe;

// An --overwrite value that names no category of the preset; the list shows what would do.
std::string UnknownCategoryMessage(const std::string& forced, const preset::PresetConfig& config) {
  std::string message =
      fmt::format("invalid category '{}': category not found in preset configuration", forced);
  const std::string categories = CategoryList(config);
  if (!categories.empty()) message += fmt::format(" (categories: {})", categories);
  return message;
}

}  // namespace

report::Verdict ValidateSingleFolder(const std::string& folderPath,
                                     const preset::PresetConfig& config,
                                     const ValidateOptions& options) {
  std::string category = DetectCategory(folderPath, options.ForcedCategory);
  // Empty only when no category was forced and the folder's name reads as none.
  if (category.empty()) {
    ShowUnknownCategory(folderPath, config, options);
    // The hint does not change the outcome: a folder without a category fails even if its
    // sub-folders read as releases.
    if (HoldsReleaseFolders(folderPath)) {
      report::Diagnostics::Run().Notice(
          fmt::format("  ({} holds release folders: use -r)\n", TerminalSafe(folderPath)));
    }
    return report::Verdict::Failed;
  }
  return DisplayResult(ValidateFolder(folderPath, config, category), options);
}

Result<preset::PresetConfig> LoadRunPresets(ValidateOptions& options) {
  std::string created, fallback;
  auto config = preset::LoadPresets(options.PresetPath, &created, &fallback);
  // Both messages are shown before config is checked, so they appear even when loading ends in an
  // error.
  if (!created.empty()) ShowPresetCreated(created, options);
  // Even when quiet: the user's own preset is not what the run checks against.
  if (!fallback.empty()) {
    report::Diagnostics::Run().Warning(
        fmt::format("Warning: {}; using the built-in rules\n", TerminalSafe(fallback)));
  }
  if (!config) return std::unexpected(Wrap("failed to load presets", config.error()));
  if (!options.ForcedCategory.empty()) {
    auto key = config->FindCategory(options.ForcedCategory);
    if (!key) return Fail(UnknownCategoryMessage(options.ForcedCategory, *config));
    // Changes the caller's options, so that later steps use the preset's spelling: with a key
    // "app", a given "APP" becomes "app".
    options.ForcedCategory = *key;
  }
  return config;
}

Status ValidateFolders(const std::vector<std::string>& folders, const ValidateOptions& options) {
  report::Diagnostics::Run().Begin();
  // LoadRunPresets may rewrite ForcedCategory, so it gets a copy; from here on use run, since
  // options still holds the value as given.
  ValidateOptions run = options;
  auto config = LoadRunPresets(run);
  if (!config) return std::unexpected(config.error());
  folders::FolderItems items;
  // Same argument checks and messages as the sfv command; a folder argument with nothing to
  // check fails the run, as sfv -r and zip -r do.
  items.NothingFound = "No valid release folders found in ";
  items.FindInFolder = [](const std::string& dir) -> Result<std::vector<std::string>> {
    // The folder argument is itself the one item to check, whatever its name, so nothing is listed
    // here and this step cannot fail.
    return std::vector<std::string>{dir};
  };
  items.FindInTree = SearchReleaseFolders;
  // Holds references to the locals config and run, so items must not be used after this function
  // returns.
  items.CheckInTurn = [&](const std::string& path, size_t, report::Tally& tally) {
    const report::Verdict v = ValidateSingleFolder(path, *config, run);
    tally.Add(v);
    return v;
  };
  if (report::WantsTally(run.Format, run.Quiet, run.Recursive, folders.size())) {
    items.TallyNoun = "folders";
  }
  return folders::CheckFolders(folders, run.Recursive, items);
}

}  // namespace relvet::validate
