#include "engine/jobs.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "engine/pool.hpp"
#include "engine/queue.hpp"

namespace relvet::engine {
namespace {

// What a run's workers share. They hold it until they are done with it, so it outlives the
// last worker's last touch even when the caller has stopped waiting.
struct Shared {
  explicit Shared(size_t jobs)
      : Finished(jobs, kResultBatch, std::min<size_t>(jobs, 2 * kResultBatch)) {}
  std::atomic<size_t> Next{0};
  std::atomic<bool> Failed{false};
  BlockingQueue<size_t> Finished;  // indices of finished jobs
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
  // The last worker of a complete run closes the queue, which ends the collecting.
  void WorkerEnded() {
    std::lock_guard lock(Mu);
    if (--Running == 0 && AllSubmitted) {
      Finished.Close();
      Idle.notify_all();
    }
  }
  void SubmissionEnded() {
    std::lock_guard lock(Mu);
    AllSubmitted = true;
    if (Running == 0) {
      Finished.Close();
      Idle.notify_all();
    }
  }
  void WaitIdle() {
    std::unique_lock lock(Mu);
    Idle.wait(lock, [&] { return Running == 0 && AllSubmitted; });
  }
};

// Nobody watches the run, it has few jobs, and other checks keep the processors busy beside
// it: handing its jobs to other threads and waking for their results costs more than the
// jobs (1,000 releases of a few volumes each).
bool RunsInline(size_t jobCount, const Schedule& schedule) {
  return schedule.Counters == nullptr && schedule.OthersRunBeside && jobCount <= kInlineJobs;
}

Status RunInline(size_t jobCount, const std::function<Job()>& makeWorker,
                 const std::function<void(size_t)>& collect) {
  try {
    Job job = makeWorker();
    for (size_t index = 0; index < jobCount; ++index) {
      job(index);
      collect(index);
    }
  } catch (...) {
    return Fail(ExceptionText(std::current_exception()));
  }
  return {};
}

// Starts the workers, each with the job function makeWorker() gives it; throws when a thread
// or memory cannot be had.
void Submit(const std::shared_ptr<Shared>& shared, size_t jobCount, size_t workers,
            const std::function<Job()>& makeWorker) {
  WorkerPool& pool = WorkerPool::Shared();
  pool.EnsureThreads(workers);
  // Worker state is allocated here, not on the worker threads: memory of the calling thread
  // comes from the main heap, which the program backs with huge pages, while each worker
  // thread would get a heap of its own and a page fault per 4 KiB.
  for (size_t w = 0; w < workers && !shared->Failed.load(); ++w) {
    Job job = makeWorker();
    {
      std::lock_guard lock(shared->Mu);
      ++shared->Running;
    }
    pool.Submit([shared, jobCount, job = std::move(job)]() mutable {
      try {
        for (size_t index;
             !shared->Failed.load(std::memory_order_relaxed) &&
             (index = shared->Next.fetch_add(1, std::memory_order_relaxed)) < jobCount;) {
          job(index);
          shared->Finished.Push(index);
        }
      } catch (...) {
        shared->NoteFailure(ExceptionText(std::current_exception()));
      }
      // The job function may view the caller's data: it goes before the caller may return.
      { [[maybe_unused]] Job done = std::move(job); }
      shared->WorkerEnded();
    });
  }
}

}  // namespace

Status RunJobs(size_t jobCount, size_t workers, const Schedule& schedule,
               const std::function<Job()>& makeWorker,
               const std::function<void(size_t index)>& collect,
               const std::function<void()>& poll) {
  if (RunsInline(jobCount, schedule)) return RunInline(jobCount, makeWorker, collect);
  // Surplus workers would never find a job.
  workers = std::max<size_t>(1, std::min({workers, jobCount, static_cast<size_t>(kMaxWorkers)}));
  std::shared_ptr<Shared> shared;
  try {
    shared = std::make_shared<Shared>(jobCount);
  } catch (...) {
    return Fail(ExceptionText(std::current_exception()));
  }
  std::vector<size_t> batch;
  try {
    // The collector takes results in batches, so workers rarely pay for waking it.
    batch.reserve(std::min<size_t>(jobCount, 2 * kResultBatch));
    Submit(shared, jobCount, workers, makeWorker);
  } catch (...) {
    shared->NoteFailure(ExceptionText(std::current_exception()));
  }
  shared->SubmissionEnded();
  try {
    while (shared->Finished.PopAll(batch, kCollectInterval)) {
      for (size_t index : batch) collect(index);
      batch.clear();
      poll();
    }
  } catch (...) {
    shared->NoteFailure(ExceptionText(std::current_exception()));
  }
  // Workers stop taking jobs once a failure is noted; they are waited for either way.
  shared->Finished.Abandon();
  shared->WaitIdle();
  if (shared->Failed.load()) return Fail(shared->Failure);
  return {};
}

}  // namespace relvet::engine
