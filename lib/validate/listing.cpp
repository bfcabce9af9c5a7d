#include "validate/listing.hpp"

#include "support/paths.hpp"

namespace relvet::validate {

FolderListing::FolderListing(std::string path)
    : path_(std::move(path)), entries_(readDir(path_)) {}

const std::vector<DirEntry>* FolderListing::subFolder(const std::string& name) {
  auto it = subFolders_.find(name);
  if (it == subFolders_.end()) {
    auto inner = readDir(paths::Join(path_, name));
    std::optional<std::vector<DirEntry>> kept;
    if (inner) kept = std::move(*inner);
    it = subFolders_.emplace(name, std::move(kept)).first;
  }
  return it->second ? &*it->second : nullptr;
}

}  // namespace relvet::validate
