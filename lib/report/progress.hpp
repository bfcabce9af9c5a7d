#pragma once
// Progress counting and the console progress bar.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "fs/write.hpp"

namespace relvet::report {

class Formatter {
 public:
  // A count of bytes in IEC units: "9 B", "1023 B", "1.5 KiB", "10 KiB".
  std::string FormatBytes(uint64_t n) const;
};

class ProgressTracker {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ProgressTracker(int64_t total);

  void Update(int64_t current);
  // Bytes of every item so far, and their rate per second since the start.
  void SetBytes(uint64_t total);
  double GetByteRate();

  int64_t Total;
  int64_t Current = 0;
  Clock::time_point StartTime;

 private:
  std::mutex mu_;
  uint64_t bytes_ = 0;
};

// A 40-cell bar with the read rate, percentage and elapsed and remaining time. Colour markup
// such as [green] and [reset] in its texts becomes ANSI sequences where the colour rule allows
// them on its stream and is dropped elsewhere. On a terminal it redraws in place, when the
// percentage changes or kFrameInterval has passed, with the rate in a column of fixed width;
// elsewhere (a pipe, a log file) it writes nothing.
class ProgressBar {
 public:
  static constexpr std::chrono::milliseconds kFrameInterval{100};

  ProgressBar(int64_t max, std::string description, fs::Writer out);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // value of max done.
  void Set(int64_t value);
  // The share done, 0 to 1, and the bytes read per second. The bar never moves back.
  void Update(double fraction, double bytesPerSecond);
  // Jumps to 100 % and ends the line.
  void Finish();

 private:
  void Redraw();
  void Render(bool final);

  int64_t max_;
  double fraction_ = 0;
  double rate_ = 0;
  std::string description_;
  fs::Writer out_;
  bool terminal_;
  bool escapes_;
  bool finished_ = false;
  bool lineOpen_ = false;
  int shownPercent_ = -1;
  size_t shownWidth_ = 0;
  ProgressTracker::Clock::time_point start_;
  ProgressTracker::Clock::time_point shownAt_;
};

// Replaces [name] markup tags by ANSI sequences, or removes them when escapes is false.
std::string RenderMarkup(const std::string& text, bool escapes = true);

}  // namespace relvet::report
