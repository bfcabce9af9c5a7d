/*
 * Writes one block to a C stream and flushes it, turning a failure into an error value.
 */
#include "cmd/output_write.hpp"

#include <cerrno>

namespace relvet::cmd {

Status WriteOut(std::FILE* out, std::string_view data) {
  // Cleared so that a stale value is not reported; a failure that leaves it at 0 becomes EIO.
  errno = 0;
  const size_t written = std::fwrite(data.data(), 1, data.size(), out);
  if (written != data.size() || std::fflush(out) != 0) {
    return std::unexpected(sysError("write", "/dev/stdout", errno != 0 ? errno : EIO));
  }
  return {};
}

}  // namespace relvet::cmd
