#include "validate/display.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "validate/output.hpp"

namespace relvet::validate {
namespace {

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
                                 r.Rule.Pattern);
  if (r.Matched > 0) line += fmt::format(" (found {})", r.Matched);
  if (!r.Valid && r.Error) {
    line += fmt::format(" - {}", errorColor(r.Error->text()));
  } else if (!r.Description.empty()) {
    line += fmt::format(" - {}", r.Description);
  }
  return line + "\n";
}

}  // namespace

std::string formatTextReport(const ValidationResult& result, bool verbose) {
  std::string out = fmt::format("\n{}\n", headerColor("Validating Release:"));
  out += fmt::format("  {:<13} {}\n", labelColor("Folder:"), result.FolderPath);
  out += fmt::format("  {:<13} {}\n", labelColor("Category:"),
                     result.Category.empty() ? noteColor("unknown") : result.Category);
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
      out += fmt::format("  {} {}\n", errorColor("✗"), entry);
    }
    out += "\n";
  }
  if (!result.Errors.empty()) {
    out += fmt::format("{}\n", errorColor("Errors:"));
    for (const auto& e : result.Errors) out += fmt::format("  {}\n", errorColor(e.text()));
    out += "\n";
  }
  return out;
}

bool DisplayResult(const ValidationResult& result, const ValidateOptions& options) {
  const bool failed = !result.Valid;
  if (options.OutputFormat != "text") {
    if (auto st = OutputValidationResult(result, options.OutputFormat); !st) {
      writeErr(fmt::format("Error: failed to output result: {}\n", st.error().text()));
      return true;
    }
    return failed;
  }
  if (options.Quiet) {
    if (failed) writeErr(fmt::format("{}: validation failed\n", result.FolderPath));
    return failed;
  }
  writeOut(stdout, formatTextReport(result, options.Verbose));
  std::fflush(stdout);
  return failed;
}

}  // namespace relvet::validate
