// How many workers a run starts.
#include <sched.h>

#include <algorithm>
#include <thread>

#include "engine/jobs.hpp"

namespace relvet::checksum {

int64_t availableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

int64_t workerCountFor(int64_t requested, int64_t itemCount) {
  if (requested > 0) return std::min(requested, kMaxWorkers);
  return calculateOptimalWorkers(itemCount);
}

int64_t calculateOptimalWorkers(int64_t fileCount) {
  const int64_t cpus = availableProcessors();
  if (fileCount < cpus) return fileCount;
  int64_t cap = std::min<int64_t>(2 * cpus, 16);
  return std::min(fileCount, cap);
}

}  // namespace relvet::checksum
