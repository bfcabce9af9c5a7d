#include "cmd/check.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>

#include "support/profiling.hpp"
#include "support/terminal_text.hpp"

namespace relvet::cmd {

std::string OutputFormatFor(bool json, bool yaml) {
  if (json) return "json";
  if (yaml) return "yaml";
  return "text";
}

namespace {

// Whatever is still buffered must reach standard output too: a run whose output was lost
// has not done its job, even when every check passed.
Status flushOutput() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    return std::unexpected(sysError("write", "/dev/stdout", errno != 0 ? errno : EIO));
  }
  return {};
}

// A failure to write on standard error cannot be told to anyone; it still fails the run.
bool errorsLost() { return std::fflush(stderr) != 0 || std::ferror(stderr) != 0; }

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
  const auto stopProfiling = support::setupProfiling(cpuprofile);
  if (!stopProfiling) {
    fmt::print(stderr, "Error: {}\n", support::TerminalSafe(stopProfiling.error().text()));
    std::exit(1);
  }
  const Status result = runGuarded(work);
  const Status flushed = flushOutput();
  if (!result || !flushed) {
    // The run's own error says more than a lost write; one line is enough.
    const Error& error = !result ? result.error() : flushed.error();
    fmt::print(stderr, "Error: {}\n", support::TerminalSafe(error.text()));
    // A failed check is exactly when a profile is wanted; leaving it unfinished would
    // leave an empty file.
    (*stopProfiling)();
    std::exit(1);
  }
  (*stopProfiling)();
  if (errorsLost()) std::exit(1);
}

}  // namespace relvet::cmd
