#include "fs/open.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace relvet::fs {
namespace {

std::unexpected<Error> NotRegular() {
  return std::unexpected(Error{std::string(kNotRegularFile), 0});
}

}  // namespace

Result<OpenedFile> OpenRegularFile(const std::string& path, OpenOptions options) {
  OpenedFile f;
  // Without O_NONBLOCK the open of a FIFO waits for a writer. It stays set: on regular
  // files and folders it changes nothing.
  f.Fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.Fd) {
    const int err = errno;
    struct stat st {};
    if (options.NameSocket && err == ENXIO && ::stat(path.c_str(), &st) == 0 &&
        S_ISSOCK(st.st_mode)) {
      return NotRegular();
    }
    return std::unexpected(SysError("open", path, err));
  }
  struct stat st {};
  if (::fstat(f.Fd.get(), &st) != 0) return std::unexpected(SysError("stat", path, errno));
  if (S_ISDIR(st.st_mode)) {
    if (!options.AllowDirectory) return NotRegular();
    f.IsDir = true;
    return f;
  }
  if (!S_ISREG(st.st_mode)) return NotRegular();
  f.Size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return f;
}

}  // namespace relvet::fs
