#pragma once
// A one-line live count for runs over many items (releases): items done of the total and
// the bytes the engines have read, redrawn in place on a terminal's standard error. Plain
// text only, and nothing at all when standard error is no terminal or TERM is dumb.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/observer.hpp"

namespace relvet::report {

class RunLine final : public engine::ProgressObserver {
 public:
  // noun names the items ("releases"); enabled is false for quiet and machine-readable runs.
  RunLine(bool enabled, std::string noun, int64_t total);
  ~RunLine() override;
  RunLine(const RunLine&) = delete;
  RunLine& operator=(const RunLine&) = delete;

  // One more item is done.
  void ItemDone();
  // Takes the line off the screen, before report text is written.
  void Clear();

  // The engines' reports: only the bytes count here.
  void Started(int64_t, int64_t) override {}
  void Advanced(int64_t done, uint64_t bytes) override;
  void Finished() override {}

 private:
  void DrawLocked(bool force);

  std::mutex mu_;
  const bool enabled_;  // never changes: read without the lock
  std::string noun_;
  int64_t total_;
  int64_t done_ = 0;
  uint64_t bytes_ = 0;
  size_t shown_ = 0;  // width of the line on screen, 0 when none is
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace relvet::report
