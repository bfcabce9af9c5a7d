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

// The collector sleeps until this many results wait or this much time has passed: waking it
// costs a system call and a thread switch, more than a small file takes to check.
inline constexpr size_t kResultBatch = 256;
inline constexpr std::chrono::milliseconds kCollectInterval{20};
// Job indices the job queue makes room for up front.
inline constexpr size_t kJobReserve = size_t{1} << 16;

// The automatic worker count for a number of items.
int64_t calculateOptimalWorkers(int64_t fileCount);
// Logical processors available to this process.
int64_t availableProcessors();

// makeWorker() runs once per worker, on the calling thread just before that worker starts,
// and returns the worker's job function (index -> result); it may hold per-worker state such
// as a read buffer, which the worker releases when it ends.
// collect(index, result&&) runs on the calling thread for every result, in arrival order.
template <class R, class MakeWorker, class Collect>
void RunJobs(size_t jobCount, size_t workers, MakeWorker makeWorker, Collect collect) {
  // Surplus workers would never find a job.
  workers = std::max<size_t>(1, std::min(workers, jobCount));
  // The feeder queues every index at once: a job queue only as deep as the worker count
  // made the feeder sleep and wake for each job, which cost more than small files do.
  BlockingQueue<size_t> jobs(jobCount, 1, std::min<size_t>(jobCount, kJobReserve));
  // The collector takes results in batches, so workers rarely pay for waking it.
  const size_t batchReserve = std::min<size_t>(jobCount, 2 * kResultBatch);
  BlockingQueue<std::pair<size_t, R>> results(jobCount, kResultBatch, batchReserve);
  std::vector<std::pair<size_t, R>> batch;
  batch.reserve(batchReserve);

  // Queue storage and worker state are allocated here, not on the worker threads: memory of
  // the calling thread comes from the main heap, which the program backs with huge pages,
  // while each worker thread would get a heap of its own and a page fault per 4 KiB.
  std::vector<std::thread> pool;
  pool.reserve(workers);
  for (size_t w = 0; w < workers; ++w) {
    pool.emplace_back([&, work = makeWorker()]() mutable {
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

  while (results.PopAll(batch, kCollectInterval)) {
    for (auto& [index, result] : batch) collect(index, std::move(result));
    batch.clear();
  }
  feeder.join();
  closer.join();
}

}  // namespace relvet::checksum
