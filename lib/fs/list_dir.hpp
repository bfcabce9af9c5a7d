#pragma once
// Listing one folder, for the searches and for the checks of a release folder's contents.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/error.hpp"

namespace relvet::fs {

struct DirEntry {
  std::string Name;
  bool IsDir = false;   // the entry itself: a link to a folder is no folder here
  bool IsLink = false;  // a symbolic link, whatever it points to
};

// The folder's entries sorted by name in byte order, "." and ".." left out; the error is
// "open <path>: <reason>" or "readdirent <path>: <reason>". When keep is given, only the
// entries it accepts are kept: a release folder holds thousands of files but few of the
// ones a search wants, and dropping the others before they are stored and sorted saves
// most of the work.
Result<std::vector<DirEntry>> ListDir(const std::string& path,
                                      const std::function<bool(const DirEntry&)>& keep = nullptr);

// Folders listed once and handed out again, for the checks of one release, which look at the
// same folders several times (its files, its rules, its listing for a state file). A folder
// that cannot be listed is tried again each time.
class ListingCache {
 public:
  Result<std::vector<DirEntry>> List(const std::string& path,
                                     const std::function<bool(const DirEntry&)>& keep = nullptr);

 private:
  std::unordered_map<std::string, std::vector<DirEntry>> listed_;
};

// Lists through cache when there is one.
Result<std::vector<DirEntry>> ListDir(ListingCache* cache, const std::string& path,
                                      const std::function<bool(const DirEntry&)>& keep = nullptr);

}  // namespace relvet::fs
