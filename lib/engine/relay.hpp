#pragma once
// An observer for a check that runs ahead of its turn: while nobody shows it, it keeps only
// where the run stands; once a display is attached it brings the display up to that point
// and passes everything on as it comes. The engine reports from its thread, the display is
// attached from another, so every call is under one lock.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/observer.hpp"

namespace relvet::checksum {

class Relay final : public ProgressObserver {
 public:
  // counted: a display may be attached, so the workers' reads are counted for it; beside:
  // other checks run beside this one.
  explicit Relay(bool counted, bool beside = false) : counted_(counted), beside_(beside) {}

  void Started(int64_t total, int64_t workers) override;
  void Advanced(int64_t done, uint64_t bytes) override;
  void Finished() override;
  ReadCounters* Counters() override { return counted_ ? &counters_ : nullptr; }
  void Poll() override;
  bool OthersRunBeside() const override { return beside_; }

  // Shows the run on target from now on (nullptr: on nothing).
  void Attach(ProgressObserver* target);
  // The check has ended (whether or not its engine ran): no more calls come.
  void MarkEnded();
  // Waits until the engine has started (its set-up is done) or the check has ended.
  void WaitStartedOrEnded();
  void WaitEnded();

 private:
  void MirrorCounters();

  std::mutex mu_;
  std::condition_variable changed_;
  const bool counted_;
  const bool beside_;
  ProgressObserver* target_ = nullptr;
  ReadCounters counters_;
  bool started_ = false;
  bool finished_ = false;
  bool ended_ = false;
  int64_t total_ = 0;
  int64_t workers_ = 0;
  int64_t done_ = 0;
  uint64_t bytes_ = 0;
};

}  // namespace relvet::checksum
