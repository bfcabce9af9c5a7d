/*
 * Gives tests a uniquely named folder to write files in, list and read back. The object owns the
 * folder from constructor to destructor and cannot be copied, since two owners would delete the
 * same tree.
 */
#pragma once
// A temporary folder for one test, removed with everything in it.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <cstdlib>

namespace relvet::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "relvet-selfupdate-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern then
    // holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form does not throw on file system errors, which in a destructor would end
    // the process.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  std::string Write(const std::string& name, const std::string& content,
                    std::filesystem::perms mode = std::filesystem::perms(0755)) const {
    auto p = path_ / name;
    // The temporary stream closes at the end of this statement, so the content is written before
    // the mode changes.
    std::ofstream(p, std::ios::binary) << content;
    std::filesystem::permissions(p, mode);
    return p.string();
  }

  // Names directly inside the folder.
  std::set<std::string> Names() const { return NamesIn(path_); }

  static std::set<std::string> NamesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      names.insert(e.path().filename().string());
    }
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // Copies the raw bytes; a file that cannot be opened gives an empty string.
  s << in.rdbuf();
  return s.str();
}

}  // namespace relvet::testing
