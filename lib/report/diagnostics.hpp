#pragma once
// The run's errors, warnings and notices, written and counted in one place: every command
// asks Failed() for its status instead of keeping a flag of its own.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace relvet::report {

// Writes a line to standard error as given, after whatever report text is still buffered on
// standard output, so that the two keep their order in a terminal.
void WriteDiagnostic(std::string_view text);

class Diagnostics {
 public:
  // The diagnostics of the command being run.
  static Diagnostics& Run();

  // Counts start again at zero: a new command begins.
  void Begin();

  // A line that fails the run ("Error: ...").
  void Error(std::string_view text);
  // A warning about something left unchecked (a folder that could not be searched, an
  // argument with nothing to check): nothing else says why the run fails, so it fails it.
  void Unchecked(std::string_view text);
  // A warning the run still passes with.
  void Warning(std::string_view text);
  // Neither error nor warning: a hint, a tally, the one line of a failed item in a quiet run.
  void Notice(std::string_view text);
  // A checked item failed; its own report says why.
  void ItemFailed();

  bool Failed() const;
  int64_t Errors() const { return errors_; }
  int64_t Warnings() const { return warnings_; }

 private:
  std::atomic<int64_t> errors_{0};
  std::atomic<int64_t> warnings_{0};
  std::atomic<int64_t> unchecked_{0};
  std::atomic<int64_t> failedItems_{0};
};

}  // namespace relvet::report
