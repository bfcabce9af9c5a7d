#pragma once
// One thread of its own that runs tasks one after another, in the order they were handed
// in, beside the thread that hands them in: for work that must keep its order, such as the
// saves of a state file, while the caller goes on with the next check.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace relvet::engine {

class Lane {
 public:
  using Task = std::move_only_function<void()>;

  Lane() = default;
  // Runs what was handed in, then ends the thread.
  ~Lane();
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  // How long the thread watches for its next task before it sleeps (50 µs unless set). Set
  // before the first task is handed in.
  void WatchFor(std::chrono::microseconds watch) { watch_ = watch; }

  // Hands task over and returns its number (1 for the first). The thread starts with the
  // first task and takes neither SIGINT nor SIGTERM; when it cannot be started, tasks run
  // on the caller's thread instead.
  uint64_t Submit(Task task);
  // As Submit, but the thread, when asleep, is not woken for it until Wake or a wait: a
  // caller handing in several tasks at once pays one wake-up (a system call) for them all.
  uint64_t SubmitQuietly(Task task);
  // Wakes the thread for the tasks handed in quietly, if any.
  void Wake();
  // Returns once the task of that number, and so every task before it, has run.
  void WaitFor(uint64_t task);
  // Returns once every task handed in has run.
  void Wait() { WaitFor(submitted_); }
  // Whether the task of that number has run, after watching for it a little while without
  // sleeping: false tells a caller that a wait for it may be long.
  bool RanSoon(uint64_t task);

 private:
  void Serve();
  uint64_t Hand(Task task, bool wake);

  std::mutex mu_;
  std::condition_variable ready_, ran_;
  std::deque<Task> tasks_;
  uint64_t submitted_ = 0;            // tasks handed in; only the caller's thread changes it
  std::atomic<uint64_t> done_{0};     // tasks that have run; changed under mu_
  std::atomic<bool> pending_{false};  // tasks_ is not empty; changed under mu_
  std::atomic<bool> unwoken_{false};  // tasks were handed in quietly, not yet woken for
  std::chrono::microseconds watch_{50};
  bool stopping_ = false;
  bool inline_ = false;  // no thread could be started
  std::thread thread_;
};

}  // namespace relvet::engine
