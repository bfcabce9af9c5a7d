#pragma once
// The folder searches of the SFV and ZIP checks.
#include <functional>
#include <string>
#include <vector>

#include "support/error.hpp"

namespace relvet::folders {

// Non-folder entries of dir whose name passes match, as dir joined with the name.
// An empty result is an error with notFoundMessage followed by dir.
Result<std::vector<std::string>> FindFiles(const std::string& dir,
                                           const std::function<bool(const std::string&)>& match,
                                           const std::string& notFoundMessage);

// A folder of a tree that could not be listed, and why ("permission denied").
struct UnreadFolder {
  std::string Path;
  std::string Reason;
};

// What a tree walk found, and the folders it could not look into.
struct TreeSearch {
  std::vector<std::string> Found;
  std::vector<UnreadFolder> Unread;
};

// Depth-first walk in name order below root (root included) that collects non-folder paths
// whose base name passes match. A root that is a link to a folder is searched; links below
// it are never followed. Folders that cannot be listed are skipped with everything below
// them and named in `unread`.
TreeSearch SearchTree(const std::string& root,
                      const std::function<bool(const std::string&)>& match);

}  // namespace relvet::folders
