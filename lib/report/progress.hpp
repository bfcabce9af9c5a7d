#pragma once
// Progress counting and the console progress bar.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace relvet::checksum {

class Formatter {
 public:
  explicit Formatter(bool verbose) : verbose_(verbose) {}
  bool Verbose() const { return verbose_; }
  // A count of bytes in IEC units: "9 B", "1023 B", "1.5 KiB", "10 KiB".
  std::string FormatBytes(uint64_t n) const;

 private:
  bool verbose_;
};
inline Formatter NewFormatter(bool verbose) { return Formatter(verbose); }

class ProgressTracker {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ProgressTracker(int64_t total);

  void Update(int64_t current);
  // Items per second (the average since the start, in practice).
  double GetRate();
  // Bytes of finished items, and their rate per second since the start.
  void AddBytes(uint64_t n);
  double GetByteRate();

  int64_t Total;
  int64_t Current = 0;
  Clock::time_point StartTime;

 private:
  std::mutex mu_;
  Clock::time_point lastUpdate_;
  int64_t lastCount_ = 0;
  uint64_t bytes_ = 0;
};

// A 40-cell bar with percentage and remaining time. Colour markup such as [green] and
// [reset] in its texts is rendered as ANSI sequences. On a terminal it redraws in place on
// every change; elsewhere it writes only its final state.
class ProgressBar {
 public:
  ProgressBar(int64_t max, std::string description, std::FILE* out);
  void Set(int64_t value);
  void SetDescription(std::string description);
  // Jumps to 100 % and ends the line.
  void Finish();

 private:
  void Render(bool final);

  int64_t max_;
  int64_t value_ = 0;
  std::string description_;
  std::FILE* out_;
  bool terminal_;
  bool finished_ = false;
  ProgressTracker::Clock::time_point start_;
};

// Replaces [name] markup tags by ANSI sequences.
std::string RenderMarkup(const std::string& text);

}  // namespace relvet::checksum
