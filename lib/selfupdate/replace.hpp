#pragma once
// Swapping an executable on disk.
#include <string>
#include <string_view>

#include "support/error.hpp"

namespace relvet::selfupdate {

// Absolute path of the running program, symbolic links resolved.
Result<std::string> ExecutablePath();

// Replaces the regular file at path (after resolving symbolic links) with content: a
// temporary file in the same folder gets the content and the old file's permission bits, is
// synced and renamed over the old one. On any failure the old file is untouched and the
// temporary file is gone.
Status ReplaceFile(const std::string& path, std::string_view content);

}  // namespace relvet::selfupdate
