#include "validate/categories.hpp"

#include "fs/list_dir.hpp"
#include "support/paths.hpp"
#include "tagsift/parse.hpp"

namespace relvet::validate {
namespace {

// The category a release name reads as: the name of the parser's release type, which
// matches the preset's category keys; the unknown type gives "".
std::string CategoryOfName(std::string_view name) {
  return std::string(tagsift::String(tagsift::ParseString(name).Type));
}

}  // namespace

std::string CategoryList(const preset::PresetConfig& config) {
  std::string list;
  for (const std::string& name : config.CategoryNames()) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

std::string FolderName(std::string_view folderPath) {
  std::string name = paths::Base(folderPath);
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  return name;
}

std::string DetectCategory(std::string_view folderPath, std::string_view overwrite) {
  if (!overwrite.empty()) return std::string(overwrite);
  return CategoryOfName(FolderName(folderPath));
}

bool HoldsReleaseFolders(const std::string& folder) {
  auto entries = fs::ListDir(folder, [](const fs::DirEntry& e) { return e.IsDir; });
  if (!entries) return false;
  for (const auto& e : *entries) {
    if (!CategoryOfName(e.Name).empty()) return true;
  }
  return false;
}

std::vector<std::string> FindFoldersRecursive(const std::string& root) {
  return SearchReleaseFolders(root).Found;
}

checksum::TreeSearch SearchReleaseFolders(const std::string& root) {
  checksum::TreeSearch search;
  auto& found = search.Found;
  // Explicit stack instead of recursion: a very deep tree must not exhaust the call stack.
  std::vector<std::string> pending{root};
  while (!pending.empty()) {
    std::string folder = std::move(pending.back());
    pending.pop_back();
    if (!DetectCategory(folder, {}).empty()) found.push_back(folder);
    auto entries = fs::ListDir(folder);
    if (!entries) {
      const Error& e = entries.error();
      search.Unread.push_back({folder, e.SysErrno != 0 ? ErrnoText(e.SysErrno) : e.Text()});
      continue;
    }
    // Pushed in reverse so that the first name is visited next.
    for (auto it = entries->rbegin(); it != entries->rend(); ++it) {
      if (it->IsDir) pending.push_back(paths::Join(folder, it->Name));
    }
  }
  return search;
}

}  // namespace relvet::validate
