#pragma once
// The engine shape shared by the SFV and ZIP checks: N workers take entry indices from a
// job queue filled by a feeder thread; a closer thread closes the result queue once every
// worker has ended; the calling thread collects results as they arrive.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#include "checksum/queue.hpp"

namespace relvet::checksum {

inline constexpr size_t kResultBatch = 64;
inline constexpr std::chrono::milliseconds kCollectInterval{20};

// The automatic worker count for a number of items.
int64_t calculateOptimalWorkers(int64_t fileCount);
// Logical processors available to this process.
int64_t availableProcessors();

// makeWorker() runs once on each worker thread and returns that worker's job function
// (index -> result); it may hold per-worker state such as a read buffer.
// collect(index, result) runs on the calling thread for every result, in arrival order.
template <class R, class MakeWorker, class Collect>
void RunJobs(size_t jobCount, size_t workers, MakeWorker makeWorker, Collect collect) {
  // Surplus workers would never find a job.
  workers = std::max<size_t>(1, std::min(workers, jobCount));
  // The feeder queues every index at once: a job queue only as deep as the worker count
  // made the feeder sleep and wake for each job, which cost more than small files do.
  BlockingQueue<size_t> jobs(jobCount);
  // The collector takes results in batches and wakes at most every few milliseconds, so
  // workers never pay a thread switch per finished file.
  BlockingQueue<std::pair<size_t, R>> results(jobCount, kResultBatch);

  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    pool.emplace_back([&] {
      auto work = makeWorker();
      while (auto index = jobs.Pop()) results.Push({*index, work(*index)});
    });
  }
  std::thread feeder([&] {
    for (size_t i = 0; i < jobCount; ++i) jobs.Push(i);
    jobs.Close();
  });
  std::thread closer([&] {
    for (auto& t : pool) t.join();
    results.Close();
  });

  std::vector<std::pair<size_t, R>> batch;
  while (results.PopAll(batch, kCollectInterval)) {
    for (auto& [index, result] : batch) collect(index, std::move(result));
    batch.clear();
  }
  feeder.join();
  closer.join();
}

}  // namespace relvet::checksum
