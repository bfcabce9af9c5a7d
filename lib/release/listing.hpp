#pragma once
// What a release folder holds, down to every file's size, time and inode, without reading a
// byte: a release whose listing is what it was when it passed need not be read again.
#include <cstdint>
#include <string>
#include <vector>

#include "fs/list_dir.hpp"

namespace relvet::release {

struct ListedFile {
  std::string Path;  // inside the release, '/'-separated
  int64_t Size = 0;
  int64_t ModifiedNs = 0;
  uint64_t Inode = 0;
  uint64_t Device = 0;
  // A link, a pipe or a device is part of the listing, but only regular files are read.
  bool Regular = true;
};

struct Listing {
  std::vector<ListedFile> Files;     // walk order: names in byte order, depth first
  std::vector<std::string> Folders;  // the sub-folders inside the release, in walk order
  // Every name below the folder (sub-folders included) with each file's size, time and
  // inode; any change to one changes it.
  uint64_t Fingerprint = 0;
  // Every folder could be listed and every file looked up: only then does the fingerprint
  // say the release is unchanged.
  bool Complete = true;
};

// Folders are listed through cache when there is one.
Listing ReadListing(const std::string& folder, fs::ListingCache* cache = nullptr);

}  // namespace relvet::release
