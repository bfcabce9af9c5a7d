/*
 * Builds the console text of a run: the live file tree and progress bar, then the result lines,
 * summary and tally. ProgressDisplay takes an engine's reports, turns the counters into a share
 * and a byte rate, and passes both to the bar that Display owns. Started must come before
 * Advanced, Reading and Finished, because it makes the tracker they use. The first write error
 * noted is kept in state the whole process shares, which OutputLost and OutputLostError then read.
 */
#include "report/display.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "support/paths.hpp"
#include "text/terminal.hpp"

namespace relvet::report {

using text::TerminalSafe;

fs::Writer DisplayStream(OutputFormat format) {
  return IsMachineReadable(format) ? fs::StandardError() : fs::StandardOutput();
}

namespace {
std::mutex outputLostMu;
std::optional<Error> outputLost;
// Set once the error is kept: every line shown asks, and almost always in vain.
std::atomic<bool> outputLostSet{false};
}  // namespace

void ReportOutputError(const Error& error) {
  std::lock_guard lock(outputLostMu);
  if (!outputLost) outputLost = error;
  // Stored after the error is in place, with release order, so a thread that sees true in
  // OutputLost finds the real error in OutputLostError and not its fallback.
  outputLostSet.store(true, std::memory_order_release);
}

bool OutputLost() { return outputLostSet.load(std::memory_order_acquire); }

void HandOnHeldOutput() {
  if (const Status st = fs::HandOnHeld(); !st) ReportOutputError(st.error());
}

Error OutputLostError() {
  std::lock_guard lock(outputLostMu);
  return Wrap("failed to output result", outputLost.value_or(Error{"write error", 0}));
}

// A lost display line stays on the stream; the report written after it, or the run's last
// flush, fails on it.
void Display::Write(const std::string& text) {
  if (!quiet_) (void)out_.Write(text);
}

namespace {

// Text without the colour sequences of the colour roles (names in it are escaped already).
std::string WithoutColour(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A sequence runs from ESC [ to the next m, so "\x1b[32mok\x1b[0m" gives "ok". One with no m
    // after it is copied as it stands.
    if (text.compare(i, 2, "\x1b[") == 0) {
      const size_t end = text.find('m', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

struct FileNode {
  std::string Name;
  bool IsDir = false;
  std::map<std::string, FileNode> Children;  // byte order of names
};

// Adds one line for node, then its children in name order. Only the root has an empty prefix. For
// a root a holding b, which holds c, and a later sibling of b, the lines begin "└─ a", "  ├─ b", "
// │ └─ c".
void PrintNode(const FileNode& node, const std::string& prefix, bool last,
               std::vector<std::string>& lines) {
  const char* connector = last ? "└─" : "├─";
  std::string name = kSuccessColor(TerminalSafe(node.Name));
  if (prefix.empty()) {
    lines.push_back(fmt::format("{} {}", connector, name));
  } else {
    lines.push_back(fmt::format("{}{} {}", prefix, connector, name));
  }
  size_t i = 0;
  for (const auto& [childName, child] : node.Children) {
    ++i;
    // The bar goes down past the children only while node has siblings still to come; below a last
    // node the column stays blank.
    std::string childPrefix = prefix.empty() ? "  " : prefix + (last ? "  " : "│ ");
    PrintNode(child, childPrefix, i == node.Children.size(), lines);
  }
}

// Gives at least one part, even for an empty p, so FileTreeLines can take back() without a check.
std::vector<std::string> SplitPath(const std::string& p) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = p.find('/', start);
    parts.push_back(
        p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::vector<std::string> FileTreeLines(const std::vector<std::string>& files) {
  std::vector<std::string> lines;
  if (files.empty()) return lines;
  std::string common = paths::Dir(files.front());
  for (size_t i = 1; i < files.size(); ++i) {
    std::string dir = paths::Dir(files[i]);
    // Climbs one folder at a time until this file's folder begins with common. The break ends the
    // climb at "/" or "." even when it does not, as with "src" against ".".
    while (!dir.starts_with(common)) {
      common = paths::Dir(common);
      if (common == "/" || common == ".") break;
    }
  }
  FileNode root{paths::Base(common), true, {}};
  for (const auto& file : files) {
    auto rel = paths::Rel(common, file);
    auto parts = SplitPath(rel ? *rel : std::string());
    FileNode* node = &root;
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
      // Files in the same folder share one node. Inserting into a std::map does not move its other
      // elements, so the node pointer stays good as the tree grows.
      auto [it, inserted] = node->Children.try_emplace(parts[k]);
      if (inserted) {
        it->second.Name = parts[k];
        it->second.IsDir = true;
      }
      node = &it->second;
    }
    // A path listed twice replaces its own entry and is shown once.
    node->Children.insert_or_assign(parts.back(), FileNode{parts.back(), false, {}});
  }
  PrintNode(root, "", true, lines);
  return lines;
}

// The whole text is built before the one write, so removing the colours covers the labels as well
// as the tree.
void Display::ShowFiles(const std::vector<std::string>& files, int64_t workers) {
  if (quiet_) return;
  std::string text = fmt::format("\n{} {}\n", kLabelColor("Concurrency:"),
                                 fmt::format("Using {} worker(s)", workers));
  text += fmt::format("\n{}\n", kHeaderColor("Files being validated:"));
  for (const auto& line : FileTreeLines(files)) text += line + "\n";
  // The colours follow standard output, and the display may go elsewhere (standard error,
  // beside a machine-readable report).
  if (color::Enabled() && !color::EnabledFor(fileno(out_.Stream()))) text = WithoutColour(text);
  Write(text);
}

void Display::ShowProgress(int64_t total) {
  // The bar and the blank lines around it are for a terminal only.
  if (quiet_ || isatty(fileno(out_.Stream())) == 0) return;
  (void)out_.WriteAll("\n");
  bar_ = std::make_unique<ProgressBar>(total, kProgressDescription, out_);
}

// Without a terminal ShowProgress makes no bar, so this and FinishProgress do nothing there.
void Display::UpdateProgressShare(double fraction, double byteRate) {
  if (quiet_ || !bar_) return;
  bar_->Update(fraction, byteRate);
}

void Display::FinishProgress() {
  if (quiet_ || !bar_) return;
  bar_->Finish();
  // With the bar gone, a second call returns early and adds no second blank line.
  bar_.reset();
  (void)out_.WriteAll("\n");
}

ProgressDisplay::ProgressDisplay(const engine::CheckSettings& settings,
                                 std::vector<std::string> tree)
    : tree_(std::move(tree)) {
  display_.SetQuiet(settings.Quiet);
  display_.SetOutput(DisplayStream(settings.Format));
}

void ProgressDisplay::Started(int64_t total, int64_t workers) {
  if (!tree_.empty()) display_.ShowFiles(tree_, workers);
  display_.ShowProgress(total);
  // The clock of the byte rate starts here, once the tree is on screen.
  tracker_.emplace(total);
}

// done is the total so far and replaces the old value; bytes is only what this report adds.
void ProgressDisplay::Advanced(int64_t done, uint64_t bytes) {
  done_ = done;
  finishedBytes_ += bytes;
  tracker_->Update(done);
}

// With 10 items, 4 begun and 300 of their 400 bytes read, the share is 0.75 * 0.4 = 0.3. Before
// any size is known, finished items alone count; a run of no items is complete.
double ProgressDisplay::Share() const {
  const int64_t total = tracker_->Total;
  if (total <= 0) return 1;
  const auto items = static_cast<double>(total);
  if (sized_ == 0) return static_cast<double>(done_) / items;
  // done_ comes from Advanced and may be ahead of the counters last read.
  const int64_t begun = std::max(begun_, done_);
  return std::min(1.0, static_cast<double>(read_) / static_cast<double>(sized_)) *
         std::min(1.0, static_cast<double>(begun) / items);
}

// An average since Started, not the speed of the moment, and 0 for the first tenth of a second.
double ProgressDisplay::ByteRate() {
  // An engine that does not count its reads still reports each finished item's bytes.
  tracker_->SetBytes(std::max(read_, finishedBytes_));
  return tracker_->GetByteRate();
}

void ProgressDisplay::Reading(const engine::ReadCounters& counters) {
  // The three loads are not one snapshot, so read_ may be newer than sized_; Share caps each ratio
  // at 1 for that.
  begun_ = counters.Begun.load(std::memory_order_relaxed);
  sized_ = counters.Sized.load(std::memory_order_relaxed);
  read_ = counters.Read.load(std::memory_order_relaxed);
  display_.UpdateProgressShare(Share(), ByteRate());
}

void ProgressDisplay::Finished() {
  // Finish draws the closing frame with the last rate given, so the final one is passed on first.
  display_.UpdateProgressShare(Share(), ByteRate());
  display_.FinishProgress();
}

std::string PassedLine(std::string_view name) {
  return fmt::format("  {} {}\n", kSuccessColor("✓"), text::TerminalSafe(name));
}

// why is not escaped here: text from outside must be made safe first, as Parenthesized does.
std::string FailedLine(std::string_view name, std::string_view why) {
  return fmt::format("  {} {} {}\n", kErrorColor("✗"), text::TerminalSafe(name), kErrorColor(why));
}

std::string Parenthesized(const std::optional<Error>& error) {
  return "(" + text::TerminalSafe(error ? error->Text() : std::string()) + ")";
}

std::string SummaryBlock(int64_t valid,
                         std::initializer_list<std::pair<const char*, int64_t>> failures) {
  std::string out = fmt::format("{}\n", kHeaderColor("Summary:"));
  out += fmt::format("  {:<15} {}\n", kLabelColor("Valid:"), kSuccessColor(valid));
  for (const auto& [label, count] : failures) {
    if (count > 0) out += fmt::format("  {:<15} {}\n", kLabelColor(label), kErrorColor(count));
  }
  return out + "\n";
}

std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when a multiple of three digits is left: in 1234567 before the 2
    // (six left) and the 5 (three left). Expects n of 0 or more, since a sign would count as a
    // digit.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Tally::Line(std::string_view noun) const {
  return fmt::format("{} {} checked: {} passed, {} failed\n", Grouped(passed_ + failed_), noun,
                     Grouped(passed_), Grouped(failed_));
}

// Judges only how the run was started; Tally::Empty tells whether anything was checked.
bool WantsTally(OutputFormat format, bool quiet, bool recursive, size_t arguments) {
  return format == OutputFormat::Text && !quiet && (recursive || arguments > 1);
}

}  // namespace relvet::report
