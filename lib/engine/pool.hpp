#pragma once
// The worker threads of a whole run. Starting threads for every SFV file or archive cost
// more than checking a small release does, so they are started once, on first use, and the
// checks of a run hand their work to the same threads.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace relvet::engine {

class WorkerPool {
 public:
  using Task = std::move_only_function<void()>;

  // The pool of this process, for the workers of the engines.
  static WorkerPool& Shared();
  // The threads whole checks (an SFV file, an archive) run on side by side. A check's thread
  // waits for its workers, so the two must not share threads.
  static WorkerPool& Items();

  WorkerPool() = default;
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts threads until there are at least n; throws std::system_error when one cannot be
  // started (those started stay). Pool threads never take SIGINT or SIGTERM: those go to the
  // main thread.
  void EnsureThreads(size_t n);
  // Runs task on a pool thread, tasks in the order they were handed in.
  void Submit(Task task);

 private:
  void Serve();

  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

// Runs task(i) for every i below count on the Items() threads, at most inFlight at once, and
// returns once all have run; the first exception a task throws is thrown here then. Never
// called from an Items() thread.
void RunSideBySide(size_t count, size_t inFlight, const std::function<void(size_t)>& task);

// Runs task(i) for every i below count on the calling thread and on threads started for the
// call and ended with it (threads counts the caller; 1 runs everything on it), for work the
// caller would otherwise only wait for; the first exception a task throws is thrown here once
// all have ended. Not the pools' threads: a pool grown for this would spread the checks that
// follow over threads that each start cold.
void ShareOut(size_t count, size_t threads, const std::function<void(size_t)>& task);

}  // namespace relvet::engine
