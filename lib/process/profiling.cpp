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
  decltype(&::ProfilerStart) Start = nullptr;
  decltype(&::ProfilerStop) Stop = nullptr;
  decltype(&::ProfilerGetCurrentState) CurrentState = nullptr;
};

Result<Profiler> LoadOnce() {
  Loader loader("libprofiler.so.0");
  Profiler p;
  loader.Bind(p.Start, "ProfilerStart");
  loader.Bind(p.Stop, "ProfilerStop");
  loader.Bind(p.CurrentState, "ProfilerGetCurrentState");
  if (auto ok = loader.Status(); !ok) return std::unexpected(ok.error());
  return p;  // never unloaded: the profiler's signal handler and thread live on
}

// Loaded once per process; later calls see the same table or the same error.
const Result<Profiler>& LoadProfiler() {
  static const Result<Profiler> kLoaded = LoadOnce();
  return kLoaded;
}

// The profiler reports "PROFILE: interrupts/evictions/bytes = ..." on standard error when it
// stops; that line is not ours to show, so standard error points at /dev/null meanwhile.
void StopProfilerQuietly(const Profiler& profiler) {
  std::fflush(stderr);
  const fs::UniqueFd saved(::dup(STDERR_FILENO));
  const fs::UniqueFd devnull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  const bool redirected = saved && devnull && ::dup2(devnull.get(), STDERR_FILENO) >= 0;
  profiler.Stop();
  if (redirected) {
    std::fflush(stderr);
    ::dup2(saved.get(), STDERR_FILENO);
  }
}

Error StartError(const std::string& path, int err) {
  if (err != 0) return SysError("open", path, err);
  return Error{"profiler could not start", 0};
}

}  // namespace

Result<std::function<void()>> SetupProfiling(const std::string& path) {
  if (path.empty()) return std::function<void()>([] {});

  fs::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) {
    return std::unexpected(
        Wrap("failed to create CPU profile file", SysError("open", path, errno)));
  }

  const auto& loaded = LoadProfiler();
  if (!loaded) {
    return std::unexpected(Wrap("failed to start CPU profile", loaded.error()));
  }
  const Profiler profiler = *loaded;

  ProfilerState state{};
  profiler.CurrentState(&state);
  if (state.enabled) {
    // Started already, e.g. through the profiler's own environment variable.
    return std::unexpected(
        Wrap("failed to start CPU profile", Error{"cpu profiling already in use", 0}));
  }
  errno = 0;
  if (profiler.Start(path.c_str()) == 0) {
    const int err = errno;
    return std::unexpected(Wrap("failed to start CPU profile", StartError(path, err)));
  }
  // std::function wants a copyable callable; the file stays open until the profile stops.
  auto held = std::make_shared<fs::UniqueFd>(std::move(fd));
  return std::function<void()>([held, profiler] {
    StopProfilerQuietly(profiler);
    held->reset();
  });
}

}  // namespace relvet::process
