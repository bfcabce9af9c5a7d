#include "folders/driver.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "report/display.hpp"
#include "text/terminal.hpp"
#include "support/paths.hpp"

namespace relvet::checksum {
namespace {

using text::TerminalSafe;

void printError(const std::string& text) {
  std::fflush(stdout);
  writeOut(stderr, text);
}

}  // namespace

Result<std::string> checkFolderArgument(const std::string& folder) {
  auto abs = paths::Abs(folder);
  if (!abs) {
    return fail(fmt::format("Error: failed to resolve path {}: {}\n", TerminalSafe(folder),
                            TerminalSafe(abs.error().text())));
  }
  struct stat st;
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
        failed = true;
      }
    }
  }
  if (failed) return fail("one or more folders had errors");
  return {};
}

}  // namespace relvet::checksum
