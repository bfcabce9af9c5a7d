#pragma once
// The folder driver every checking command shares: each folder argument in turn, the items
// found in it (or in its whole tree), never stopping at the first problem.
#include <functional>
#include <string>
#include <vector>

#include "folders/discover.hpp"
#include "report/display.hpp"
#include "support/error.hpp"

namespace relvet::checksum {

// How one command finds its items in a folder and checks one item.
struct FolderItems {
  const char* Kind;  // "SFV" or "ZIP", for "No %s files found in %s"
  // Whether a file argument, by its name, is one of the items: it is then checked alone.
  std::function<bool(const std::string& name)> IsItem;
  std::function<Result<std::vector<std::string>>(const std::string& dir)> FindInFolder;
  std::function<TreeSearch(const std::string& root)> FindInTree;
  // Checks and prints one item.
  std::function<Result<Verdict>(const std::string& path)> Check;
};

// Every argument in turn: every item in a folder, or the item a file argument names.
// Returns "one or more folders had errors" when anything failed.
Status CheckFolders(const std::vector<std::string>& folders, bool quiet, bool recursive,
                    const FolderItems& items);

// A command-line argument once looked up: a folder to search, or one item to check.
struct CheckedArgument {
  std::string Path;  // absolute and cleaned
  bool IsFolder = true;
};

// What an argument names, or the complete "Error: ..." line explaining why it cannot be
// checked. A file passes only when isItem accepts its name (no isItem: folders only).
Result<CheckedArgument> CheckArgument(const std::string& arg,
                                      const std::function<bool(const std::string&)>& isItem);

// Absolute path of a folder argument, or the complete "Error: ..." line explaining why it
// cannot be checked (shared by the folder-checking commands).
Result<std::string> CheckFolderArgument(const std::string& folder);

// The warning line for a folder a recursive search could not look into.
std::string UnreadFolderWarning(const std::string& path, const std::string& reason);

}  // namespace relvet::checksum
