#pragma once
// How every check prints one finished item, whatever the item is: its document in a
// machine-readable run, one line on standard error for a failed item in a quiet run, its text
// report otherwise. A report that cannot be written fails the item.
#include <string>

#include "fs/write.hpp"
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "report/document.hpp"
#include "support/error.hpp"
#include "support/output_format.hpp"

namespace relvet::report {

// writeDocument() -> Status, quietLine() -> std::string, textReport() -> std::string; each is
// called only when the run's format asks for it. A held text report may wait in the output
// buffer a little while (fs::WriteOutHeld): only for items that tell nothing new.
template <class WriteDocumentFn, class QuietLineFn, class TextReportFn>
Verdict ShowItem(bool failed, OutputFormat format, bool quiet, WriteDocumentFn writeDocument,
                 QuietLineFn quietLine, TextReportFn textReport, bool held = false) {
  if (IsMachineReadable(format)) {
    if (const Status st = writeDocument(); !st) {
      ReportOutputError(st.error());
      return Verdict::Failed;
    }
    return VerdictOf(failed);
  }
  if (quiet) {
    if (failed) Diagnostics::Run().Notice(quietLine());
    return VerdictOf(failed);
  }
  const std::string text = textReport();
  if (const Status st = held ? fs::WriteOutHeld(text) : fs::WriteOut(text); !st) {
    ReportOutputError(st.error());
    return Verdict::Failed;
  }
  return VerdictOf(failed);
}

}  // namespace relvet::report
