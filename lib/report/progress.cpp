#include "report/progress.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

namespace relvet::checksum {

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

ProgressTracker::ProgressTracker(int64_t total)
    : Total(total), StartTime(Clock::now()), lastUpdate_(StartTime) {}

void ProgressTracker::Update(int64_t current) {
  std::lock_guard lock(mu_);
  Current = current;
  lastUpdate_ = Clock::now();
}

static double SecondsBetween(ProgressTracker::Clock::time_point a,
                             ProgressTracker::Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double ProgressTracker::GetRate() {
  std::lock_guard lock(mu_);
  auto now = Clock::now();
  if (SecondsBetween(lastUpdate_, now) < 0.1) {
    double sinceStart = SecondsBetween(StartTime, now);
    if (sinceStart < 0.1) return 0;
    return static_cast<double>(Current) / sinceStart;
  }
  if (Current - lastCount_ > 0) {
    return static_cast<double>(Current - lastCount_) / SecondsBetween(lastUpdate_, now);
  }
  return 0;
}

void ProgressTracker::AddBytes(uint64_t n) {
  std::lock_guard lock(mu_);
  bytes_ += n;
}

double ProgressTracker::GetByteRate() {
  std::lock_guard lock(mu_);
  double sinceStart = SecondsBetween(StartTime, Clock::now());
  if (sinceStart < 0.1) return 0;
  return static_cast<double>(bytes_) / sinceStart;
}

std::string RenderMarkup(const std::string& text) {
  static const std::pair<const char*, const char*> kTags[] = {
      {"[reset]", "\x1b[0m"}, {"[bold]", "\x1b[1m"},   {"[green]", "\x1b[32m"},
      {"[cyan]", "\x1b[36m"}, {"[red]", "\x1b[31m"},   {"[yellow]", "\x1b[33m"},
      {"[blue]", "\x1b[34m"}, {"[magenta]", "\x1b[35m"}, {"[white]", "\x1b[37m"},
  };
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '[') {
      for (const auto& [tag, seq] : kTags) {
        if (text.compare(i, std::char_traits<char>::length(tag), tag) == 0) {
          out += seq;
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

ProgressBar::ProgressBar(int64_t max, std::string description, std::FILE* out)
    : max_(max),
      description_(std::move(description)),
      out_(out),
      terminal_(isatty(fileno(out)) != 0),
      start_(ProgressTracker::Clock::now()) {
  if (terminal_) Render(false);
}

void ProgressBar::Set(int64_t value) {
  value_ = value;
  if (terminal_) Render(false);
}

void ProgressBar::SetDescription(std::string description) {
  description_ = std::move(description);
  if (terminal_) Render(false);
}

void ProgressBar::Finish() {
  if (finished_) return;
  finished_ = true;
  value_ = max_;
  Render(true);
}

static std::string FormatDuration(double seconds) {
  auto s = static_cast<int64_t>(seconds);
  if (s < 60) return fmt::format("{}s", s);
  if (s < 3600) return fmt::format("{}m{}s", s / 60, s % 60);
  return fmt::format("{}h{}m", s / 3600, (s / 60) % 60);
}

void ProgressBar::Render(bool final) {
  constexpr int kWidth = 40;
  double fraction = max_ > 0 ? static_cast<double>(value_) / static_cast<double>(max_) : 1.0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  int filled = static_cast<int>(fraction * kWidth);
  // One colour run for the filled part keeps redraws small.
  std::string cells;
  if (filled > 0 || value_ > 0) {
    cells += "[green]";
    cells.append(static_cast<size_t>(filled), '=');
    if (filled < kWidth) cells += '>';
    cells += "[reset]";
  }
  int used = filled + (filled < kWidth && (filled > 0 || value_ > 0) ? 1 : 0);
  cells.append(static_cast<size_t>(kWidth - used), ' ');
  double elapsed = SecondsBetween(start_, ProgressTracker::Clock::now());
  double remaining = fraction > 0 ? elapsed / fraction - elapsed : 0;
  std::string line = fmt::format("{}{} {:3d}% [{}] [{}:{}]", terminal_ ? "\r" : "", description_,
                                 static_cast<int>(fraction * 100), cells,
                                 FormatDuration(elapsed), FormatDuration(remaining));
  line = RenderMarkup(line);
  if (terminal_) line += "\x1b[K";  // clear what a longer earlier line left behind
  if (final) line += "\n";
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace relvet::checksum
