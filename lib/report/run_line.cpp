/*
 * Keeps one count line on standard error current while a run works through its items. ItemDone
 * counts items and Advanced adds the engines' bytes; both draw under mu_, so calls from several
 * threads do not mix. Clear comes before report text is written, and a later draw brings the line
 * back.
 */
#include "report/run_line.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "fs/write.hpp"
#include "report/display.hpp"
#include "report/interrupt.hpp"
#include "report/progress.hpp"

namespace relvet::report {
namespace {

bool TerminalStandardError() {
  const char* term = std::getenv("TERM");
  return isatty(STDERR_FILENO) && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

// Limits byte updates only; a finished item is drawn at once.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

RunLine::RunLine(bool enabled, std::string noun, int64_t total)
    : enabled_(enabled && total > 0 && TerminalStandardError()),
      noun_(std::move(noun)),
      total_(total) {
  std::lock_guard lock(mu_);
  DrawLocked(true);
}

RunLine::~RunLine() { Clear(); }

void RunLine::ItemDone() {
  std::lock_guard lock(mu_);
  ++done_;
  DrawLocked(true);
}

void RunLine::Advanced(int64_t, uint64_t bytes) {
  std::lock_guard lock(mu_);
  bytes_ += bytes;
  DrawLocked(false);
}

void RunLine::Clear() {
  if (!enabled_) return;  // set once, when made
  std::lock_guard lock(mu_);
  if (shown_ == 0) return;
  (void)fs::WriteErr("\r" + std::string(shown_, ' ') + "\r");
  interrupt::LineClosed();
  shown_ = 0;
}

// The caller holds mu_. Once all items are done nothing more is drawn, and the last frame stays
// until Clear.
void RunLine::DrawLocked(bool force) {
  if (!enabled_ || done_ >= total_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - lastDraw_ < kRedrawEvery) return;
  lastDraw_ = now;
  const std::string text = fmt::format("Checking {}: {}/{}, {} read", noun_, done_, total_,
                                       Formatter().FormatBytes(bytes_));
  std::string line = "\r" + text;
  // Blanks the tail of a longer line: "9.9 KiB" turning into "10 KiB" leaves one column over.
  if (text.size() < shown_) line += std::string(shown_ - text.size(), ' ');
  // Ctrl-C now ends the line before the program ends.
  interrupt::LineOpen(STDERR_FILENO, false);
  (void)fs::WriteErr(line);
  shown_ = std::max(shown_, text.size());
}

}  // namespace relvet::report
