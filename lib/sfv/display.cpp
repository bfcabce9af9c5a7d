/*
 * Renders the result of an SFV check. FormatSFVReport builds the full text report, while
 * DisplayResult gives ShowItem the verdict and three ways to write the result: in the chosen
 * format, as a single line, or as that report.
 */
#include "sfv/display.hpp"

#include <fmt/format.h>

#include "report/display.hpp"
#include "report/show.hpp"
#include "sfv/output.hpp"
#include "text/terminal.hpp"

namespace relvet::sfv {

using text::TerminalSafe;

// Builds the header, then the per-file list if verbose, then the summary. With ten files and one
// missing, a non-verbose report ends in a "Failed files:" list of one line marked "(MISSING)";
// without failures that list is left out.
std::string FormatSFVReport(const ValidationResult& result, bool verbose) {
  std::string out;
  out += fmt::format("\n{}\n", report::color::kHeaderColor("Validating SFV:"));
  out += fmt::format("  {:<13} {}\n", report::color::kLabelColor("SFV file:"),
                     TerminalSafe(result.SFVFile.Path));
  out +=
      fmt::format("  {:<13} {}\n", report::color::kLabelColor("Total files:"), result.TotalFiles);
  out += "\n";
  if (verbose) {
    out += fmt::format("{}\n", report::color::kHeaderColor("Validation results:"));
    for (const auto& r : result.Results) {
      if (r.Valid) {
        out += report::PassedLine(r.Entry.Filename);
      } else {
        out += report::FailedLine(r.Entry.Filename,
                                  r.Missing ? "(MISSING)" : report::Parenthesized(r.Error));
      }
    }
    out += "\n";
  }
  out += report::SummaryBlock(
      result.ValidFiles, {{"Invalid:", result.InvalidFiles}, {"Missing:", result.MissingFiles}});
  // Which files failed is the first thing wanted after a failure; -v lists every file above.
  if (!verbose && (result.InvalidFiles > 0 || result.MissingFiles > 0)) {
    out += fmt::format("{}\n", report::color::kHeaderColor("Failed files:"));
    for (const auto& r : result.Results) {
      if (!r.Valid) {
        out += report::FailedLine(r.Entry.Filename,
                                  r.Missing ? "(MISSING)" : report::Parenthesized(r.Error));
      }
    }
    out += "\n";
  }
  return out;
}

report::Verdict DisplayResult(const ValidationResult& result,
                              const engine::CheckSettings& settings) {
  // Invalid or missing files count as failure. The callbacks capture result and settings by
  // reference, so they must run before this function returns.
  return report::ShowItem(
      result.InvalidFiles > 0 || result.MissingFiles > 0, settings.Format, settings.Quiet,
      [&] { return WriteValidationResult(fs::StandardOutput(), result, settings.Format); },
      [&] {
        // Gives a line such as "a.sfv: 1 invalid, 2 missing".
        return fmt::format("{}: {} invalid, {} missing\n", TerminalSafe(result.SFVFile.Path),
                           result.InvalidFiles, result.MissingFiles);
      },
      [&] { return FormatSFVReport(result, settings.Verbose); });
}

}  // namespace relvet::sfv
