// How many workers a run starts.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "engine/jobs.hpp"

namespace relvet::engine {

int64_t AvailableProcessors() {
  // Asked once: every engine run wants it, and a run over many small releases makes
  // thousands.
  static const int64_t kCount = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
      int n = CPU_COUNT(&set);
      if (n > 0) return static_cast<int64_t>(n);
    }
    unsigned n = std::thread::hardware_concurrency();
    return static_cast<int64_t>(n > 0 ? n : 1);
  }();
  return kCount;
}

int64_t WorkerCountFor(int64_t requested, int64_t itemCount) {
  // Surplus workers would never find a job, so they are neither started nor announced.
  if (requested > 0) return std::max<int64_t>(1, std::min({requested, kMaxWorkers, itemCount}));
  return CalculateOptimalWorkers(itemCount);
}

size_t ItemsInFlight(int64_t requestedWorkers) {
  const int64_t n = std::clamp<int64_t>(AvailableProcessors(), 2, 8);
  return static_cast<size_t>(requestedWorkers > 0 ? std::min(n, requestedWorkers) : n);
}

size_t MetadataThreads(int64_t requestedWorkers) {
  const int64_t n = std::clamp<int64_t>(AvailableProcessors() - 1, 2, 16);
  return static_cast<size_t>(requestedWorkers > 0 ? std::min(n, requestedWorkers) : n);
}

int64_t CalculateOptimalWorkers(int64_t fileCount) {
  const int64_t cpus = AvailableProcessors();
  if (fileCount < cpus) return fileCount;
  int64_t cap = std::min<int64_t>(2 * cpus, 16);
  return std::min(fileCount, cap);
}

}  // namespace relvet::engine
