/*
 * Turns the outcome of one folder check into console text and issues the notices that go with a
 * run. DisplayResult hands ShowItem three renderings of the same result: a document, a one-line
 * failure and the full text, which FormatTextReport builds with RuleLine for its rule section.
 * Paths, patterns, descriptions and error texts go through TerminalSafe before they are coloured
 * or joined in, and new output of such text has to do the same. The notices go to the run's
 * Diagnostics, not into the report text.
 */
#include "validate/display.hpp"

#include <fmt/format.h>

#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "report/document.hpp"
#include "report/show.hpp"
#include "text/terminal.hpp"
#include "validate/categories.hpp"
#include "validate/output.hpp"

namespace relvet::validate {
namespace {

using text::TerminalSafe;

std::string RuleLine(const RuleResult& r) {
  std::string line = fmt::format(
      "  {} {}", r.Valid ? report::color::kSuccessColor("✓") : report::color::kErrorColor("✗"),
      TerminalSafe(r.Rule.Pattern));
  if (r.Matched > 0) line += fmt::format(" (found {})", r.Matched);
  if (!r.Valid && r.Error) {
    line += fmt::format(" - {}", report::color::kErrorColor(TerminalSafe(r.Error->Text())));
  } else if (!r.Description.empty()) {
    line += fmt::format(" - {}", TerminalSafe(r.Description));
  }
  return line + "\n";
}

}  // namespace

std::string FormatTextReport(const ValidationResult& result, bool verbose) {
  std::string out = fmt::format("\n{}\n", report::color::kHeaderColor("Validating Release:"));
  out += fmt::format("  {:<13} {}\n", report::color::kLabelColor("Folder:"),
                     TerminalSafe(result.FolderPath));
  out += fmt::format("  {:<13} {}\n", report::color::kLabelColor("Category:"),
                     result.Category.empty() ? report::color::kNoteColor("unknown")
                                             : TerminalSafe(result.Category));
  out += "\n";
  if (!result.RuleResults.empty()) {
    out += fmt::format("{}\n", report::color::kHeaderColor("Rule Validation:"));
    long long valid = 0, invalid = 0;
    // Both counts cover every rule, even those whose line is hidden. With 5 rules and 1 failure, a
    // run that is not verbose prints one rule line but still sums up 4 valid and 1 invalid.
    for (const RuleResult& r : result.RuleResults) {
      (r.Valid ? valid : invalid) += 1;
      if (!r.Valid || verbose) out += RuleLine(r);
    }
    out += "\n";
    out += fmt::format("{}\n", report::color::kHeaderColor("Summary:"));
    out += fmt::format("  {:<15} {}\n", report::color::kLabelColor("Valid rules:"),
                       report::color::kSuccessColor(valid));
    if (invalid > 0) {
      out += fmt::format("  {:<15} {}\n", report::color::kLabelColor("Invalid rules:"),
                         report::color::kErrorColor(invalid));
    }
    out += "\n";
  } else {
    // Also reached when ValidateFolder returned before it ran a rule, for example on an empty
    // category; the reason then follows in the errors block.
    out += fmt::format("{}\n\n",
                       report::color::kNoteColor("No validation rules found for this category"));
  }
  if (!result.UnexpectedFiles.empty()) {
    out += fmt::format("{}\n", report::color::kErrorColor("Unexpected Files/Directories:"));
    for (const auto& entry : result.UnexpectedFiles) {
      out += fmt::format("  {} {}\n", report::color::kErrorColor("✗"), TerminalSafe(entry));
    }
    out += "\n";
  }
  if (!result.Errors.empty()) {
    out += fmt::format("{}\n", report::color::kErrorColor("Errors:"));
    // ValidateFolder copies the error of a failed rule into Errors, so the same text appears on
    // the rule's line above and again here.
    for (const auto& e : result.Errors) {
      out += fmt::format("  {}\n", report::color::kErrorColor(TerminalSafe(e.Text())));
    }
    out += "\n";
  }
  return out;
}

// Each lambda builds its text only when it is called, so a form that is not used costs nothing.
// They capture by reference, which holds only as long as result and options live.
report::Verdict DisplayResult(const ValidationResult& result, const ValidateOptions& options) {
  return report::ShowItem(
      !result.Valid, options.Format, options.Quiet,
      [&] { return OutputValidationResult(result, options.Format); },
      [&] { return fmt::format("{}: validation failed\n", TerminalSafe(result.FolderPath)); },
      [&] { return FormatTextReport(result, options.Verbose); });
}

void ShowPresetCreated(const std::string& path, const ValidateOptions& options) {
  // A file that appears in the home folder unannounced surprises people; scripts reading
  // reports want no extra words.
  if (options.Quiet || IsMachineReadable(options.Format)) return;
  report::Diagnostics::Run().Notice(
      fmt::format("Created default preset file: {}\n", TerminalSafe(path)));
}

void ShowUnknownCategory(const std::string& folderPath, const preset::PresetConfig& config,
                         const ValidateOptions& options) {
  // A quiet run that fails still says why, in the one-line form of its other failures.
  if (options.Quiet) {
    // Quiet is tested before the format, so a quiet run with a machine-readable format also gets
    // this line.
    report::Diagnostics::Run().Notice(
        fmt::format("{}: unknown or unsupported release category\n", TerminalSafe(folderPath)));
    return;
  }
  std::string text = fmt::format("Warning: {} - unknown or unsupported release category\n",
                                 TerminalSafe(folderPath));
  // A preset without categories leaves no way out to point at.
  const std::string categories = CategoryList(config);
  if (!IsMachineReadable(options.Format) && !categories.empty()) {
    text += fmt::format("  (use --overwrite CATEGORY; categories: {})\n", TerminalSafe(categories));
  }
  report::Diagnostics::Run().Warning(text);
}

}  // namespace relvet::validate
