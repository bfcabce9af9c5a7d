#include "report/progress.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "report/color.hpp"
#include "report/interrupt.hpp"

namespace relvet::report {

std::string Formatter::FormatBytes(uint64_t n) const {
  if (n < 10) return fmt::format("{} B", n);
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  int e = 0;
  long double scaled = static_cast<long double>(n);
  while (scaled >= 1024 && e < 6) {
    scaled /= 1024;
    ++e;
  }
  double v = std::floor(static_cast<double>(scaled) * 10 + 0.5) / 10;
  if (v < 10) return fmt::format("{:.1f} {}", v, kUnits[e]);
  return fmt::format("{:.0f} {}", v, kUnits[e]);
}

ProgressTracker::ProgressTracker(int64_t total) : Total(total), StartTime(Clock::now()) {}

void ProgressTracker::Update(int64_t current) {
  std::lock_guard lock(mu_);
  Current = current;
}

static double SecondsBetween(ProgressTracker::Clock::time_point a,
                             ProgressTracker::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void ProgressTracker::SetBytes(uint64_t total) {
  std::lock_guard lock(mu_);
  bytes_ = total;
}

double ProgressTracker::GetByteRate() {
  std::lock_guard lock(mu_);
  double sinceStart = SecondsBetween(StartTime, Clock::now());
  if (sinceStart < 0.1) return 0;
  return static_cast<double>(bytes_) / sinceStart;
}

std::string RenderMarkup(const std::string& text, bool escapes) {
  static const std::pair<const char*, const char*> kTags[] = {
      {"[reset]", "\x1b[0m"}, {"[bold]", "\x1b[1m"},     {"[green]", "\x1b[32m"},
      {"[cyan]", "\x1b[36m"}, {"[red]", "\x1b[31m"},     {"[yellow]", "\x1b[33m"},
      {"[blue]", "\x1b[34m"}, {"[magenta]", "\x1b[35m"}, {"[white]", "\x1b[37m"},
  };
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '[') {
      for (const auto& [tag, seq] : kTags) {
        if (text.compare(i, std::char_traits<char>::length(tag), tag) == 0) {
          if (escapes) out += seq;
          i += std::char_traits<char>::length(tag);
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

ProgressBar::ProgressBar(int64_t max, std::string description, fs::Writer out)
    : max_(max),
      description_(std::move(description)),
      out_(out),
      terminal_(isatty(fileno(out.Stream())) != 0),
      escapes_(color::EnabledFor(fileno(out.Stream()))),
      start_(ProgressTracker::Clock::now()) {
  if (terminal_) Render(false);
}

ProgressBar::~ProgressBar() {
  // A run cut short still leaves the cursor at the start of a line.
  if (lineOpen_) Finish();
}

void ProgressBar::Set(int64_t value) {
  Update(max_ > 0 ? static_cast<double>(value) / static_cast<double>(max_) : 1.0, rate_);
}

void ProgressBar::Update(double fraction, double bytesPerSecond) {
  fraction_ = std::max(fraction_, std::clamp(fraction, 0.0, 1.0));
  rate_ = bytesPerSecond;
  Redraw();
}

void ProgressBar::Finish() {
  if (finished_) return;
  finished_ = true;
  fraction_ = 1;
  Render(true);
}

void ProgressBar::Redraw() {
  // The full bar is drawn once, by Finish.
  if (!terminal_ || finished_ || fraction_ >= 1) return;
  const int percent = static_cast<int>(fraction_ * 100);
  if (percent == shownPercent_ && ProgressTracker::Clock::now() - shownAt_ < kFrameInterval) {
    return;
  }
  Render(false);
}

static std::string FormatDuration(double seconds) {
  auto s = static_cast<int64_t>(seconds);
  if (s < 60) return fmt::format("{}s", s);
  if (s < 3600) return fmt::format("{}m{}s", s / 60, s % 60);
  return fmt::format("{}h{}m", s / 3600, (s / 60) % 60);
}

void ProgressBar::Render(bool final) {
  // A log or a pipe gets no bar at all: a frame there is noise, once per item.
  if (!terminal_) return;
  constexpr int kWidth = 40;
  // "[1023 KiB/s]", the widest rate FormatBytes gives, bar one digit.
  constexpr size_t kRateWidth = 12;
  const double fraction = max_ > 0 ? fraction_ : 1.0;
  int filled = static_cast<int>(fraction * kWidth);
  // One colour run for the filled part keeps redraws small.
  std::string cells;
  if (fraction > 0) {
    cells += "[green]";
    cells.append(static_cast<size_t>(filled), '=');
    if (filled < kWidth) cells += '>';
    cells += "[reset]";
  }
  int used = filled + (filled < kWidth && fraction > 0 ? 1 : 0);
  cells.append(static_cast<size_t>(kWidth - used), ' ');
  const auto now = ProgressTracker::Clock::now();
  double elapsed = SecondsBetween(start_, now);
  double remaining = fraction > 0 ? elapsed / fraction - elapsed : 0;
  // On a terminal the rate is there from the first frame, in a column of its own, so the
  // bar does not move when it appears or grows.
  std::string rate;
  if (terminal_ || rate_ > 0) {
    rate = fmt::format("[{}/s]", Formatter().FormatBytes(static_cast<uint64_t>(rate_)));
    rate = terminal_ ? fmt::format(" {:<{}}", rate, kRateWidth) : " " + rate;
  }
  const int percent = static_cast<int>(fraction * 100);
  const std::string text = fmt::format("{}{} {:3d}% [{}] [{}:{}]", description_, rate, percent,
                                       cells, FormatDuration(elapsed), FormatDuration(remaining));
  std::string line = RenderMarkup(text, escapes_);
  if (terminal_) {
    // Clear what a longer earlier frame left behind.
    const size_t width = escapes_ ? 0 : line.size();
    if (escapes_) {
      line += "\x1b[K";
    } else if (width < shownWidth_) {
      line.append(shownWidth_ - width, ' ');
    }
    line.insert(0, "\r");
    shownWidth_ = width;
  }
  if (final) line += "\n";
  // A signal that ends the run from here on must end this line first.
  if (terminal_ && !final && !lineOpen_) {
    lineOpen_ = true;
    interrupt::LineOpen(fileno(out_.Stream()), escapes_);
  }
  // A lost frame stays on the stream; the run fails on it at its end.
  (void)out_.WriteAll(line);
  if (final && lineOpen_) {
    lineOpen_ = false;
    interrupt::LineClosed();
  }
  shownPercent_ = percent;
  shownAt_ = now;
}

}  // namespace relvet::report
