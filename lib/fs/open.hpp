#pragma once
// Opening files named by untrusted input (lists, arguments, presets) without ever blocking.
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/unique_fd.hpp"
#include "support/error.hpp"

namespace relvet::fs {

inline constexpr std::string_view kNotRegularFile = "not a regular file";

struct OpenOptions {
  // A folder opens as well (reading it then fails at once with "is a directory") instead of
  // being refused.
  bool AllowDirectory = false;
  // A socket cannot be opened at all, and the open says "no such device or address"; with
  // this it is refused as not a regular file, like a FIFO or a device.
  bool NameSocket = false;
};

struct OpenedFile {
  UniqueFd Fd;
  uint64_t Size = 0;  // of the regular file when it was opened; 0 for a folder
  bool IsDir = false;
};

// Opens path read-only. A FIFO, socket or device (or a link to one) could block the open or
// the reads forever, or never end, so it is refused with the error kNotRegularFile
// (sys_errno 0) and never read. The type is checked on the open descriptor, so nothing can
// be swapped in between. Other failures are "open <path>: <reason>" or "stat <path>:
// <reason>" with their errno.
Result<OpenedFile> OpenRegularFile(const std::string& path, OpenOptions options = {});

}  // namespace relvet::fs
