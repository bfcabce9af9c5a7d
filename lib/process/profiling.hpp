#pragma once
// Optional CPU profile around a checking command's work.
#include <functional>
#include <string>

#include "support/error.hpp"

namespace relvet::process {

// With an empty path: nothing to do. Otherwise creates (or truncates) the file and starts
// profiling into it; the returned action completes the profile and closes the file.
Result<std::function<void()>> SetupProfiling(const std::string& path);

}  // namespace relvet::process
