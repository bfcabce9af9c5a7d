#include "folders/discover.hpp"

#include "folders/walk.hpp"
#include "fs/list_dir.hpp"
#include "support/paths.hpp"

namespace relvet::folders {

Result<std::vector<std::string>> FindFiles(const std::string& dir,
                                           const std::function<bool(const std::string&)>& match,
                                           const std::string& notFoundMessage) {
  auto entries = fs::ListDir(dir, [&](const fs::DirEntry& e) { return !e.IsDir && match(e.Name); });
  if (!entries) return std::unexpected(Wrap("failed to read directory", entries.error()));
  std::vector<std::string> found;
  for (const auto& e : *entries) found.push_back(paths::Join(dir, e.Name));
  if (found.empty()) return Fail(notFoundMessage + dir);
  return found;
}

TreeSearch SearchTree(const std::string& root,
                      const std::function<bool(const std::string&)>& match) {
  TreeSearch search;
  TreeWalk walk;
  // The root is what the user named, so a link to a folder is taken as that folder.
  walk.RootIsFolder = false;
  walk.KeepFile = match;
  walk.File = [&](const std::string& path, const std::string&, uint32_t) {
    search.Found.push_back(path);
  };
  // Skipped with everything below it, but never silently: what lies there went unchecked.
  walk.Unread = [&](const std::string& path, const std::string& reason, uint32_t) {
    search.Unread.push_back({path, reason});
  };
  Walk(root, walk);
  return search;
}

}  // namespace relvet::folders
