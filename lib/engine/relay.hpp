#pragma once
// What the thread of a check that runs ahead of its turn and the main thread share, and the
// only way they share anything. The folder driver makes one per check and keeps it until the
// check is shown. The check's thread offers the live view, runs its engine with Schedule()
// reporting here, and marks the end; the main thread takes the view, attaches it and waits for
// the end. While nobody shows the run, the relay keeps only where it stands; once a view is
// attached it brings the view up to that point and passes everything on as it comes, on the
// check's thread. Every call is under one lock.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/observer.hpp"
#include "engine/schedule.hpp"

namespace relvet::engine {

class Relay final : public ProgressObserver {
 public:
  // beside: other checks run beside this one.
  explicit Relay(bool beside = false) : beside_(beside) {}

  // On the check's thread, before its engine starts: the view to show the run on (none:
  // the run is shown on nothing and its reads are not counted).
  void Offer(std::unique_ptr<ProgressObserver> view);
  // On the check's thread: how its engine is to run.
  Schedule ForEngine();
  void Started(int64_t total, int64_t workers) override;
  void Advanced(int64_t done, uint64_t bytes) override;
  void Finished() override;
  void Reading(const ReadCounters& counters) override;
  // On the check's thread, last: no more calls come. failure: what escaped the check.
  void MarkEnded(std::optional<std::string> failure = std::nullopt);

  // On the main thread: waits until the engine has started (its set-up is done) or the check
  // has ended, then takes the offered view, which the main thread owns from then on.
  std::unique_ptr<ProgressObserver> TakeView();
  // Shows the run on target from now on (nullptr: on nothing).
  void Attach(ProgressObserver* target);
  // Waits until the check has ended; what escaped it, if anything.
  std::optional<std::string> WaitEnded();

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  const bool beside_;
  std::unique_ptr<ProgressObserver> offered_;
  bool counted_ = false;
  ProgressObserver* target_ = nullptr;
  ReadCounters counters_;
  bool started_ = false;
  bool finished_ = false;
  bool ended_ = false;
  std::optional<std::string> failure_;
  int64_t total_ = 0;
  int64_t workers_ = 0;
  int64_t done_ = 0;
  uint64_t bytes_ = 0;
};

}  // namespace relvet::engine
