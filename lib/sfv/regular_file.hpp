#pragma once
// Opening files named by untrusted lists without ever blocking on them.
#include <sys/stat.h>

#include "fs/unique_fd.hpp"
#include "support/error.hpp"

namespace relvet::checksum {

struct OpenedFile {
  fs::UniqueFd fd;
  struct stat st {};
};

inline constexpr const char* kNotRegularFile = "not a regular file";

// Opens path read-only. A FIFO, socket or device (or a link to one) could block the open or
// the reads forever, or never end, so it is refused with the error kNotRegularFile
// (sys_errno 0) and never read. A folder is let through: reading it fails at once.
// Other failures are "open <path>: <reason>" with their errno.
Result<OpenedFile> openForReading(const std::string& path);

}  // namespace relvet::checksum
