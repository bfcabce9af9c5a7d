#include "engine/pool.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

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

namespace {

// Runs task(i) for every i below count on `helpers` Items() threads, and on the calling
// thread too when it takes part; returns once all have run.
void Share(size_t count, size_t helpers, bool callerTakesPart,
           const std::function<void(size_t)>& task) {
  struct State {
    std::mutex Mu;
    std::condition_variable Done;
    size_t Next = 0;
    size_t Running = 0;
    std::exception_ptr Failure;
  };
  auto state = std::make_shared<State>();
  WorkerPool::Items().EnsureThreads(helpers);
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
    state->Running = helpers + (callerTakesPart ? 1 : 0);
  }
  for (size_t i = 0; i < helpers; ++i) WorkerPool::Items().Submit(runner);
  if (callerTakesPart) runner();
  std::unique_lock lock(state->Mu);
  state->Done.wait(lock, [&] { return state->Running == 0; });
  if (state->Failure) std::rethrow_exception(state->Failure);
}

}  // namespace

void RunSideBySide(size_t count, size_t inFlight, const std::function<void(size_t)>& task) {
  Share(count, std::max<size_t>(1, std::min(inFlight, count)), false, task);
}

void ShareOut(size_t count, size_t threads, const std::function<void(size_t)>& task) {
  if (count == 0) return;
  Share(count, std::max<size_t>(1, std::min(threads, count)) - 1, true, task);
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
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace relvet::engine
