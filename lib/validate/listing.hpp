#pragma once
// One release folder's entries, read once and shared by all checks of that folder.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fs/list_dir.hpp"
#include "support/error.hpp"

namespace relvet::validate {

class FolderListing {
 public:
  // Reads the folder's own entries now; a failure is kept and handed to every check.
  // Folders are listed through cache when there is one.
  explicit FolderListing(std::string path, fs::ListingCache* cache = nullptr);

  const std::string& Path() const { return path_; }
  // The folder's entries in byte order of names, or the error "open <path>: <reason>".
  const Result<std::vector<fs::DirEntry>>& Entries() const { return entries_; }
  // The entries of a direct sub-folder, read on first request; nullptr when it cannot be read.
  const std::vector<fs::DirEntry>* SubFolder(const std::string& name);

 private:
  std::string path_;
  fs::ListingCache* cache_;
  Result<std::vector<fs::DirEntry>> entries_;
  std::map<std::string, std::optional<std::vector<fs::DirEntry>>, std::less<>> subFolders_;
};

}  // namespace relvet::validate
