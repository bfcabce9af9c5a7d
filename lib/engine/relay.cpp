/*
 * Stores where the run stands under one mutex and forwards each engine report to the attached
 * target, if any. A view attached late gets that state replayed, then live calls. Targets are
 * called with the mutex held, so one calling back into the relay would deadlock.
 */
#include "engine/relay.hpp"

#include <utility>

namespace relvet::engine {

void Relay::Offer(std::unique_ptr<ProgressObserver> view) {
  std::lock_guard lock(mu_);
  counted_ = view != nullptr;
  offered_ = std::move(view);
}

Schedule Relay::ForEngine() {
  std::lock_guard lock(mu_);
  return {counted_ ? &counters_ : nullptr, beside_};
}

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
  // done is a running total, bytes an increment: after (1, 100) and (2, 50), a late Attach sends
  // (2, 150).
  bytes_ += bytes;
  if (target_ != nullptr) target_->Advanced(done, bytes);
}

void Relay::Finished() {
  std::lock_guard lock(mu_);
  finished_ = true;
  if (target_ != nullptr) target_->Finished();
}

void Relay::Reading(const ReadCounters& counters) {
  std::lock_guard lock(mu_);
  if (target_ != nullptr) target_->Reading(counters);
}

void Relay::MarkEnded(std::optional<std::string> failure) {
  std::lock_guard lock(mu_);
  ended_ = true;
  failure_ = std::move(failure);
  changed_.notify_all();
}

std::unique_ptr<ProgressObserver> Relay::TakeView() {
  std::unique_lock lock(mu_);
  // Without ended_, a check that fails before its engine starts would leave this waiting forever.
  changed_.wait(lock, [&] { return started_ || ended_; });
  return std::move(offered_);
}

void Relay::Attach(ProgressObserver* target) {
  std::lock_guard lock(mu_);
  // Under the lock no report is in progress, so after Attach(nullptr) the old target can be
  // destroyed.
  target_ = target;
  if (target_ == nullptr || !started_) return;
  // Up to where the run stands, in one step.
  target_->Started(total_, workers_);
  if (done_ > 0) target_->Advanced(done_, bytes_);
  if (counted_) target_->Reading(counters_);
  if (finished_) target_->Finished();
}

std::optional<std::string> Relay::WaitEnded() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [&] { return ended_; });
  return failure_;
}

}  // namespace relvet::engine
