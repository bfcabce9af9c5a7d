#pragma once
// The one tree walker of the searches: depth first, names in byte order, without recursion.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/list_dir.hpp"

namespace relvet::folders {

// What a visitor wants done with a folder it was shown.
enum class Descend { No, Yes };

// How a walk goes and what it tells its caller. Entries are visited in order: a folder's
// entries by name, each sub-folder's whole tree at its place among its files. Links below the
// root are never followed (a link to a folder is visited as a file). Marks are the caller's
// own bits: the marks a visitor sets on a folder are carried by everything below it.
struct TreeWalk {
  // The root is taken to be a folder (a link to one is followed as it is listed). When
  // false it is looked up first: a file is visited as a file, a root that is not there is
  // reported unread.
  bool RootIsFolder = true;
  // The root folder is listed before Folder is shown it, so that the listing need not wait
  // for what Folder works out (a name read by a parser still being built); a root Folder
  // prunes was listed for nothing. What the listing finds is reported as it would be after.
  bool ListRootFirst = false;
  // Folders this deep are visited but not listed (the root is at depth 0); -1: no limit.
  int MaxDepth = -1;
  // Lists the folders through this cache when given.
  fs::ListingCache* Cache = nullptr;
  // Which files a listing keeps (folders are always kept), the root's name included when it
  // is a file; null: every file. Dropping what a search never wants saves storing it.
  std::function<bool(const std::string& name)> KeepFile;
  // A folder, before it is listed: No prunes it with everything below it.
  std::function<Descend(const std::string& path, int depth, uint32_t& marks)> Folder;
  // A folder's kept entries, once listed and before any of them is visited.
  std::function<void(const std::string& path, const std::vector<fs::DirEntry>& entries,
                     uint32_t& marks)>
      Listed;
  // A file kept by KeepFile; name is the last element of path.
  std::function<void(const std::string& path, const std::string& name, uint32_t marks)> File;
  // A listed folder, once everything below it has been visited.
  std::function<void(const std::string& path)> Left;
  // A folder that could not be listed, and why ("permission denied"): nothing below it was
  // visited. Null: passed over in silence.
  std::function<void(const std::string& path, const std::string& reason, uint32_t marks)> Unread;
};

void Walk(const std::string& root, const TreeWalk& walk);

}  // namespace relvet::folders
