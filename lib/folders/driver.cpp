#include "folders/driver.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "report/display.hpp"
#include "support/paths.hpp"
#include "text/terminal.hpp"

namespace relvet::checksum {
namespace {

using text::TerminalSafe;

void PrintError(const std::string& text) { WriteNotice(text); }

}  // namespace

Result<std::string> CheckFolderArgument(const std::string& folder) {
  auto abs = paths::Abs(folder);
  if (!abs) {
    return Fail(fmt::format("Error: failed to resolve path {}: {}\n", TerminalSafe(folder),
                            TerminalSafe(abs.error().Text())));
  }
  struct stat st;
  if (stat(abs->c_str(), &st) != 0) {
    return Fail(fmt::format("Error: {} does not exist: {}\n", TerminalSafe(folder),
                            TerminalSafe(SysError("stat", *abs, errno).Text())));
  }
  if (!S_ISDIR(st.st_mode)) {
    return Fail(fmt::format("Error: {} is not a directory\n", TerminalSafe(folder)));
  }
  return *abs;
}

std::string UnreadFolderWarning(const std::string& path, const std::string& reason) {
  return fmt::format("Warning: {} - folder not searched: {}\n", TerminalSafe(path),
                     TerminalSafe(reason));
}

Status CheckFolders(const std::vector<std::string>& folders, bool quiet, bool recursive,
                    const FolderItems& items) {
  bool failed = false;
  for (const auto& folder : folders) {
    auto abs = CheckFolderArgument(folder);
    if (!abs) {
      PrintError(abs.error().Text());
      failed = true;
      continue;
    }
    std::vector<std::string> found;
    if (recursive) {
      TreeSearch search = items.FindInTree(*abs);
      // Even when quiet: it is the only word on why the run fails.
      for (const auto& unread : search.Unread) {
        PrintError(UnreadFolderWarning(unread.Path, unread.Reason));
        failed = true;
      }
      found = std::move(search.Found);
      if (found.empty()) {
        if (!quiet) {
          PrintError(fmt::format("No {} files found in {}\n", items.Kind, TerminalSafe(folder)));
        }
        failed = true;
      }
    } else if (auto inFolder = items.FindInFolder(*abs); !inFolder) {
      PrintError(fmt::format("Error: {}\n", TerminalSafe(inFolder.error().Text())));
      failed = true;
    } else {
      found = std::move(*inFolder);
    }
    for (const auto& path : found) {
      auto r = items.Check(path);
      if (!r) {
        PrintError(fmt::format("Error: {}\n", TerminalSafe(r.error().Text())));
        failed = true;
      } else if (*r == Verdict::Failed) {
        failed = true;
      }
    }
  }
  if (failed) return Fail("one or more folders had errors");
  return {};
}

}  // namespace relvet::checksum
