/*
 * Renders the outcome of one archive test for the console. DisplayZIPResult passes ShowItem the
 * document, the one-line failure and the full report from FormatZIPReport, each built only when
 * called for.
 */
#include <fmt/format.h>

#include "report/display.hpp"
#include "report/document.hpp"
#include "report/show.hpp"
#include "text/terminal.hpp"
#include "zipcheck/report.hpp"

namespace relvet::zipcheck {

using text::TerminalSafe;

std::string FormatZIPReport(const ZIPValidationResult& result, bool verbose) {
  std::string out;
  out += fmt::format("\n{}\n", report::color::kHeaderColor("Validating ZIP:"));
  out += fmt::format("  {:<13} {}\n", report::color::kLabelColor("ZIP file:"),
                     TerminalSafe(result.ZIPFile.Path));
  out += fmt::format("  {:<13} {}\n", report::color::kLabelColor("Files in archive:"),
                     result.TotalEntries);
  // An archive that could not be listed says why right here.
  if (result.TotalEntries == 0 && !result.Errors.empty()) {
    // UnlistedZIP fills in one error and no entry results, which is the case shown here. When
    // entries were tested, their errors appear beside their names instead.
    out += fmt::format("  {:<13} {}\n", report::color::kLabelColor("Error:"),
                       report::color::kErrorColor(TerminalSafe(result.Errors.front().Text())));
  }
  out += "\n";
  if (verbose) {
    out += fmt::format("{}\n", report::color::kHeaderColor("Validation results:"));
    // Results are in entry order, not in the order the workers finished, so the lines come out the
    // same on each run.
    for (const auto& r : result.Results) {
      out += r.Valid ? report::PassedLine(r.Entry.Name)
                     : report::FailedLine(r.Entry.Name, report::Parenthesized(r.Error));
    }
    out += "\n";
  }
  out += report::SummaryBlock(result.ValidEntries, {{"Invalid:", result.InvalidEntries}});
  // Which entries failed is the first thing wanted after a failure; -v lists every entry above.
  if (!verbose && result.InvalidEntries > 0 && !result.Results.empty()) {
    // An unlisted archive has an invalid count of 1 but no results, so the check for empty results
    // keeps this heading from standing over an empty list.
    out += fmt::format("{}\n", report::color::kHeaderColor("Failed entries:"));
    for (const auto& r : result.Results) {
      if (!r.Valid) out += report::FailedLine(r.Entry.Name, report::Parenthesized(r.Error));
    }
    out += "\n";
  }
  return out;
}

report::Verdict DisplayZIPResult(const ZIPValidationResult& result,
                                 const engine::CheckSettings& settings) {
  // The invalid count alone decides failure. UnlistedZIP sets it to 1 for that reason, so an
  // archive that could not be opened fails too and its short form reads "<path>: 1 invalid".
  return report::ShowItem(
      result.InvalidEntries > 0, settings.Format, settings.Quiet,
      [&] { return OutputZIPValidationResult(result, settings.Format); },
      [&] {
        return fmt::format("{}: {} invalid\n", TerminalSafe(result.ZIPFile.Path),
                           result.InvalidEntries);
      },
      [&] { return FormatZIPReport(result, settings.Verbose); });
}

}  // namespace relvet::zipcheck
