/*
 * Runs the SFV check over the folder arguments and supplies the batch loop that other
 * folder-checking commands can reuse. Each argument is resolved to an absolute directory, searched
 * for items, and every item found is passed to the caller's check function. Problems are printed
 * to standard error as they occur and remembered in one flag, so later folders are still
 * processed. The final status reports only that something failed, since the details are already
 * out.
 */
#include "checksum/batch.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "checksum/display.hpp"
#include "checksum/sfv_engine.hpp"
#include "checksum/sfv_parse.hpp"
#include "support/paths.hpp"
#include "support/terminal_text.hpp"

namespace relvet::checksum {
namespace {

using support::TerminalSafe;

// Flushing standard output first keeps an error after the reports that precede it when both
// streams go to the same place.
void printError(const std::string& text) {
  std::fflush(stdout);
  writeOut(stderr, text);
}

}  // namespace

Result<bool> validateSingleSFV(const std::string& sfvPath, const CheckSettings& settings) {
  auto file = ParseSFVFile(sfvPath);
  if (!file) return std::unexpected(wrap("failed to parse SFV file " + sfvPath, file.error()));
  // A single folder's short list is shown as a tree before it is checked.
  std::vector<SFVEntry> tree;
  // The entries are copied because the check below takes the parsed file by move. A recursive run
  // or a longer list leaves the tree empty.
  if (!settings.recursive && file->Entries.size() <= kFileTreeLimit) tree = file->Entries;
  auto result = WithProgress(settings, std::move(tree), [&](ProgressObserver& observer) {
    return ValidateSFV(std::move(*file), settings.engine, observer);
  });
  // An error here means that the check could not be carried out. Files that fail the check come
  // back inside the result and reach the caller as the value of DisplayResult.
  if (!result) return std::unexpected(wrap("failed to validate SFV", result.error()));
  return DisplayResult(*result, settings);
}

// The error text is already a whole line with its prefix and newline, so callers print it
// unchanged, unlike the errors from finding or checking items.
Result<std::string> checkFolderArgument(const std::string& folder) {
  auto abs = paths::Abs(folder);
  if (!abs) {
    return fail(fmt::format("Error: failed to resolve path {}: {}\n", TerminalSafe(folder),
                            TerminalSafe(abs.error().text())));
  }
  struct stat st;
  // stat follows symbolic links, so a link to a directory is accepted as a folder argument.
  if (stat(abs->c_str(), &st) != 0) {
    return fail(fmt::format("Error: {} does not exist: {}\n", TerminalSafe(folder),
                            TerminalSafe(sysError("stat", *abs, errno).text())));
  }
  if (!S_ISDIR(st.st_mode)) {
    return fail(fmt::format("Error: {} is not a directory\n", TerminalSafe(folder)));
  }
  return *abs;
}

std::string unreadFolderWarning(const std::string& path, const std::string& reason) {
  return fmt::format("Warning: {} - folder not searched: {}\n", TerminalSafe(path),
                     TerminalSafe(reason));
}

Status checkFolders(const std::vector<std::string>& folders, bool quiet, bool recursive,
                    const FolderItems& items) {
  bool failed = false;
  for (const auto& folder : folders) {
    auto abs = checkFolderArgument(folder);
    if (!abs) {
      printError(abs.error().text());
      failed = true;
      continue;
    }
    std::vector<std::string> found;
    if (recursive) {
      // An unreadable subfolder marks the run as failed but does not discard the files found
      // elsewhere in the tree; they are still checked below.
      TreeSearch search = items.findInTree(*abs);
      // Even when quiet: it is the only word on why the run fails.
      for (const auto& unread : search.unread) {
        printError(unreadFolderWarning(unread.path, unread.reason));
        failed = true;
      }
      found = std::move(search.found);
      if (found.empty()) {
        if (!quiet) {
          printError(fmt::format("No {} files found in {}\n", items.kind, TerminalSafe(folder)));
        }
        // Finding nothing in a recursive search counts as a failure even when quiet suppresses the
        // message.
        failed = true;
      }
    } else if (auto inFolder = items.findInFolder(*abs); !inFolder) {
      printError(fmt::format("Error: {}\n", TerminalSafe(inFolder.error().text())));
      failed = true;
    } else {
      found = std::move(*inFolder);
    }
    for (const auto& path : found) {
      auto r = items.check(path);
      if (!r) {
        printError(fmt::format("Error: {}\n", TerminalSafe(r.error().text())));
        failed = true;
      } else if (*r) {
        // A true value means the item was checked and had failures. Only the flag is set, because
        // check prints its own report; the branch above handles items that could not be checked at
        // all.
        failed = true;
      }
    }
  }
  if (failed) return fail("one or more folders had errors");
  return {};
}

Status ValidateFolders(const std::vector<std::string>& folders, const CheckSettings& settings) {
  // The lambdas borrow settings by reference, which is enough because checkFolders calls them
  // before it returns.
  return checkFolders(folders, settings.quiet, settings.recursive,
                      {"SFV", FindSFVFiles,
                       [](const std::string& root) { return searchTree(root, hasSFVExtension); },
                       [&](const std::string& sfv) { return validateSingleSFV(sfv, settings); }});
}

}  // namespace relvet::checksum
