#include "sfv/display.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "report/display.hpp"
#include "text/terminal.hpp"
#include "sfv/output.hpp"

namespace relvet::checksum {

using text::TerminalSafe;

bool DisplayResult(const ValidationResult& result, const CheckSettings& settings) {
  const bool failed = result.InvalidFiles > 0 || result.MissingFiles > 0;
  if (IsMachineReadable(settings.Format)) {
    std::fflush(stdout);
    if (auto st = OutputValidationResult(result, settings.Format); !st) {
      ReportOutputError(st.error());
      return true;
    }
    std::fflush(stdout);
    return failed;
  }
  if (settings.Quiet) {
    if (failed) {
      std::fflush(stdout);
      WriteOut(stderr, fmt::format("{}: {} invalid, {} missing\n",
                                   TerminalSafe(result.SFVFile.Path),
                                   result.InvalidFiles, result.MissingFiles));
    }
    return failed;
  }
  std::string out;
  out += fmt::format("\n{}\n", kHeaderColor("Validating SFV:"));
  out += fmt::format("  {:<13} {}\n", kLabelColor("SFV file:"),
                     TerminalSafe(result.SFVFile.Path));
  out += fmt::format("  {:<13} {}\n", kLabelColor("Total files:"), result.TotalFiles);
  out += "\n";
  if (settings.Verbose) {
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
  if (auto st = WriteReport(out); !st) {
    ReportOutputError(st.error());
    return true;
  }
  return failed;
}

}  // namespace relvet::checksum
