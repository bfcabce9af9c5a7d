#pragma once
// A bounded, closable FIFO for passing work between threads.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace relvet::checksum {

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

  // Waits for an item; nothing once the queue is closed and drained.
  std::optional<T> Pop() {
    std::unique_lock lock(mu_);
    if (size() == 0 && !closed_) {
      ++consumersWaiting_;
      notEmpty_.wait(lock, [&] { return size() > 0 || closed_; });
      --consumersWaiting_;
    }
    if (size() == 0) return std::nullopt;
    T value = std::move(items_[head_++]);
    if (head_ == items_.size()) {
      items_.clear();  // keeps the storage for later pushes
      head_ = 0;
    } else if (head_ >= 1024 && 2 * head_ >= items_.size()) {
      // A queue that never runs empty drops its taken items now and then.
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    if (producersWaiting_ > 0) notFull_.notify_one();
    return value;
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
    if (head_ == 0 && out.empty()) {
      out.swap(items_);
    } else {
      for (size_t i = head_; i < items_.size(); ++i) out.push_back(std::move(items_[i]));
      items_.clear();
      head_ = 0;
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
    head_ = 0;
    notEmpty_.notify_all();
    notFull_.notify_all();
  }

 private:
  size_t size() const { return items_.size() - head_; }

  std::mutex mu_;
  std::condition_variable notEmpty_, notFull_;
  std::vector<T> items_;  // queued items start at head_
  size_t head_ = 0;
  size_t capacity_;
  size_t wakeAt_;
  int consumersWaiting_ = 0;
  int producersWaiting_ = 0;
  bool closed_ = false;
  bool abandoned_ = false;
};

}  // namespace relvet::checksum
