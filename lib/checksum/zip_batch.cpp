/*
 * Checks the ZIP archives of a list of folders and displays an outcome for each.
 * ValidateZIPFolders gives checkFolders a label, two ways to find archives and a callback. The
 * callback runs validateSingleZIP, which lists one archive, has the listing validated and passes
 * the result to DisplayZIPResult.
 */
#include "checksum/zip_batch.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "checksum/batch.hpp"
#include "checksum/display.hpp"
#include "checksum/zip_engine.hpp"
#include "checksum/zip_report.hpp"

namespace relvet::checksum {
Result<bool> validateSingleZIP(const std::string& zipPath, int64_t workers, int64_t bufferSize,
                               bool verbose, bool quiet, bool recursive,
                               const std::string& outputFormat) {
  auto listed = listZIPFile(zipPath);
  if (!listed) {
    // An archive that can't be listed becomes a result with one invalid entry, so it is reported
    // in the chosen format like the others.
    ZIPValidationResult unlisted;
    unlisted.ZIPFile.Path = zipPath;
    unlisted.InvalidEntries = 1;
    unlisted.Errors.push_back(listed.error());
    return DisplayZIPResult(unlisted, workers, bufferSize, verbose, quiet, recursive,
                            outputFormat);
  }
  auto result = validateListedZIP(std::move(*listed), workers, bufferSize, verbose, quiet,
                                  recursive, outputFormat);
  if (!result) return std::unexpected(wrap("failed to validate ZIP", result.error()));
  return DisplayZIPResult(*result, workers, bufferSize, verbose, quiet, recursive, outputFormat);
}

Status ValidateZIPFolders(const std::vector<std::string>& folders, int64_t workers,
                          int64_t bufferSize, bool verbose, bool quiet, bool recursive,
                          const std::string& outputFormat) {
  // The last callback holds the options by reference and must not be used after this call returns.
  return checkFolders(folders, quiet, recursive,
                      {"ZIP", FindZIPFiles,
                       [](const std::string& root) { return searchTree(root, hasZIPExtension); },
                       [&](const std::string& zip) {
                         return validateSingleZIP(zip, workers, bufferSize, verbose, quiet,
                                                  recursive, outputFormat);
                       }});
}

}  // namespace relvet::checksum
