/*
 * Opens regular files and reads them at explicit offsets; ReadExact turns the short count ReadAt
 * gives at the end of the file into an error.
 */
#include "zipread/file.hpp"

#include <unistd.h>

#include <cerrno>

#include "fs/open.hpp"
#include "zipread/errors.hpp"

namespace relvet::zipread {

Result<std::shared_ptr<const File>> File::Open(const std::string& path) {
  // A FIFO, socket or device may block or never end; only regular files are archives.
  auto opened = fs::OpenRegularFile(path);
  if (!opened) return std::unexpected(opened.error());
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<const File>(new File(std::move(opened->Fd), opened->Size, path));
}

Result<size_t> File::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  // pread may return less than asked, so only 0 means the end: 100 bytes wanted at offset 40 of a
  // 100-byte file give 60, then 0, and 60 is returned.
  while (done < out.size()) {
    ssize_t n =
        ::pread(fd_.get(), out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SysError("read", path_, errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

Status File::ReadExact(uint64_t offset, std::span<uint8_t> out) const {
  auto got = ReadAt(offset, out);
  if (!got) return std::unexpected(got.error());
  if (*got != out.size()) return Fail(std::string(kErrUnexpectedEof));
  return {};
}

}  // namespace relvet::zipread
