#pragma once
// A bounded, closable FIFO for passing work between threads.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace relvet::engine {

template <class T>
class BlockingQueue {
 public:
  // wakeAt: how many queued items wake a waiting consumer. Values above 1 let a consumer
  // that takes items in batches sleep through most pushes instead of waking for each.
  // reserve: items to make room for now, on the constructing thread.
  explicit BlockingQueue(size_t capacity, size_t wakeAt = 1, size_t reserve = 0)
      : capacity_(capacity == 0 ? 1 : capacity), wakeAt_(wakeAt == 0 ? 1 : wakeAt) {
    items_.reserve(reserve);
  }

  // Waits while the queue is full.
  void Push(T value) {
    std::unique_lock lock(mu_);
    if (abandoned_) return;
    if (size() >= capacity_) {
      ++producersWaiting_;
      notFull_.wait(lock, [&] { return size() < capacity_ || abandoned_; });
      --producersWaiting_;
      if (abandoned_) return;
    }
    items_.push_back(std::move(value));
    // A wake-up costs a system call and a thread switch: only when someone sleeps.
    if (consumersWaiting_ > 0 && size() >= wakeAt_) notEmpty_.notify_one();
  }

  // Waits until wakeAt items are queued, the queue is closed, or maxWait has passed, then
  // appends everything queued to out. False once the queue is closed and drained. Into an
  // empty out the items move by exchanging storage: a consumer that clears out and comes
  // back with it hands the queue a buffer that is already allocated.
  bool PopAll(std::vector<T>& out, std::chrono::milliseconds maxWait) {
    std::unique_lock lock(mu_);
    if (size() < wakeAt_ && !closed_) {
      ++consumersWaiting_;
      notEmpty_.wait_for(lock, maxWait, [&] { return size() >= wakeAt_ || closed_; });
      --consumersWaiting_;
    }
    if (size() == 0) return !closed_;
    if (out.empty()) {
      out.swap(items_);
    } else {
      for (T& item : items_) out.push_back(std::move(item));
      items_.clear();
    }
    if (producersWaiting_ > 0) notFull_.notify_all();
    return true;
  }

  void Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    notEmpty_.notify_all();
  }

  // Closes the queue and drops what it holds and whatever is pushed later: consumers end
  // at once, producers never wait.
  void Abandon() {
    std::lock_guard lock(mu_);
    closed_ = abandoned_ = true;
    items_.clear();
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

 private:
  size_t size() const { return items_.size(); }

  std::mutex mu_;
  std::condition_variable notEmpty_, notFull_;
  std::vector<T> items_;
  size_t capacity_;
  size_t wakeAt_;
  int consumersWaiting_ = 0;
  int producersWaiting_ = 0;
  bool closed_ = false;
  bool abandoned_ = false;
};

}  // namespace relvet::engine
