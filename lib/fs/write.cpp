#include "fs/write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace relvet::fs {

Status WriteOut(std::FILE* out, std::string_view data) {
  errno = 0;
  const size_t written = std::fwrite(data.data(), 1, data.size(), out);
  if (written != data.size() || std::fflush(out) != 0) {
    return std::unexpected(SysError("write", "/dev/stdout", errno != 0 ? errno : EIO));
  }
  return {};
}

void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free number, which is fd itself while the lower ones are open.
    const int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) close(held);
  }
}

void ReportBrokenPipesAsWriteErrors() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace relvet::fs
