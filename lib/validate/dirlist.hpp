#pragma once
#include <string>
#include <vector>

#include "support/error.hpp"

namespace relvet::validate {

struct DirEntry {
  std::string name;
  bool isDir = false;  // a symbolic link is never a folder here, whatever it points to
};

// The folder's entries sorted by name in byte order; error "open <path>: <reason>".
Result<std::vector<DirEntry>> readDir(const std::string& path);

}  // namespace relvet::validate
