#pragma once
// The engine shape shared by the SFV and ZIP checks: N workers on the shared pool's threads
// take entry indices in turn; the last worker to end closes the result queue; the calling
// thread collects results as they arrive.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/observer.hpp"
#include "engine/pool.hpp"
#include "engine/queue.hpp"
#include "support/error.hpp"

namespace relvet::checksum {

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

// The worker count a run uses: an explicit request (above 0) capped at kMaxWorkers and at
// the number of items, otherwise the automatic count.
int64_t WorkerCountFor(int64_t requested, int64_t itemCount);

// Checks (SFV files, archives) run side by side: enough to keep every processor busy when
// each has a single large entry (an archive of one file), few enough that the results held
// stay small; never more than the workers the user asked for (0: automatic).
size_t ItemsInFlight(int64_t requestedWorkers);

// The automatic worker count for a number of items.
int64_t CalculateOptimalWorkers(int64_t fileCount);
// Logical processors available to this process.
int64_t AvailableProcessors();

// makeWorker() runs once per worker, on the calling thread just before that worker starts,
// and returns the worker's job function (index -> result); it may hold per-worker state such
// as a read buffer, which the worker releases when it ends. The workers run on the threads of
// the shared WorkerPool, so a run starts no thread of its own once the pool is big enough.
// collect(index, result&&) runs on the calling thread for every result, in arrival order;
// poll() runs there after each batch of results and whenever kCollectInterval passes
// without one.
// A thread that cannot be started or memory that cannot be had (on any of the threads) ends
// the run early with an error; no worker of the run is still running by then.
template <class R, class MakeWorker, class Collect, class Poll>
Status RunJobs(size_t jobCount, size_t workers, MakeWorker makeWorker, Collect collect, Poll poll) {
  // Surplus workers would never find a job.
  workers = std::max<size_t>(1, std::min({workers, jobCount, static_cast<size_t>(kMaxWorkers)}));

  // What the run's workers share. They hold it until they are done with it, so it outlives
  // the last worker's last touch even when the caller has stopped waiting.
  struct Shared {
    explicit Shared(size_t jobs)
        : Results(jobs, kResultBatch, std::min<size_t>(jobs, 2 * kResultBatch)) {}
    std::atomic<size_t> Next{0};
    std::atomic<bool> Failed{false};
    BlockingQueue<std::pair<size_t, R>> Results;
    std::mutex Mu;
    std::condition_variable Idle;
    std::string Failure;  // the first failure of any thread; later ones only repeat it
    size_t Running = 0;
    bool AllSubmitted = false;

    void NoteFailure(std::string what) {
      std::lock_guard lock(Mu);
      if (Failure.empty()) Failure = std::move(what);
      Failed.store(true, std::memory_order_relaxed);
    }
    // The last worker of a complete run closes the results, which ends the collecting.
    void WorkerEnded() {
      std::lock_guard lock(Mu);
      if (--Running == 0 && AllSubmitted) {
        Results.Close();
        Idle.notify_all();
      }
    }
    void SubmissionEnded() {
      std::lock_guard lock(Mu);
      AllSubmitted = true;
      if (Running == 0) {
        Results.Close();
        Idle.notify_all();
      }
    }
    void WaitIdle() {
      std::unique_lock lock(Mu);
      Idle.wait(lock, [&] { return Running == 0 && AllSubmitted; });
    }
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

  std::shared_ptr<Shared> shared;
  try {
    shared = std::make_shared<Shared>(jobCount);
  } catch (...) {
    return Fail(describe(std::current_exception()));
  }
  std::vector<std::pair<size_t, R>> batch;
  try {
    // The collector takes results in batches, so workers rarely pay for waking it.
    batch.reserve(std::min<size_t>(jobCount, 2 * kResultBatch));
    WorkerPool& pool = WorkerPool::Shared();
    {
      // Pool threads never take SIGINT or SIGTERM: those go to the thread that draws the
      // display, so a handler never runs between the writes of a frame.
      SignalsToCaller signalsToCaller;
      pool.EnsureThreads(workers);
    }
    // Worker state is allocated here, not on the worker threads: memory of the calling
    // thread comes from the main heap, which the program backs with huge pages, while each
    // worker thread would get a heap of its own and a page fault per 4 KiB.
    for (size_t w = 0; w < workers && !shared->Failed.load(); ++w) {
      auto work = makeWorker();
      {
        std::lock_guard lock(shared->Mu);
        ++shared->Running;
      }
      pool.Submit([shared, describe, jobCount, work = std::move(work)]() mutable {
        try {
          for (size_t index;
               !shared->Failed.load(std::memory_order_relaxed) &&
               (index = shared->Next.fetch_add(1, std::memory_order_relaxed)) < jobCount;) {
            shared->Results.Push({index, work(index)});
          }
        } catch (...) {
          shared->NoteFailure(describe(std::current_exception()));
        }
        // The job function may view the caller's data: it goes before the caller may return.
        { [[maybe_unused]] auto done = std::move(work); }
        shared->WorkerEnded();
      });
    }
  } catch (...) {
    shared->NoteFailure(describe(std::current_exception()));
  }
  shared->SubmissionEnded();
  try {
    while (shared->Results.PopAll(batch, kCollectInterval)) {
      for (auto& [index, result] : batch) collect(index, std::move(result));
      batch.clear();
      poll();
    }
  } catch (...) {
    shared->NoteFailure(describe(std::current_exception()));
  }
  // Workers stop taking jobs once a failure is noted; they are waited for either way.
  shared->Results.Abandon();
  shared->WaitIdle();
  if (shared->Failed.load()) return Fail(shared->Failure);
  return {};
}

// RunJobs with nothing to poll.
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
  if (observer.Counters() == nullptr && observer.OthersRunBeside() &&
      results.size() <= kInlineJobs) {
    // Nobody watches this run, it has few jobs, and other checks keep the processors busy
    // beside it: handing its jobs to other threads and waking for their results costs more
    // than the jobs (1,000 releases of a few volumes each).
    try {
      auto work = makeWorker();
      for (size_t index = 0; index < results.size(); ++index) {
        R r = work(index);
        ++taken;
        tally(r);
        const uint64_t bytes = r.BytesRead;
        results[index] = std::move(r);
        observer.Advanced(taken, bytes);
      }
    } catch (const std::bad_alloc&) {
      observer.Finished();
      return Fail("out of memory");
    }
    observer.Finished();
    return {};
  }
  Status ran = RunJobs<R>(
      results.size(), static_cast<size_t>(workers), std::move(makeWorker),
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
