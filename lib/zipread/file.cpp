#include "zipread/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "zipread/errors.hpp"

namespace relvet::zipread {

Result<std::shared_ptr<const File>> File::Open(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer; the type is checked on the open
  // descriptor, not on the name, so nothing can be swapped in between.
  fs::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::unexpected(sysError("open", path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(sysError("stat", path, errno));
  // A FIFO, socket or device may block or never end; only regular files are archives.
  if (!S_ISREG(st.st_mode)) return fail(std::string(ErrNotRegular));
  uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return std::shared_ptr<const File>(new File(std::move(fd), size, path));
}

Result<size_t> File::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd_.get(), out.data() + done, out.size() - done,
                        static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(sysError("read", path_, errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

Status File::ReadExact(uint64_t offset, std::span<uint8_t> out) const {
  auto got = ReadAt(offset, out);
  if (!got) return std::unexpected(got.error());
  if (*got != out.size()) return fail(std::string(ErrUnexpectedEOF));
  return {};
}

}  // namespace relvet::zipread
