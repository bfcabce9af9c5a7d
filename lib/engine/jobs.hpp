#pragma once
// The engine shape shared by the SFV and ZIP checks: N workers take entry indices from a
// job queue filled by a feeder thread; a closer thread closes the result queue once every
// worker has ended; the calling thread collects results as they arrive.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/observer.hpp"
#include "engine/queue.hpp"
#include "support/error.hpp"

namespace relvet::checksum {

// The collector sleeps until this many results wait or this much time has passed: waking it
// costs a system call and a thread switch, more than a small file takes to check.
inline constexpr size_t kResultBatch = 256;
inline constexpr std::chrono::milliseconds kCollectInterval{20};
// Job indices the job queue makes room for up front.
inline constexpr size_t kJobReserve = size_t{1} << 16;
// Most workers a run starts, whatever was asked for: more only costs stacks and switches
// (the work is bound by the disk), and thousands would exhaust the thread limit.
inline constexpr int64_t kMaxWorkers = 256;

// While one lives, threads started by this thread do not take SIGINT or SIGTERM: those go to
// the calling thread, which draws the display, so a handler never runs between the writes of
// a frame.
class SignalsToCaller {
 public:
  SignalsToCaller() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsToCaller() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsToCaller(const SignalsToCaller&) = delete;
  SignalsToCaller& operator=(const SignalsToCaller&) = delete;

 private:
  sigset_t old_;
};

// The worker count a run uses: an explicit request (above 0) capped at kMaxWorkers,
// otherwise the automatic count.
int64_t WorkerCountFor(int64_t requested, int64_t itemCount);

// The automatic worker count for a number of items.
int64_t CalculateOptimalWorkers(int64_t fileCount);
// Logical processors available to this process.
int64_t AvailableProcessors();

// makeWorker() runs once per worker, on the calling thread just before that worker starts,
// and returns the worker's job function (index -> result); it may hold per-worker state such
// as a read buffer, which the worker releases when it ends.
// collect(index, result&&) runs on the calling thread for every result, in arrival order;
// poll() runs there after each batch of results and whenever kCollectInterval passes
// without one.
// A thread that cannot be started or memory that cannot be had (on any of the threads) ends
// the run early with an error; every thread that was started has been joined by then.
template <class R, class MakeWorker, class Collect, class Poll>
Status RunJobs(size_t jobCount, size_t workers, MakeWorker makeWorker, Collect collect,
               Poll poll) {
  // Surplus workers would never find a job.
  workers = std::max<size_t>(1, std::min({workers, jobCount, static_cast<size_t>(kMaxWorkers)}));

  // The first failure of any thread; later ones only repeat it.
  std::mutex failMu;
  std::string failure;
  std::atomic<bool> failed{false};
  auto noteFailure = [&](std::string what) {
    std::lock_guard lock(failMu);
    if (failure.empty()) failure = std::move(what);
    failed.store(true, std::memory_order_relaxed);
  };
  auto describe = [](std::exception_ptr e) -> std::string {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
      return "out of memory";
    } catch (const std::system_error& err) {
      return std::string("failed to start a thread: ") + err.what();
    } catch (const std::exception& err) {
      return err.what();
    } catch (...) {
      return "unknown failure";
    }
  };

  std::optional<BlockingQueue<size_t>> jobs;
  std::optional<BlockingQueue<std::pair<size_t, R>>> results;
  std::vector<std::pair<size_t, R>> batch;
  std::vector<std::thread> pool;
  std::thread feeder, closer;
  // Ends the run early: no job is taken any more, the threads that run are waited for.
  auto stop = [&] {
    if (jobs) jobs->Abandon();
    if (feeder.joinable()) feeder.join();
    if (closer.joinable()) {
      closer.join();
    } else {
      for (auto& t : pool) {
        if (t.joinable()) t.join();
      }
    }
  };

  try {
    // The feeder queues every index at once: a job queue only as deep as the worker count
    // made the feeder sleep and wake for each job, which cost more than small files do.
    jobs.emplace(jobCount, 1, std::min<size_t>(jobCount, kJobReserve));
    // The collector takes results in batches, so workers rarely pay for waking it.
    const size_t batchReserve = std::min<size_t>(jobCount, 2 * kResultBatch);
    results.emplace(jobCount, kResultBatch, batchReserve);
    batch.reserve(batchReserve);

    // Queue storage and worker state are allocated here, not on the worker threads: memory
    // of the calling thread comes from the main heap, which the program backs with huge
    // pages, while each worker thread would get a heap of its own and a page fault per 4 KiB.
    pool.reserve(workers);
    std::optional<SignalsToCaller> signalsToCaller(std::in_place);
    for (size_t w = 0; w < workers; ++w) {
      pool.emplace_back([&, work = makeWorker()]() mutable {
        try {
          while (auto index = jobs->Pop()) results->Push({*index, work(*index)});
        } catch (...) {
          noteFailure(describe(std::current_exception()));
          jobs->Abandon();
        }
      });
    }
    feeder = std::thread([&] {
      for (size_t i = 0; i < jobCount && !failed.load(std::memory_order_relaxed); ++i) {
        jobs->Push(i);
      }
      jobs->Close();
    });
    closer = std::thread([&] {
      for (auto& t : pool) t.join();
      results->Close();
    });
    signalsToCaller.reset();

    while (results->PopAll(batch, kCollectInterval)) {
      for (auto& [index, result] : batch) collect(index, std::move(result));
      batch.clear();
      poll();
    }
  } catch (...) {
    noteFailure(describe(std::current_exception()));
  }
  stop();
  if (failed.load()) return Fail(failure);
  return {};
}

template <class R, class MakeWorker, class Collect>
Status RunJobs(size_t jobCount, size_t workers, MakeWorker makeWorker, Collect collect) {
  return RunJobs<R>(jobCount, workers, std::move(makeWorker), std::move(collect), [] {});
}

// The run both engines make: one check per item on `workers` threads, each result (a record
// with BytesRead) stored at its item's place in results, tally(result) called on the calling
// thread as results arrive, and observer told of the start, each result and the end, and
// polled while the run lasts.
template <class R, class MakeWorker, class Tally>
Status RunChecks(std::vector<R>& results, int64_t workers, ProgressObserver& observer,
                 MakeWorker makeWorker, Tally tally) {
  observer.Started(static_cast<int64_t>(results.size()), workers);
  int64_t taken = 0;
  Status ran = RunJobs<R>(results.size(), static_cast<size_t>(workers), std::move(makeWorker),
                          [&](size_t index, R&& r) {
                            ++taken;
                            tally(r);
                            const uint64_t bytes = r.BytesRead;
                            results[index] = std::move(r);
                            observer.Advanced(taken, bytes);
                          },
                          [&] { observer.Poll(); });
  observer.Finished();
  return ran;
}

}  // namespace relvet::checksum
