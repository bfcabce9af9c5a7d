#include "sfv/batch.hpp"

#include <utility>

#include "report/display.hpp"
#include "sfv/display.hpp"
#include "sfv/engine.hpp"
#include "sfv/parse.hpp"
#include "folders/driver.hpp"

namespace relvet::checksum {
Result<Verdict> ValidateSingleSFV(const std::string& sfvPath, const CheckSettings& settings) {
  auto file = ParseSFVFile(sfvPath);
  if (!file) return std::unexpected(Wrap("failed to parse SFV file " + sfvPath, file.error()));
  // A single folder's short list is shown as a tree before it is checked.
  std::vector<std::string> tree;
  if (!settings.Recursive && file->Entries.size() <= kFileTreeLimit) {
    for (const SFVEntry& e : file->Entries) tree.push_back(e.Path);
  }
  auto result = WithProgress(settings, std::move(tree), [&](ProgressObserver& observer) {
    return ValidateSFV(std::move(*file), settings.Engine, observer);
  });
  if (!result) return std::unexpected(Wrap("failed to validate SFV", result.error()));
  return DisplayResult(*result, settings);
}

Status ValidateFolders(const std::vector<std::string>& folders, const CheckSettings& settings) {
  return CheckFolders(folders, settings.Quiet, settings.Recursive,
                      {"SFV", HasSFVExtension, FindSFVFiles,
                       [](const std::string& root) { return SearchTree(root, HasSFVExtension); },
                       [&](const std::string& sfv) { return ValidateSingleSFV(sfv, settings); }});
}

}  // namespace relvet::checksum
