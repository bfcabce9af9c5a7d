#include "validate/display.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "report/document.hpp"
#include "text/terminal.hpp"
#include "validate/output.hpp"

namespace relvet::validate {
namespace {

using text::TerminalSafe;

void writeOut(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// Error lines follow whatever report text came before them.
void writeErr(const std::string& text) {
  std::fflush(stdout);
  writeOut(stderr, text);
}

std::string ruleLine(const RuleResult& r) {
  std::string line = fmt::format("  {} {}", r.Valid ? successColor("✓") : errorColor("✗"),
                                 TerminalSafe(r.Rule.Pattern));
  if (r.Matched > 0) line += fmt::format(" (found {})", r.Matched);
  if (!r.Valid && r.Error) {
    line += fmt::format(" - {}", errorColor(TerminalSafe(r.Error->text())));
  } else if (!r.Description.empty()) {
    line += fmt::format(" - {}", TerminalSafe(r.Description));
  }
  return line + "\n";
}

}  // namespace

std::string formatTextReport(const ValidationResult& result, bool verbose) {
  std::string out = fmt::format("\n{}\n", headerColor("Validating Release:"));
  out += fmt::format("  {:<13} {}\n", labelColor("Folder:"), TerminalSafe(result.FolderPath));
  out += fmt::format("  {:<13} {}\n", labelColor("Category:"),
                     result.Category.empty() ? noteColor("unknown")
                                             : TerminalSafe(result.Category));
  out += "\n";
  if (!result.RuleResults.empty()) {
    out += fmt::format("{}\n", headerColor("Rule Validation:"));
    long long valid = 0, invalid = 0;
    for (const RuleResult& r : result.RuleResults) {
      (r.Valid ? valid : invalid) += 1;
      if (!r.Valid || verbose) out += ruleLine(r);
    }
    out += "\n";
    out += fmt::format("{}\n", headerColor("Summary:"));
    out += fmt::format("  {:<15} {}\n", labelColor("Valid rules:"), successColor(valid));
    if (invalid > 0) {
      out += fmt::format("  {:<15} {}\n", labelColor("Invalid rules:"), errorColor(invalid));
    }
    out += "\n";
  } else {
    out += fmt::format("{}\n\n", noteColor("No validation rules found for this category"));
  }
  if (!result.UnexpectedFiles.empty()) {
    out += fmt::format("{}\n", errorColor("Unexpected Files/Directories:"));
    for (const auto& entry : result.UnexpectedFiles) {
      out += fmt::format("  {} {}\n", errorColor("✗"), TerminalSafe(entry));
    }
    out += "\n";
  }
  if (!result.Errors.empty()) {
    out += fmt::format("{}\n", errorColor("Errors:"));
    for (const auto& e : result.Errors) {
      out += fmt::format("  {}\n", errorColor(TerminalSafe(e.text())));
    }
    out += "\n";
  }
  return out;
}

bool DisplayResult(const ValidationResult& result, const ValidateOptions& options) {
  const bool failed = !result.Valid;
  if (IsMachineReadable(options.Format)) {
    if (auto st = OutputValidationResult(result, options.Format); !st) {
      writeErr(
          fmt::format("Error: failed to output result: {}\n", TerminalSafe(st.error().text())));
      return true;
    }
    return failed;
  }
  if (options.Quiet) {
    if (failed) writeErr(fmt::format("{}: validation failed\n", TerminalSafe(result.FolderPath)));
    return failed;
  }
  if (auto st = checksum::writeReport(formatTextReport(result, options.Verbose)); !st) {
    writeErr(
        fmt::format("Error: failed to output result: {}\n", TerminalSafe(st.error().text())));
    return true;
  }
  return failed;
}

}  // namespace relvet::validate
