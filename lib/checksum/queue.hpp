#pragma once
// A bounded, closable FIFO for passing work between threads.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace relvet::checksum {

template <class T>
class BlockingQueue {
 public:
  // wakeAt: how many queued items wake a waiting consumer. Values above 1 let a consumer
  // that takes items in batches sleep through most pushes instead of waking for each.
  explicit BlockingQueue(size_t capacity, size_t wakeAt = 1)
      : capacity_(capacity == 0 ? 1 : capacity), wakeAt_(wakeAt == 0 ? 1 : wakeAt) {}

  // Waits while the queue is full.
  void Push(T value) {
    std::unique_lock lock(mu_);
    notFull_.wait(lock, [&] { return items_.size() < capacity_; });
    items_.push_back(std::move(value));
    if (items_.size() >= wakeAt_) notEmpty_.notify_one();
  }

  // Waits for an item; nothing once the queue is closed and drained.
  std::optional<T> Pop() {
    std::unique_lock lock(mu_);
    notEmpty_.wait(lock, [&] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    T value = std::move(items_.front());
    items_.pop_front();
    notFull_.notify_one();
    return value;
  }

  // Waits until wakeAt items are queued, the queue is closed, or maxWait has passed, then
  // moves everything queued into out. False once the queue is closed and drained.
  bool PopAll(std::vector<T>& out, std::chrono::milliseconds maxWait) {
    std::unique_lock lock(mu_);
    notEmpty_.wait_for(lock, maxWait, [&] { return items_.size() >= wakeAt_ || closed_; });
    if (items_.empty()) return !closed_;
    for (auto& item : items_) out.push_back(std::move(item));
    items_.clear();
    notFull_.notify_all();
    return true;
  }

  void Close() {
    std::lock_guard lock(mu_);
    closed_ = true;
    notEmpty_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable notEmpty_, notFull_;
  std::deque<T> items_;
  size_t capacity_;
  size_t wakeAt_;
  bool closed_ = false;
};

}  // namespace relvet::checksum
