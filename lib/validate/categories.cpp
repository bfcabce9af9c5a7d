#include "validate/categories.hpp"

#include "folders/walk.hpp"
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

std::jthread PrepareNameReading() {
  return std::jthread([] {
    try {
      (void)tagsift::DefaultParser();
    } catch (...) {
      // Built again, and its failure told, by the first name read.
    }
  });
}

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
  bool holds = false;
  folders::TreeWalk walk;
  walk.MaxDepth = 1;
  walk.KeepFile = [](const std::string&) { return false; };
  walk.Folder = [&](const std::string& path, int depth, uint32_t&) {
    if (depth == 1 && !holds) holds = !CategoryOfName(paths::Base(path)).empty();
    return folders::Descend::Yes;
  };
  folders::Walk(folder, walk);
  return holds;
}

folders::TreeSearch SearchReleaseFolders(const std::string& root) {
  folders::TreeSearch search;
  folders::TreeWalk walk;
  walk.KeepFile = [](const std::string&) { return false; };
  // A release folder is searched too: releases may hold releases (a season pack's episodes).
  walk.Folder = [&](const std::string& path, int, uint32_t&) {
    if (!DetectCategory(path, {}).empty()) search.Found.push_back(path);
    return folders::Descend::Yes;
  };
  walk.Unread = [&](const std::string& path, const std::string& reason, uint32_t) {
    search.Unread.push_back({path, reason});
  };
  folders::Walk(root, walk);
  return search;
}

}  // namespace relvet::validate
