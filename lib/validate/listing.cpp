/*
 * Holds the entries of one folder and, on demand, those of its direct sub-folders, so that
 * repeated checks do not list them again.
 */
#include "validate/listing.hpp"

#include "support/paths.hpp"

namespace relvet::validate {

// entries_ is built from cache_ and path_, so both must stay declared before it in the class.
FolderListing::FolderListing(std::string path, fs::ListingCache* cache)
    : path_(std::move(path)), cache_(cache), entries_(fs::ListDir(cache_, path_)) {}

const std::vector<fs::DirEntry>* FolderListing::SubFolder(const std::string& name) {
  auto it = subFolders_.find(name);
  if (it == subFolders_.end()) {
    auto inner = fs::ListDir(cache_, paths::Join(path_, name));
    std::optional<std::vector<fs::DirEntry>> kept;
    // A failed listing is stored as an empty optional, so an unreadable sub-folder is not tried
    // again.
    if (inner) kept = std::move(*inner);
    it = subFolders_.emplace(name, std::move(kept)).first;
  }
  // Map nodes do not move on insertion, so the pointer stays good while this object lives.
  return it->second ? &*it->second : nullptr;
}

}  // namespace relvet::validate
