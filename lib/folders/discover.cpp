#include "folders/discover.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "fs/list_dir.hpp"
#include "support/paths.hpp"

namespace relvet::checksum {

Result<std::vector<std::string>> findFiles(const std::string& dir,
                                           const std::function<bool(const std::string&)>& match,
                                           const std::string& notFoundMessage) {
  auto entries =
      fs::ListDir(dir, [&](const fs::DirEntry& e) { return !e.isDir && match(e.name); });
  if (!entries) return std::unexpected(wrap("failed to read directory", entries.error()));
  std::vector<std::string> found;
  for (const auto& e : *entries) found.push_back(paths::Join(dir, e.name));
  if (found.empty()) return fail(notFoundMessage + dir);
  return found;
}

namespace {

void walk(const std::string& path, bool isDir, const std::function<bool(const std::string&)>& match,
          TreeSearch& search) {
  if (!isDir) {
    if (match(paths::Base(path))) search.found.push_back(path);
    return;
  }
  auto entries =
      fs::ListDir(path, [&](const fs::DirEntry& e) { return e.isDir || match(e.name); });
  if (!entries) {
    // Skipped with everything below it, but never silently: what lies there went unchecked.
    const Error& e = entries.error();
    search.unread.push_back({path, e.sys_errno != 0 ? errnoText(e.sys_errno) : e.text()});
    return;
  }
  for (const auto& e : *entries) walk(paths::Join(path, e.name), e.isDir, match, search);
}

}  // namespace

TreeSearch searchTree(const std::string& root,
                      const std::function<bool(const std::string&)>& match) {
  TreeSearch search;
  // The root is what the user named, so a link to a folder is taken as that folder.
  struct stat st;
  if (stat(root.c_str(), &st) != 0) {
    search.unread.push_back({root, errnoText(errno)});
    return search;
  }
  walk(root, S_ISDIR(st.st_mode), match, search);
  return search;
}

std::vector<std::string> findFilesRecursive(const std::string& root,
                                            const std::function<bool(const std::string&)>& match) {
  return searchTree(root, match).found;
}

}  // namespace relvet::checksum
