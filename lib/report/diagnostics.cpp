/*
 * Counts a command's errors, warnings and failed items while passing their text to standard error.
 * One process-wide instance holds the atomic counters; Begin zeroes them, so it belongs before a
 * command's first report.
 */
#include "report/diagnostics.hpp"

#include "fs/write.hpp"

namespace relvet::report {

// A lost line stays on the stream: its final flush fails the run.
void WriteDiagnostic(std::string_view text) { (void)fs::WriteErr(text); }

Diagnostics& Diagnostics::Run() {
  static Diagnostics run;
  return run;
}

void Diagnostics::Begin() {
  errors_ = 0;
  warnings_ = 0;
  unchecked_ = 0;
  failedItems_ = 0;
}

void Diagnostics::Error(std::string_view text) {
  ++errors_;
  WriteDiagnostic(text);
}

void Diagnostics::Unchecked(std::string_view text) {
  ++warnings_;
  ++unchecked_;
  WriteDiagnostic(text);
}

void Diagnostics::Warning(std::string_view text) {
  ++warnings_;
  WriteDiagnostic(text);
}

void Diagnostics::Notice(std::string_view text) { WriteDiagnostic(text); }

void Diagnostics::ItemFailed() { ++failedItems_; }

// Plain warnings don't count here; Unchecked raises its own counter besides warnings_ for that
// reason.
bool Diagnostics::Failed() const { return errors_ > 0 || unchecked_ > 0 || failedItems_ > 0; }

}  // namespace relvet::report
