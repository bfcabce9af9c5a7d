#include "engine/lane.hpp"

#include <system_error>
#include <utility>

#include "engine/signals.hpp"

namespace relvet::engine {

Lane::~Lane() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  ready_.notify_one();
  if (thread_.joinable()) thread_.join();
}

uint64_t Lane::Submit(Task task) {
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
      ready_.notify_one();
      return number;
    }
  }
  task();
  std::lock_guard lock(mu_);
  done_ = number;
  return number;
}

void Lane::WaitFor(uint64_t task) {
  std::unique_lock lock(mu_);
  ran_.wait(lock, [&] { return done_ >= task; });
}

void Lane::Serve() {
  std::unique_lock lock(mu_);
  for (;;) {
    ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // what it holds goes before the caller hears it ran
    lock.lock();
    ++done_;
    ran_.notify_all();
  }
}

}  // namespace relvet::engine
