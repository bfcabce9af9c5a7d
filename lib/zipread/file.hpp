#pragma once
// A read-only file read with pread, so several readers of it never disturb each other.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fs/unique_fd.hpp"
#include "support/error.hpp"

namespace relvet::zipread {

class File {
 public:
  static Result<std::shared_ptr<const File>> Open(const std::string& path);
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  uint64_t Size() const { return size_; }
  const std::string& Path() const { return path_; }

  // Reads up to out.size() bytes at offset; fewer only where the file ends.
  Result<size_t> ReadAt(uint64_t offset, std::span<uint8_t> out) const;
  // Reads exactly out.size() bytes; running into the end of the file is "unexpected EOF".
  Status ReadExact(uint64_t offset, std::span<uint8_t> out) const;

 private:
  File(fs::UniqueFd fd, uint64_t size, std::string path)
      : fd_(std::move(fd)), size_(size), path_(std::move(path)) {}

  fs::UniqueFd fd_;
  uint64_t size_;
  std::string path_;
};

}  // namespace relvet::zipread
