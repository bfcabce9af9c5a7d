#include "cmd/check.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <new>
#include <system_error>

#include "cmd/profiling.hpp"

namespace relvet::cmd {

std::string OutputFormatFor(bool json, bool yaml) {
  if (json) return "json";
  if (yaml) return "yaml";
  return "text";
}

namespace {

// Memory or threads that cannot be had end the run like any other error, not with an abort.
Status runGuarded(const std::function<Status()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::system_error& e) {
    return fail(std::string("failed to start a thread: ") + e.what());
  }
}

}  // namespace

void RunCheck(const std::string& cpuprofile, const std::function<Status()>& work) {
  const auto stopProfiling = setupProfiling(cpuprofile);
  if (!stopProfiling) {
    fmt::print(stderr, "Error: {}\n", stopProfiling.error().text());
    std::exit(1);
  }
  const Status result = runGuarded(work);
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
