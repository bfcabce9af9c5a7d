#include "cmd/profiling.hpp"

#include <fcntl.h>
#include <gperftools/profiler.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace relvet::cmd {
namespace {

// The profiler reports "PROFILE: interrupts/evictions/bytes = ..." on standard error when it
// stops; that line is not ours to show, so standard error points at /dev/null meanwhile.
void stopProfilerQuietly() {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool redirected = saved >= 0 && devnull >= 0 && ::dup2(devnull, STDERR_FILENO) >= 0;
  ProfilerStop();
  if (redirected) {
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
  }
  if (devnull >= 0) ::close(devnull);
  if (saved >= 0) ::close(saved);
}

Error startError(const std::string& path, int err) {
  if (err != 0) return sysError("open", path, err);
  return Error{"profiler could not start", 0};
}

}  // namespace

Result<std::function<void()>> setupProfiling(const std::string& path) {
  if (path.empty()) return std::function<void()>([] {});

  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return std::unexpected(
        wrap("failed to create CPU profile file", sysError("open", path, errno)));
  }

  ProfilerState state{};
  ProfilerGetCurrentState(&state);
  if (state.enabled) {
    // Started already, e.g. through the profiler's own environment variable.
    ::close(fd);
    return std::unexpected(
        wrap("failed to start CPU profile", Error{"cpu profiling already in use", 0}));
  }
  errno = 0;
  if (ProfilerStart(path.c_str()) == 0) {
    const int err = errno;
    ::close(fd);
    return std::unexpected(wrap("failed to start CPU profile", startError(path, err)));
  }
  return std::function<void()>([fd] {
    stopProfilerQuietly();
    ::close(fd);
  });
}

}  // namespace relvet::cmd
