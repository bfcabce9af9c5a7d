#include "fs/open.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace relvet::fs {
namespace {

std::unexpected<Error> notRegular() {
  return std::unexpected(Error{std::string(kNotRegularFile), 0});
}

}  // namespace

Result<OpenedFile> OpenRegularFile(const std::string& path, OpenOptions options) {
  OpenedFile f;
  // Without O_NONBLOCK the open of a FIFO waits for a writer. It stays set: on regular
  // files and folders it changes nothing.
  f.fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.fd) {
    const int err = errno;
    struct stat st {};
    if (options.nameSocket && err == ENXIO && ::stat(path.c_str(), &st) == 0 &&
        S_ISSOCK(st.st_mode)) {
      return notRegular();
    }
    return std::unexpected(sysError("open", path, err));
  }
  struct stat st {};
  if (::fstat(f.fd.get(), &st) != 0) return std::unexpected(sysError("stat", path, errno));
  if (S_ISDIR(st.st_mode)) {
    if (!options.allowDirectory) return notRegular();
    f.isDir = true;
    return f;
  }
  if (!S_ISREG(st.st_mode)) return notRegular();
  f.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return f;
}

}  // namespace relvet::fs
