#pragma once
// Builds small folder trees for tests under a fresh temporary folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace relvet::testutil {

class TempTree {
 public:
  TempTree() {
    char tmpl[] = "/tmp/relvet-validate-XXXXXX";
    root_ = mkdtemp(tmpl);
  }
  ~TempTree() { std::filesystem::remove_all(root_); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Each path is relative to the root; a trailing '/' makes a folder, anything else an empty
  // file. Missing parent folders are made too.
  void Add(std::initializer_list<std::string> paths) {
    for (const std::string& p : paths) {
      std::filesystem::path full = root_ / p;
      if (p.ends_with('/')) {
        std::filesystem::create_directories(full);
      } else {
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << "x";
      }
    }
  }
  void Link(const std::string& target, const std::string& name) {
    std::filesystem::create_symlink(target, root_ / name);
  }
  std::string Path() const { return root_.string(); }
  std::string Path(const std::string& sub) const { return (root_ / sub).string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace relvet::testutil
