#pragma once
// The folder driver every checking command shares: each folder argument in turn, the items
// found in it (or in its whole tree), never stopping at the first problem.
#include <functional>
#include <string>
#include <vector>

#include "folders/discover.hpp"
#include "support/error.hpp"

namespace relvet::checksum {

// How one command finds its items in a folder and checks one item.
struct FolderItems {
  const char* kind;  // "SFV" or "ZIP", for "No %s files found in %s"
  std::function<Result<std::vector<std::string>>(const std::string& dir)> findInFolder;
  std::function<TreeSearch(const std::string& root)> findInTree;
  // Checks and prints one item; the value says whether anything failed.
  std::function<Result<bool>(const std::string& path)> check;
};

// Every folder argument in turn, every item in it. Returns "one or more folders had errors"
// when anything failed.
Status checkFolders(const std::vector<std::string>& folders, bool quiet, bool recursive,
                    const FolderItems& items);

// Absolute path of a folder argument, or the complete "Error: ..." line explaining why it
// cannot be checked (shared by the folder-checking commands).
Result<std::string> checkFolderArgument(const std::string& folder);

// The warning line for a folder a recursive search could not look into.
std::string unreadFolderWarning(const std::string& path, const std::string& reason);

}  // namespace relvet::checksum
