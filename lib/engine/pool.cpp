/*
 * Keeps long-lived threads that serve a locked queue of tasks, and offers two ways to spread
 * numbered work over threads. RunSideBySide queues identical runners on the Items() pool, and each
 * draws indexes from shared state until they run out or a task has failed. ShareOut does the same
 * with atomics on short-lived threads plus the caller. Both keep the first exception and rethrow
 * it on the calling thread after the other runners have stopped.
 */
#include "engine/pool.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/signals.hpp"

namespace relvet::engine {

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool;
  return pool;
}

WorkerPool& WorkerPool::Items() {
  static WorkerPool pool;
  return pool;
}

void RunSideBySide(size_t count, size_t inFlight, const std::function<void(size_t)>& task) {
  struct State {
    std::mutex Mu;
    std::condition_variable Done;
    size_t Next = 0;
    size_t Running = 0;
    std::exception_ptr Failure;
  };
  // Shared with the runners, since the last one may still be releasing the mutex when the caller
  // returns.
  auto state = std::make_shared<State>();
  // A count of 3 with inFlight 8 gives 3 runners; a count of 0 still gives one, which finds no
  // index and ends the wait.
  inFlight = std::max<size_t>(1, std::min(inFlight, count));
  WorkerPool::Items().EnsureThreads(inFlight);
  // Each runner takes the next index until none is left.
  auto runner = [state, count, &task] {
    for (;;) {
      size_t index;
      {
        std::lock_guard lock(state->Mu);
        if (state->Next >= count || state->Failure) break;
        index = state->Next++;
      }
      try {
        task(index);
      } catch (...) {
        std::lock_guard lock(state->Mu);
        if (!state->Failure) state->Failure = std::current_exception();
      }
    }
    std::lock_guard lock(state->Mu);
    if (--state->Running == 0) state->Done.notify_all();
  };
  {
    std::lock_guard lock(state->Mu);
    // Set in full before the first Submit, so a runner that finishes early cannot bring it to zero
    // while others are still to come.
    state->Running = inFlight;
  }
  for (size_t i = 0; i < inFlight; ++i) WorkerPool::Items().Submit(runner);
  std::unique_lock lock(state->Mu);
  state->Done.wait(lock, [&] { return state->Running == 0; });
  if (state->Failure) std::rethrow_exception(state->Failure);
}

void ShareOut(size_t count, size_t threads, const std::function<void(size_t)>& task) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex mu;
  std::exception_ptr failure;
  auto run = [&] {
    for (size_t i = 0; !failed.load() && (i = next.fetch_add(1)) < count;) {
      try {
        task(i);
      } catch (...) {
        std::lock_guard lock(mu);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    // The caller is one of these: 8 threads for 3 items start two helpers.
    const size_t wanted = std::min(threads, count);
    try {
      const SignalsToCaller signalsToCaller;
      while (helpers.size() + 1 < wanted) helpers.emplace_back(run);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those started and this one share the work.
    }
    run();
  }  // the helpers end here
  if (failure) std::rethrow_exception(failure);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::EnsureThreads(size_t n) {
  std::lock_guard lock(mu_);
  if (threads_.size() >= n) return;
  threads_.reserve(n);
  // A thread starts with the signal mask of the thread that starts it.
  SignalsToCaller signalsToCaller;
  while (threads_.size() < n) threads_.emplace_back([this] { Serve(); });
}

void WorkerPool::Submit(Task task) {
  {
    std::lock_guard lock(mu_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::Serve() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mu_);
      ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      // Empty here means stopping, so tasks still queued at shutdown run first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Run without the lock, so other threads can submit and take tasks meanwhile.
    task();
  }
}

}  // namespace relvet::engine
