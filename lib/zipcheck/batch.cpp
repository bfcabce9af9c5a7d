#include "zipcheck/batch.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "folders/driver.hpp"
#include "report/display.hpp"
#include "zipcheck/engine.hpp"
#include "zipcheck/report.hpp"

namespace relvet::checksum {

Result<Verdict> ValidateSingleZIP(const std::string& zipPath, const CheckSettings& settings) {
  auto listed = ListZIPFile(zipPath);
  if (!listed) {
    ZIPValidationResult unlisted;
    unlisted.ZIPFile.Path = zipPath;
    unlisted.InvalidEntries = 1;
    unlisted.Errors.push_back(listed.error());
    return DisplayZIPResult(unlisted, settings);
  }
  auto result = WithProgress(settings, {}, [&](ProgressObserver& observer) {
    return ValidateListedZIP(std::move(*listed), settings.Engine, observer);
  });
  if (!result) return std::unexpected(Wrap("failed to validate ZIP", result.error()));
  return DisplayZIPResult(*result, settings);
}

Status ValidateZIPFolders(const std::vector<std::string>& folders, const CheckSettings& settings) {
  return CheckFolders(folders, settings.Quiet, settings.Recursive,
                      {"ZIP", HasZIPExtension, FindZIPFiles,
                       [](const std::string& root) { return SearchTree(root, HasZIPExtension); },
                       [&](const std::string& zip) { return ValidateSingleZIP(zip, settings); }});
}

}  // namespace relvet::checksum
