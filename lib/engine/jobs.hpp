#pragma once
// The engine shape shared by the SFV and ZIP checks: N workers on the shared pool's threads
// take job indices in turn, and the calling thread collects the finished indices as they
// arrive. RunJobs is the untyped core (jobs.cpp); RunChecks, below, the typed layer the
// engines call.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/observer.hpp"
#include "engine/schedule.hpp"
#include "support/error.hpp"

namespace relvet::engine {

// The collector sleeps until this many results wait or this much time has passed: waking it
// costs a system call and a thread switch, more than a small file takes to check.
inline constexpr size_t kResultBatch = 256;
inline constexpr std::chrono::milliseconds kCollectInterval{20};
// Most workers a run starts, whatever was asked for: more only costs stacks and switches
// (the work is bound by the disk), and thousands would exhaust the thread limit.
inline constexpr int64_t kMaxWorkers = 256;
// A run of at most this many jobs that nobody watches, with other checks beside it, runs on
// the calling thread.
inline constexpr size_t kInlineJobs = 8;

// The worker count a run uses: an explicit request (above 0) capped at kMaxWorkers and at
// the number of items, otherwise the automatic count.
int64_t WorkerCountFor(int64_t requested, int64_t itemCount);

// Checks (SFV files, archives) run side by side: enough to keep every processor busy when
// each has a single large entry (an archive of one file), few enough that the results held
// stay small; never more than the workers the user asked for (0: automatic).
size_t ItemsInFlight(int64_t requestedWorkers);

// Threads for work that reads no file, only folders and names (the listings of a run that shows
// releases from a state file): one for every processor but the caller's, from 2 to 16, never
// more than the workers the user asked for (0: automatic).
size_t MetadataThreads(int64_t requestedWorkers);

// The automatic worker count for a number of items.
int64_t CalculateOptimalWorkers(int64_t fileCount);
// Logical processors available to this process.
int64_t AvailableProcessors();

// One worker's job function: does job index and keeps its result where collect finds it.
using Job = std::move_only_function<void(size_t index)>;

// Runs every job index below jobCount once. makeWorker() runs once per worker, on the calling
// thread just before that worker starts, and returns the worker's job function; it may hold
// per-worker state such as a read buffer, which the worker releases when it ends. The workers
// run on the threads of the shared WorkerPool, so a run starts no thread of its own once the
// pool is big enough. collect(index) runs on the calling thread for every finished job, in
// finishing order, and sees what the job kept; poll() runs there after each batch of results
// and whenever kCollectInterval passes without one. A small run that the schedule lets run
// inline runs on the calling thread instead, without polls.
// A thread that cannot be started or memory that cannot be had (on any of the threads) ends
// the run early with an error; no worker of the run is still running by then.
Status RunJobs(size_t jobCount, size_t workers, const Schedule& schedule,
               const std::function<Job()>& makeWorker,
               const std::function<void(size_t index)>& collect, const std::function<void()>& poll);

// The run both engines make: one check per item on `workers` threads, each result (a record
// with BytesRead) stored at its item's place in results, tally(result) called on the calling
// thread as results arrive, and observer told of the start, each result, the reads so far
// (when the schedule counts them) and the end. makeWorker() returns a worker's check
// (index -> result).
template <class R, class MakeWorker, class Tally>
Status RunChecks(std::vector<R>& results, int64_t workers, ProgressObserver& observer,
                 const Schedule& schedule, MakeWorker makeWorker, Tally tally) {
  observer.Started(static_cast<int64_t>(results.size()), workers);
  int64_t taken = 0;
  const Status ran = RunJobs(
      results.size(), static_cast<size_t>(workers), schedule,
      [&]() -> Job {
        return [&results, check = makeWorker()](size_t index) mutable {
          results[index] = check(index);
        };
      },
      [&](size_t index) {
        ++taken;
        tally(results[index]);
        observer.Advanced(taken, results[index].BytesRead);
      },
      [&] {
        if (schedule.Counters != nullptr) observer.Reading(*schedule.Counters);
      });
  observer.Finished();
  return ran;
}

}  // namespace relvet::engine
