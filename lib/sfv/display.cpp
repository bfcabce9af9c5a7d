#include "sfv/display.hpp"

#include <fmt/format.h>

#include "report/display.hpp"
#include "report/show.hpp"
#include "sfv/output.hpp"
#include "text/terminal.hpp"

namespace relvet::checksum {

using text::TerminalSafe;

std::string FormatSFVReport(const ValidationResult& result, bool verbose) {
  std::string out;
  out += fmt::format("\n{}\n", kHeaderColor("Validating SFV:"));
  out += fmt::format("  {:<13} {}\n", kLabelColor("SFV file:"), TerminalSafe(result.SFVFile.Path));
  out += fmt::format("  {:<13} {}\n", kLabelColor("Total files:"), result.TotalFiles);
  out += "\n";
  if (verbose) {
    out += fmt::format("{}\n", kHeaderColor("Validation results:"));
    for (const auto& r : result.Results) {
      if (r.Valid) {
        out += PassedLine(r.Entry.Filename);
      } else {
        out += FailedLine(r.Entry.Filename, r.Missing ? "(MISSING)" : Parenthesized(r.Error));
      }
    }
    out += "\n";
  }
  out += SummaryBlock(result.ValidFiles,
                      {{"Invalid:", result.InvalidFiles}, {"Missing:", result.MissingFiles}});
  // Which files failed is the first thing wanted after a failure; -v lists every file above.
  if (!verbose && (result.InvalidFiles > 0 || result.MissingFiles > 0)) {
    out += fmt::format("{}\n", kHeaderColor("Failed files:"));
    for (const auto& r : result.Results) {
      if (!r.Valid) {
        out += FailedLine(r.Entry.Filename, r.Missing ? "(MISSING)" : Parenthesized(r.Error));
      }
    }
    out += "\n";
  }
  return out;
}

Verdict DisplayResult(const ValidationResult& result, const CheckSettings& settings) {
  return ShowItem(
      result.InvalidFiles > 0 || result.MissingFiles > 0, settings.Format, settings.Quiet,
      [&] { return WriteValidationResult(fs::StandardOutput(), result, settings.Format); },
      [&] {
        return fmt::format("{}: {} invalid, {} missing\n", TerminalSafe(result.SFVFile.Path),
                           result.InvalidFiles, result.MissingFiles);
      },
      [&] { return FormatSFVReport(result, settings.Verbose); });
}

}  // namespace relvet::checksum
