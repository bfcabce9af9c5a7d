// The ZIP report as a document and as coloured text.
#include <gtest/gtest.h>

#include "zipcheck/report.hpp"
#include "report/color.hpp"
#include "report/json_out.hpp"

namespace relvet::zipcheck {
namespace {

// Feeds one result, with a passing and a failing entry, through the document conversion, the
// format switch and the coloured text, and compares what comes out. The last two write to standard
// output, so it is captured around each call. The failure is held twice, in the entry's own result
// and in the list of errors; the document shows both, the text block only the one beside the
// entry.
ZIPValidationResult Sample() {
  ZIPValidationResult r;
  r.ZIPFile = {"/rel/a&b.zip", {{"one", "/rel/a&b.zip"}, {"two", "/rel/a&b.zip"}}};
  // The closing 3 and 0 of the two results appear in none of the expected outputs.
  r.Results = {{{"one", "/rel/a&b.zip"}, true, std::nullopt, 3},
               {{"two", "/rel/a&b.zip"}, false, Error{"entry not found: two", 0}, 0}};
  r.TotalEntries = 2;
  r.ValidEntries = 1;
  r.InvalidEntries = 1;
  r.Errors = {Error{"entry not found: two", 0}};
  return r;
}

TEST(ZIPReport, DocumentKeysAndOmissions) {
  // With no results the "results" key is left out altogether, while counts of zero are still
  // written.
  ZIPValidationResult unlisted;
  unlisted.ZIPFile.Path = "/rel/x.zip";
  unlisted.InvalidEntries = 1;
  unlisted.Errors = {Error{"no entries found in ZIP file", 0}};
  // Only the lists are trimmed here; the counts stay at 2, 1 and 1. The expected document repeats
  // them beside a single result, so the conversion must copy the counts and not work them out
  // again. The emptied error list drops its key.
  ZIPValidationResult clean = Sample();
  clean.Results.pop_back();
  clean.Errors.clear();
  const std::pair<ZIPValidationResult, std::string> cases[] = {
      {Sample(),
       R"({"zip_file":"/rel/a&b.zip","total_entries":2,"valid_entries":1,"invalid_entries":1,)"
       R"("results":[{"name":"one","valid":true},)"
       R"({"name":"two","valid":false,"error":"entry not found: two"}],)"
       R"("errors":["entry not found: two"]})"},
      {unlisted,
       R"({"zip_file":"/rel/x.zip","total_entries":0,"valid_entries":0,"invalid_entries":1,)"
       R"("errors":["no entries found in ZIP file"]})"},
      {clean,
       R"({"zip_file":"/rel/a&b.zip","total_entries":2,"valid_entries":1,"invalid_entries":1,)"
       R"("results":[{"name":"one","valid":true}]})"},
  };
  // Comparing the dumped text also fixes the order of the keys, which is not alphabetical.
  for (const auto& [result, want] : cases) {
    EXPECT_EQ(ToDocument(ConvertZIPValidationResult(result)).dump(), want);
  }
}

// The format is a closed set now; each one goes where it should.
TEST(ZIPReport, FormatSelection) {
  // Every string starts with an empty one, so the Text row is really decided by the check for
  // empty output below.
  const std::pair<OutputFormat, std::string> cases[] = {
      {OutputFormat::Text, ""}, {OutputFormat::Json, "{"}, {OutputFormat::Yaml, "---\n"}};
  for (const auto& [format, starts] : cases) {
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(OutputZIPValidationResult(Sample(), format));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with(starts)) << out;
    // Text must print nothing through this function, and the other two formats must print
    // something.
    EXPECT_EQ(out.empty(), format == OutputFormat::Text);
  }
}

// With colour on, the escape sequences count toward the padded width.
TEST(ZIPReport, ColouredTextBlock) {
  // Switched off again before the text is compared, so a mismatch does not leave colour on for
  // later tests.
  report::color::SetEnabledForTesting(true);
  ::testing::internal::CaptureStdout();
  // One bad entry out of two is enough for the whole archive to count as failed.
  EXPECT_EQ(DisplayZIPResult(Sample(), engine::CheckSettings{.Verbose = true}), report::Verdict::Failed);
  std::string out = ::testing::internal::GetCapturedStdout();
  report::color::SetEnabledForTesting(false);
  EXPECT_EQ(out,
            "\n\x1b[35mValidating ZIP:\x1b[0m\n"
            "  \x1b[36mZIP file:\x1b[0m /rel/a&b.zip\n"
            "  \x1b[36mFiles in archive:\x1b[0m 2\n"
            "\n"
            "\x1b[35mValidation results:\x1b[0m\n"
            "  \x1b[32m✓\x1b[0m one\n"
            "  \x1b[31m✗\x1b[0m two \x1b[31m(entry not found: two)\x1b[0m\n"
            "\n"
            "\x1b[35mSummary:\x1b[0m\n"
            "  \x1b[36mValid:\x1b[0m \x1b[32m1\x1b[0m\n"
            "  \x1b[36mInvalid:\x1b[0m \x1b[31m1\x1b[0m\n"
            "\n");
}

}  // namespace
}  // namespace relvet::zipcheck
