#include "engine/relay.hpp"

namespace relvet::checksum {

void Relay::Started(int64_t total, int64_t workers) {
  std::lock_guard lock(mu_);
  started_ = true;
  total_ = total;
  workers_ = workers;
  if (target_ != nullptr) target_->Started(total, workers);
  changed_.notify_all();
}

void Relay::Advanced(int64_t done, uint64_t bytes) {
  std::lock_guard lock(mu_);
  done_ = done;
  bytes_ += bytes;
  if (target_ != nullptr) target_->Advanced(done, bytes);
}

void Relay::Finished() {
  std::lock_guard lock(mu_);
  finished_ = true;
  if (target_ != nullptr) target_->Finished();
}

void Relay::Poll() {
  std::lock_guard lock(mu_);
  if (target_ == nullptr) return;
  MirrorCounters();
  target_->Poll();
}

void Relay::MirrorCounters() {
  ReadCounters* to = target_->Counters();
  if (to == nullptr) return;
  to->Begun.store(counters_.Begun.load(std::memory_order_relaxed), std::memory_order_relaxed);
  to->Sized.store(counters_.Sized.load(std::memory_order_relaxed), std::memory_order_relaxed);
  to->Read.store(counters_.Read.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void Relay::Attach(ProgressObserver* target) {
  std::lock_guard lock(mu_);
  target_ = target;
  if (target_ == nullptr || !started_) return;
  // Up to where the run stands, in one step.
  target_->Started(total_, workers_);
  MirrorCounters();
  if (done_ > 0) target_->Advanced(done_, bytes_);
  if (finished_) target_->Finished();
}

void Relay::MarkEnded() {
  std::lock_guard lock(mu_);
  ended_ = true;
  changed_.notify_all();
}

void Relay::WaitStartedOrEnded() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return started_ || ended_; });
}

void Relay::WaitEnded() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return ended_; });
}

}  // namespace relvet::checksum
