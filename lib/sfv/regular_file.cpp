#include "sfv/regular_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace relvet::checksum {

Result<OpenedFile> openForReading(const std::string& path) {
  OpenedFile f;
  // O_NONBLOCK keeps the open of a FIFO without writer from waiting; the type is then
  // checked on the descriptor itself, so nothing can be swapped in between.
  f.fd.reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!f.fd) {
    const int err = errno;
    // A socket cannot be opened at all; say what it is rather than "no such device".
    struct stat st;
    if (err == ENXIO && stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      return std::unexpected(Error{kNotRegularFile, 0});
    }
    return std::unexpected(sysError("open", path, err));
  }
  if (fstat(f.fd.get(), &f.st) != 0) return std::unexpected(sysError("stat", path, errno));
  if (!S_ISREG(f.st.st_mode) && !S_ISDIR(f.st.st_mode)) {
    return std::unexpected(Error{kNotRegularFile, 0});
  }
  // O_NONBLOCK stays set: on regular files and folders it changes nothing.
  return f;
}

}  // namespace relvet::checksum
