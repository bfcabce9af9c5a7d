#include "process/profiling.hpp"

#include <fcntl.h>
#include <gperftools/profiler.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "fs/unique_fd.hpp"
#include "process/dynlib.hpp"

namespace relvet::process {
namespace {

// libprofiler is opened only when a profile is asked for: linked in, it was loaded (and read
// its CPUPROFILE environment variables) in every run. The header serves for types only.
struct Profiler {
  decltype(&::ProfilerStart) start = nullptr;
  decltype(&::ProfilerStop) stop = nullptr;
  decltype(&::ProfilerGetCurrentState) currentState = nullptr;
};

Result<Profiler> loadOnce() {
  Loader loader("libprofiler.so.0");
  Profiler p;
  loader.bind(p.start, "ProfilerStart");
  loader.bind(p.stop, "ProfilerStop");
  loader.bind(p.currentState, "ProfilerGetCurrentState");
  if (auto ok = loader.status(); !ok) return std::unexpected(ok.error());
  return p;  // never unloaded: the profiler's signal handler and thread live on
}

// Loaded once per process; later calls see the same table or the same error.
const Result<Profiler>& loadProfiler() {
  static const Result<Profiler> loaded = loadOnce();
  return loaded;
}

// The profiler reports "PROFILE: interrupts/evictions/bytes = ..." on standard error when it
// stops; that line is not ours to show, so standard error points at /dev/null meanwhile.
void stopProfilerQuietly(const Profiler& profiler) {
  std::fflush(stderr);
  const fs::UniqueFd saved(::dup(STDERR_FILENO));
  const fs::UniqueFd devnull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  const bool redirected = saved && devnull && ::dup2(devnull.get(), STDERR_FILENO) >= 0;
  profiler.stop();
  if (redirected) {
    std::fflush(stderr);
    ::dup2(saved.get(), STDERR_FILENO);
  }
}

Error startError(const std::string& path, int err) {
  if (err != 0) return sysError("open", path, err);
  return Error{"profiler could not start", 0};
}

}  // namespace

Result<std::function<void()>> setupProfiling(const std::string& path) {
  if (path.empty()) return std::function<void()>([] {});

  fs::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) {
    return std::unexpected(
        wrap("failed to create CPU profile file", sysError("open", path, errno)));
  }

  const auto& loaded = loadProfiler();
  if (!loaded) {
    return std::unexpected(wrap("failed to start CPU profile", loaded.error()));
  }
  const Profiler profiler = *loaded;

  ProfilerState state{};
  profiler.currentState(&state);
  if (state.enabled) {
    // Started already, e.g. through the profiler's own environment variable.
    return std::unexpected(
        wrap("failed to start CPU profile", Error{"cpu profiling already in use", 0}));
  }
  errno = 0;
  if (profiler.start(path.c_str()) == 0) {
    const int err = errno;
    return std::unexpected(wrap("failed to start CPU profile", startError(path, err)));
  }
  // std::function wants a copyable callable; the file stays open until the profile stops.
  auto held = std::make_shared<fs::UniqueFd>(std::move(fd));
  return std::function<void()>([held, profiler] {
    stopProfilerQuietly(profiler);
    held->reset();
  });
}

}  // namespace relvet::process
