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

Result<CheckedArgument> CheckArgument(const std::string& arg,
                                      const std::function<bool(const std::string&)>& isItem) {
  auto abs = paths::Abs(arg);
  if (!abs) {
    return Fail(fmt::format("Error: failed to resolve path {}: {}\n", TerminalSafe(arg),
                            TerminalSafe(abs.error().Text())));
  }
  struct stat st;
  if (stat(abs->c_str(), &st) != 0) {
    return Fail(fmt::format("Error: {} does not exist: {}\n", TerminalSafe(arg),
                            TerminalSafe(SysError("stat", *abs, errno).Text())));
  }
  if (S_ISDIR(st.st_mode)) return CheckedArgument{std::move(*abs), true};
  // Judged by the name the user gave, as a folder search judges a link by its own name;
  // the check itself refuses what is not a regular file.
  if (isItem && isItem(paths::Base(*abs))) return CheckedArgument{std::move(*abs), false};
  return Fail(fmt::format("Error: {} is not a directory\n", TerminalSafe(arg)));
}

Result<std::string> CheckFolderArgument(const std::string& folder) {
  auto checked = CheckArgument(folder, nullptr);
  if (!checked) return std::unexpected(checked.error());
  return std::move(checked->Path);
}

std::string UnreadFolderWarning(const std::string& path, const std::string& reason) {
  return fmt::format("Warning: {} - folder not searched: {}\n", TerminalSafe(path),
                     TerminalSafe(reason));
}

Status CheckFolders(const std::vector<std::string>& folders, bool quiet, bool recursive,
                    const FolderItems& items) {
  bool failed = false;
  for (const auto& folder : folders) {
    auto arg = CheckArgument(folder, items.IsItem);
    if (!arg) {
      PrintError(arg.error().Text());
      failed = true;
      continue;
    }
    const std::string& abs = arg->Path;
    std::vector<std::string> found;
    if (!arg->IsFolder) {
      // Checked as if found in its folder (the same absolute path), and alone, -r or not.
      found.push_back(abs);
    } else if (recursive) {
      TreeSearch search = items.FindInTree(abs);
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
    } else if (auto inFolder = items.FindInFolder(abs); !inFolder) {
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
