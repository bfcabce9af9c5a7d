#include "folders/discover.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "fs/list_dir.hpp"
#include "support/paths.hpp"

namespace relvet::checksum {

Result<std::vector<std::string>> FindFiles(const std::string& dir,
                                           const std::function<bool(const std::string&)>& match,
                                           const std::string& notFoundMessage) {
  auto entries =
      fs::ListDir(dir, [&](const fs::DirEntry& e) { return !e.IsDir && match(e.Name); });
  if (!entries) return std::unexpected(Wrap("failed to read directory", entries.error()));
  std::vector<std::string> found;
  for (const auto& e : *entries) found.push_back(paths::Join(dir, e.Name));
  if (found.empty()) return Fail(notFoundMessage + dir);
  return found;
}

namespace {

void Walk(const std::string& path, bool isDir, const std::function<bool(const std::string&)>& match,
          TreeSearch& search) {
  if (!isDir) {
    if (match(paths::Base(path))) search.Found.push_back(path);
    return;
  }
  auto entries =
      fs::ListDir(path, [&](const fs::DirEntry& e) { return e.IsDir || match(e.Name); });
  if (!entries) {
    // Skipped with everything below it, but never silently: what lies there went unchecked.
    const Error& e = entries.error();
    search.Unread.push_back({path, e.SysErrno != 0 ? ErrnoText(e.SysErrno) : e.Text()});
    return;
  }
  for (const auto& e : *entries) Walk(paths::Join(path, e.Name), e.IsDir, match, search);
}

}  // namespace

TreeSearch SearchTree(const std::string& root,
                      const std::function<bool(const std::string&)>& match) {
  TreeSearch search;
  // The root is what the user named, so a link to a folder is taken as that folder.
  struct stat st;
  if (stat(root.c_str(), &st) != 0) {
    search.Unread.push_back({root, ErrnoText(errno)});
    return search;
  }
  Walk(root, S_ISDIR(st.st_mode), match, search);
  return search;
}

std::vector<std::string> FindFilesRecursive(const std::string& root,
                                            const std::function<bool(const std::string&)>& match) {
  return SearchTree(root, match).Found;
}

}  // namespace relvet::checksum
