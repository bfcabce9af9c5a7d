#include "report/diagnostics.hpp"

#include <cstdio>

namespace relvet::checksum {

void WriteDiagnostic(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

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

bool Diagnostics::Failed() const { return errors_ > 0 || unchecked_ > 0 || failedItems_ > 0; }

}  // namespace relvet::checksum
