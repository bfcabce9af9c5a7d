#include "checksum/zip_batch.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "checksum/batch.hpp"
#include "checksum/display.hpp"
#include "checksum/zip_engine.hpp"
#include "checksum/zip_report.hpp"

namespace relvet::checksum {
namespace {

void printError(const std::string& text) {
  std::fflush(stdout);
  writeOut(stderr, text);
}

}  // namespace

Result<bool> validateSingleZIP(const std::string& zipPath, int64_t workers, int64_t bufferSize,
                               bool verbose, bool quiet, bool recursive,
                               const std::string& outputFormat) {
  auto listed = listZIPFile(zipPath);
  if (!listed) {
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
  bool failed = false;
  for (const auto& folder : folders) {
    auto abs = checkFolderArgument(folder);
    if (!abs) {
      printError(abs.error().text());
      failed = true;
      continue;
    }
    std::vector<std::string> archives;
    if (recursive) {
      archives = *FindZIPFilesRecursive(*abs);
      if (archives.empty()) {
        if (!quiet) printError(fmt::format("No ZIP files found in {}\n", folder));
        failed = true;
      }
    } else {
      auto found = FindZIPFiles(*abs);
      if (!found) {
        printError(fmt::format("Error: {}\n", found.error().text()));
        failed = true;
      } else {
        archives = std::move(*found);
      }
    }
    for (const auto& zip : archives) {
      auto r = validateSingleZIP(zip, workers, bufferSize, verbose, quiet, recursive,
                                 outputFormat);
      if (!r) {
        printError(fmt::format("Error: {}\n", r.error().text()));
        failed = true;
      } else if (*r) {
        failed = true;
      }
    }
  }
  if (failed) return fail("one or more folders had errors");
  return {};
}

}  // namespace relvet::checksum
