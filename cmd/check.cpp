#include "cmd/check.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "cmd/profiling.hpp"

namespace relvet::cmd {

std::string OutputFormatFor(bool json, bool yaml) {
  if (json) return "json";
  if (yaml) return "yaml";
  return "text";
}

void RunCheck(const std::string& cpuprofile, const std::function<Status()>& work) {
  const auto stopProfiling = setupProfiling(cpuprofile);
  if (!stopProfiling) {
    fmt::print(stderr, "Error: {}\n", stopProfiling.error().text());
    std::exit(1);
  }
  const Status result = work();
  if (!result) {
    fmt::print(stderr, "Error: {}\n", result.error().text());
    // A failed check is exactly when a profile is wanted; leaving it unfinished would
    // leave an empty file.
    (*stopProfiling)();
    std::exit(1);
  }
  (*stopProfiling)();
}

}  // namespace relvet::cmd
