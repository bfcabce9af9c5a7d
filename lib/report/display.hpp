#pragma once
// Console output of the checks: colour roles, the file tree, the progress bar and the
// writers of report text.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/observer.hpp"
#include "engine/settings.hpp"
#include "fs/write.hpp"
#include "report/color.hpp"
#include "report/progress.hpp"
#include "support/error.hpp"

namespace relvet::report {

using color::kErrorColor;
using color::kHeaderColor;
using color::kLabelColor;
using color::kNoteColor;
using color::kSuccessColor;

inline constexpr const char* kProgressDescription = "[cyan][bold]Validating files...[reset]";

// Where the live display goes: standard output for text reports; standard error when
// standard output carries a machine-readable report.
fs::Writer DisplayStream(OutputFormat format);

// Lists of at most this many files are shown as a tree before they are checked.
inline constexpr size_t kFileTreeLimit = 20;

class Display {
 public:
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  void SetOutput(fs::Writer out) { out_ = out; }

  void ShowFiles(const std::vector<std::string>& files, int64_t workers);
  void ShowProgress(int64_t total);
  // The share done, 0 to 1, when it is known better than by finished items.
  void UpdateProgressShare(double fraction, double byteRate);
  void FinishProgress();

 private:
  void Write(const std::string& text);

  fs::Writer out_ = fs::StandardOutput();
  std::unique_ptr<ProgressBar> bar_;
  bool quiet_ = false;
};

// The live side of a text run, fed by an engine: the worker count and the file tree when
// tree paths are given, then the progress bar with the read rate. The bar follows the bytes
// the workers read, so it moves while a large file is read.
class ProgressDisplay final : public engine::ProgressObserver {
 public:
  explicit ProgressDisplay(const engine::CheckSettings& settings,
                           std::vector<std::string> tree = {});
  void Started(int64_t total, int64_t workers) override;
  void Advanced(int64_t done, uint64_t bytes) override;
  void Finished() override;
  void Reading(const engine::ReadCounters& counters) override;

 private:
  // The share of the run done: of the items begun, the share of their bytes read; for the
  // items not yet begun, their count (sizes are only seen when a file opens).
  double Share() const;
  double ByteRate();

  // The workers' reads as last reported.
  int64_t begun_ = 0;
  uint64_t sized_ = 0;
  uint64_t read_ = 0;
  int64_t done_ = 0;
  uint64_t finishedBytes_ = 0;
  Display display_;
  std::vector<std::string> tree_;
  std::optional<ProgressTracker> tracker_;
};

// What a check of one item came to.
enum class Verdict { Passed, Failed };

inline Verdict VerdictOf(bool failed) { return failed ? Verdict::Failed : Verdict::Passed; }

// The file tree lines for a list of paths (the common folder first).
std::vector<std::string> FileTreeLines(const std::vector<std::string>& files);

// Notes a report that could not be written. Nothing after it could be delivered either, so
// the run stops at the next item: batches ask OutputLost() after each item and return
// OutputLostError(), which the command prints as its one error line.
void ReportOutputError(const Error& error);
bool OutputLost();
// "failed to output result: " and the first write error noted.
Error OutputLostError();
// Hands on the text reports held in the output buffer (before a wait); a failure is kept as
// ReportOutputError keeps it.
void HandOnHeldOutput();

// Lines of the text reports of the checks. A verbose result line: "  ✓ name" for a passed
// item, "  ✗ name (why)" for a failed one; why is printed as given, in the error colour.
std::string PassedLine(std::string_view name);
std::string FailedLine(std::string_view name, std::string_view why);
// "(" reason ")" for a failed item, the reason made safe for the terminal.
std::string Parenthesized(const std::optional<Error>& error);
// The "Summary:" block: the valid count, then each failure count that is above 0.
std::string SummaryBlock(int64_t valid,
                         std::initializer_list<std::pair<const char*, int64_t>> failures);

// 1234567 as "1,234,567", as the tally writes its counts.
std::string Grouped(int64_t n);

// What a run of several items came to, the last line of its text output (on standard error):
// "1,000 releases checked: 997 passed, 3 failed". noun is plural ("SFV files", "archives").
class Tally {
 public:
  void Add(Verdict v) { ++(v == Verdict::Passed ? passed_ : failed_); }
  // Nothing checked: the "No ... found" lines have said so already.
  bool Empty() const { return passed_ + failed_ == 0; }
  std::string Line(std::string_view noun) const;

 private:
  int64_t passed_ = 0, failed_ = 0;
};

// The tally is for people reading text: not for documents, not for quiet runs, and only when
// a run can check more than one item (several arguments, or a tree search) and checked any.
bool WantsTally(OutputFormat format, bool quiet, bool recursive, size_t arguments);

}  // namespace relvet::report
