#include <cstdio>

#include <fmt/format.h>

#include "report/display.hpp"
#include "report/document.hpp"
#include "zipcheck/report.hpp"
#include "text/terminal.hpp"

namespace relvet::checksum {

using text::TerminalSafe;


bool DisplayZIPResult(const ZIPValidationResult& result, const CheckSettings& settings) {
  const bool failed = result.InvalidEntries > 0;
  if (IsMachineReadable(settings.format)) {
    std::fflush(stdout);
    if (auto st = OutputZIPValidationResult(result, settings.format); !st) {
      reportOutputError(st.error());
      return true;
    }
    return failed;
  }
  if (settings.quiet) {
    if (failed) {
      std::fflush(stdout);
      writeOut(stderr, fmt::format("{}: {} invalid\n", TerminalSafe(result.ZIPFile.Path),
                                   result.InvalidEntries));
    }
    return failed;
  }
  std::string out;
  out += fmt::format("\n{}\n", headerColor("Validating ZIP:"));
  out += fmt::format("  {:<13} {}\n", labelColor("ZIP file:"),
                     TerminalSafe(result.ZIPFile.Path));
  out += fmt::format("  {:<13} {}\n", labelColor("Files in archive:"), result.TotalEntries);
  // An archive that could not be listed says why right here.
  if (result.TotalEntries == 0 && !result.Errors.empty()) {
    out += fmt::format("  {:<13} {}\n", labelColor("Error:"),
                       errorColor(TerminalSafe(result.Errors.front().text())));
  }
  out += "\n";
  if (settings.verbose) {
    out += fmt::format("{}\n", headerColor("Validation results:"));
    for (const auto& r : result.Results) {
      out += r.Valid ? PassedLine(r.Entry.Name) : FailedLine(r.Entry.Name, Parenthesized(r.Error));
    }
    out += "\n";
  }
  out += SummaryBlock(result.ValidEntries, {{"Invalid:", result.InvalidEntries}});
  if (auto st = writeReport(out); !st) {
    reportOutputError(st.error());
    return true;
  }
  return failed;
}

}  // namespace relvet::checksum
