#include "zipcheck/batch.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "folders/driver.hpp"
#include "report/display.hpp"
#include "zipcheck/engine.hpp"
#include "zipcheck/report.hpp"

namespace relvet::checksum {

Result<bool> validateSingleZIP(const std::string& zipPath, const CheckSettings& settings) {
  auto listed = listZIPFile(zipPath);
  if (!listed) {
    ZIPValidationResult unlisted;
    unlisted.ZIPFile.Path = zipPath;
    unlisted.InvalidEntries = 1;
    unlisted.Errors.push_back(listed.error());
    return DisplayZIPResult(unlisted, settings);
  }
  auto result = WithProgress(settings, {}, [&](ProgressObserver& observer) {
    return validateListedZIP(std::move(*listed), settings.engine, observer);
  });
  if (!result) return std::unexpected(wrap("failed to validate ZIP", result.error()));
  return DisplayZIPResult(*result, settings);
}

Status ValidateZIPFolders(const std::vector<std::string>& folders, const CheckSettings& settings) {
  return checkFolders(folders, settings.quiet, settings.recursive,
                      {"ZIP", FindZIPFiles,
                       [](const std::string& root) { return searchTree(root, hasZIPExtension); },
                       [&](const std::string& zip) { return validateSingleZIP(zip, settings); }});
}

}  // namespace relvet::checksum
