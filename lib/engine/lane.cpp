#include "engine/lane.hpp"

#include <chrono>
#include <system_error>
#include <utility>

#include "engine/signals.hpp"

namespace relvet::engine {
namespace {

// A wait of the caller's, or the lane's for its next task, first watches for a short while
// without sleeping: the other side is usually about to be done, and a sleep and its wake-up
// cost two system calls and a thread switch, more than a small task takes.
constexpr std::chrono::microseconds kWatch{50};

template <class Ready>
bool Watch(Ready ready, std::chrono::microseconds watch = kWatch) {
  const auto until = std::chrono::steady_clock::now() + watch;
  for (int i = 1;; ++i) {
    if (ready()) return true;
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
  }
}

}  // namespace

Lane::~Lane() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  ready_.notify_one();
  if (thread_.joinable()) thread_.join();
}

uint64_t Lane::Submit(Task task) { return Hand(std::move(task), true); }

uint64_t Lane::SubmitQuietly(Task task) { return Hand(std::move(task), false); }

void Lane::Wake() {
  if (!unwoken_.exchange(false)) return;
  // The tasks were queued under the lock, and the thread looks for them under it before it
  // sleeps: a wake-up given without the lock is never lost.
  ready_.notify_one();
}

uint64_t Lane::Hand(Task task, bool wake) {
  const uint64_t number = ++submitted_;
  {
    std::lock_guard lock(mu_);
    if (!inline_ && !thread_.joinable()) {
      try {
        const SignalsToCaller signalsToCaller;
        thread_ = std::thread([this] { Serve(); });
      } catch (const std::system_error&) {
        inline_ = true;
      }
    }
    if (!inline_) {
      tasks_.push_back(std::move(task));
      pending_ = true;
      if (wake) {
        unwoken_ = false;
        ready_.notify_one();
      } else {
        unwoken_ = true;
      }
      return number;
    }
  }
  task();
  std::lock_guard lock(mu_);
  done_ = number;
  return number;
}

bool Lane::RanSoon(uint64_t task) {
  if (done_.load() >= task) return true;
  Wake();
  return Watch([&] { return done_.load() >= task; });
}

void Lane::WaitFor(uint64_t task) {
  if (RanSoon(task)) return;
  std::unique_lock lock(mu_);
  ran_.wait(lock, [&] { return done_.load() >= task; });
}

void Lane::Serve() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (tasks_.empty() && !stopping_) {
      lock.unlock();
      Watch([&] { return pending_.load(); }, watch_);
      lock.lock();
    }
    ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    pending_ = !tasks_.empty();
    lock.unlock();
    task();
    task = nullptr;  // what it holds goes before the caller hears it ran
    lock.lock();
    ++done_;
    ran_.notify_all();
  }
}

}  // namespace relvet::engine
