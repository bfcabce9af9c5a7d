/*
 * Checks how a finished ValidationResult is shown: as a text report, as a JSON document, and as
 * messages on standard error around them. The results are built by hand through Rule() and
 * Failing(), so no folder is read. Formatters that return a value are compared directly, while
 * functions that print run between a capture and its read-back. Colour is a shared switch, which
 * the text report tests set themselves before formatting.
 */
#include <gtest/gtest.h>

#include <string>

#include "validate/display.hpp"
#include "validate/output.hpp"

namespace relvet::validate {
namespace {

// Validity comes from the error pointer alone: null makes a valid rule, a text makes an invalid
// one. The match count is not judged, so a count of 3 with a null error is valid.
RuleResult Rule(std::string pattern, std::string type, int64_t matched, const char* error,
                std::string description) {
  RuleResult r;
  r.Rule.Pattern = std::move(pattern);
  r.Rule.Type = std::move(type);
  // Copied here because the same string is moved into the result below; moving it first would
  // leave nothing reliable to copy.
  r.Rule.Description = description;
  r.Matched = matched;
  r.Valid = error == nullptr;
  if (error != nullptr) r.Error = Error{error, 0};
  r.Description = std::move(description);
  return r;
}

// A movie folder with a missing .nfo and a stray file.
ValidationResult Failing() {
  // Nothing computes these fields from each other. Three of the five rules are valid, the first
  // two errors repeat the rule errors and the third counts the two unexpected paths, so a change
  // to one list has to be carried into the others.
  ValidationResult r;
  r.FolderPath = "/rel/Some.Movie.2019.1080p.BluRay.x264-GRP";
  r.Category = "movie";
  r.Valid = false;
  r.RuleResults = {
      Rule("*.rar", "", 1, nullptr, "Requires only one .rar file"),
      Rule("*.nfo", "", 0, "found 0 matches, but minimum required is 1", "Requires an .nfo"),
      Rule("Proof/*.jpg", "", 0, nullptr, "Allows .jpg files"),
      Rule("Sample", "dir", 2, "found 2 matches, but maximum allowed is 1", ""),
      Rule("*.txt", "", 3, nullptr, ""),
  };
  r.UnexpectedFiles = {"Sample/readme.txt", "notes.txt"};
  r.Errors = {Error{"found 0 matches, but minimum required is 1", 0},
              Error{"found 2 matches, but maximum allowed is 1", 0},
              Error{"found 2 unexpected file(s)/directory(ies)", 0}};
  return r;
}

TEST(TextReport, Layouts) {
  report::color::SetEnabledForTesting(false);
  ValidationResult empty;
  empty.FolderPath = "/rel/X";
  empty.Valid = true;
  const std::string head =
      "\nValidating Release:\n"
      "  Folder:       /rel/Some.Movie.2019.1080p.BluRay.x264-GRP\n"
      "  Category:     movie\n\n";
  // Shared by both failing cases, since the verbose flag changes only which rule lines are
  // printed: the two failing ones without it, all five with it.
  const std::string tail =
      "Unexpected Files/Directories:\n"
      "  ✗ Sample/readme.txt\n"
      "  ✗ notes.txt\n\n"
      "Errors:\n"
      "  found 0 matches, but minimum required is 1\n"
      "  found 2 matches, but maximum allowed is 1\n"
      "  found 2 unexpected file(s)/directory(ies)\n\n";
  struct Case {
    const char* Name;
    ValidationResult Result;
    bool Verbose;
    std::string Want;
  } cases[] = {
      {"failing",
       Failing(),
       false,
       head +
           "Rule Validation:\n"
           "  ✗ *.nfo - found 0 matches, but minimum required is 1\n"
           "  ✗ Sample (found 2) - found 2 matches, but maximum allowed is 1\n\n"
           "Summary:\n"
           "  Valid rules:    3\n"
           "  Invalid rules:  2\n\n" +
           tail},
      {"failing verbose",
       Failing(),
       true,
       head +
           "Rule Validation:\n"
           "  ✓ *.rar (found 1) - Requires only one .rar file\n"
           "  ✗ *.nfo - found 0 matches, but minimum required is 1\n"
           "  ✓ Proof/*.jpg - Allows .jpg files\n"
           "  ✗ Sample (found 2) - found 2 matches, but maximum allowed is 1\n"
           "  ✓ *.txt (found 3)\n\n"
           "Summary:\n"
           "  Valid rules:    3\n"
           "  Invalid rules:  2\n\n" +
           tail},
      {"no rules, no category",
       empty,
       true,
       "\nValidating Release:\n"
       "  Folder:       /rel/X\n"
       "  Category:     unknown\n\n"
       "No validation rules found for this category\n\n"},
      {"names from disk are escaped",
       [] {
         // Control bytes sit in each text field the report prints and must come out as visible
         // text. The newline in the category becomes the four characters \x0a, so a name cannot
         // start a report line of its own.
         ValidationResult r;
         r.FolderPath = "/rel/Some.Movie\x1b]0;x\x07";
         r.Category = "mo\nvie";
         r.RuleResults = {Rule("*.r\tar", "", 0, "found 0 matches in \x1b", "")};
         r.UnexpectedFiles = {"evil\x1b[2J\n.txt"};
         r.Errors = {Error{"found 0 matches in \x1b", 0}};
         return r;
       }(),
       false,
       "\nValidating Release:\n"
       "  Folder:       /rel/Some.Movie\\x1b]0;x\\x07\n"
       "  Category:     mo\\x0avie\n\n"
       "Rule Validation:\n"
       "  ✗ *.r\\x09ar - found 0 matches in \\x1b\n\n"
       "Summary:\n"
       "  Valid rules:    0\n"
       "  Invalid rules:  1\n\n"
       "Unexpected Files/Directories:\n"
       "  ✗ evil\\x1b[2J\\x0a.txt\n\n"
       "Errors:\n"
       "  found 0 matches in \\x1b\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FormatTextReport(c.Result, c.Verbose), c.Want);
  }
}

TEST(TextReport, ColourComesBeforePadding) {
  report::color::SetEnabledForTesting(true);
  ValidationResult r = Failing();
  // Keeps the valid *.rar and the failing *.nfo, which gives the counts of 1 and 1 below.
  r.RuleResults.resize(2);
  r.Category.clear();
  std::string out = FormatTextReport(r, false);
  // Switched back off as soon as the report exists, so that tests running later do not inherit it.
  report::color::SetEnabledForTesting(false);
  // Without colour, "Folder:" is followed by seven spaces, a column of 14. With its escapes the
  // label is 5 + 7 + 4 = 16 bytes, already past that, so a single space is left.
  EXPECT_NE(out.find("\n  \x1b[36mFolder:\x1b[0m /rel/"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[36mCategory:\x1b[0m \x1b[33munknown\x1b[0m\n"), std::string::npos);
  EXPECT_NE(out.find("\x1b[36mValid rules:\x1b[0m \x1b[32m1\x1b[0m\n"), std::string::npos);
  EXPECT_NE(out.find("\x1b[36mInvalid rules:\x1b[0m \x1b[31m1\x1b[0m\n"), std::string::npos);
  EXPECT_NE(out.find("  \x1b[31m✗\x1b[0m *.nfo - \x1b[31mfound 0 matches"), std::string::npos);
  EXPECT_NE(out.find("\x1b[35mValidating Release:\x1b[0m"), std::string::npos);
}

TEST(Report, KeysAndOmissions) {
  ValidationResult clean;
  clean.FolderPath = "/rel/A&B";
  clean.Category = "app";
  clean.Valid = true;
  clean.RuleResults = {Rule("*.zip", "", 2, nullptr, "")};
  // An empty description and empty lists are left out as keys, but an empty type is still written.
  // Comparing the dump also fixes the key order.
  EXPECT_EQ(ConvertValidationResult(clean).dump(),
            R"({"folder_path":"/rel/A&B","category":"app","valid":true,)"
            R"("rule_results":[{"pattern":"*.zip","type":"","matched":2,"valid":true}]})");

  ValidationResult bare;
  bare.Category = "x";
  // Without rule results that key goes too, while folder_path and valid stay even when empty or
  // false.
  EXPECT_EQ(ConvertValidationResult(bare).dump(),
            R"({"folder_path":"","category":"x","valid":false})");

  auto doc = ConvertValidationResult(Failing());
  std::vector<std::string> keys;
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"folder_path", "category", "valid", "rule_results",
                                            "unexpected_files", "errors"}));
  EXPECT_EQ(doc["rule_results"][1].dump(),
            R"({"pattern":"*.nfo","type":"","matched":0,"valid":false,)"
            R"("description":"Requires an .nfo",)"
            R"("error":"found 0 matches, but minimum required is 1"})");
  EXPECT_EQ(doc["unexpected_files"].size(), 2u);
  EXPECT_EQ(doc["errors"].size(), 3u);
}

// What goes to standard error around the reports: the first-run notice and the unknown
// category warning with its hint, by format and quietness.
TEST(Notices, ByFormatAndQuietness) {
  // The preset names zines before Films but the hint wants Films first, so the hint does not
  // follow the order of the preset text.
  auto config = *preset::ParsePresets(
      "rules:\n  zines: {deny_unexpected: false}\n  Films: {deny_unexpected: false}\n");
  const std::string created = "Created default preset file: /home/u/.config/relvet/presets.yaml\n";
  const std::string warning = "Warning: /r/misc - unknown or unsupported release category\n";
  const std::string hint = "  (use --overwrite CATEGORY; categories: Films, zines)\n";
  // A quiet run that fails still says why.
  const std::string quietLine = "/r/misc: unknown or unsupported release category\n";
  // Created and Unknown are the complete expected output, empty for none. Notice and hint belong
  // to the text format when not quiet; JSON and YAML keep the bare warning, and quiet runs reduce
  // it to one line.
  struct Case {
    OutputFormat Format;
    bool Quiet;
    std::string Created;
    std::string Unknown;
  } cases[] = {
      {OutputFormat::Text, false, created, warning + hint},
      {OutputFormat::Text, true, "", quietLine},
      {OutputFormat::Json, false, "", warning},
      {OutputFormat::Yaml, false, "", warning},
      {OutputFormat::Json, true, "", quietLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Format) << " quiet " << c.Quiet);
    ValidateOptions options;
    options.Format = c.Format;
    options.Quiet = c.Quiet;
    ::testing::internal::CaptureStderr();
    ShowPresetCreated("/home/u/.config/relvet/presets.yaml", options);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Created);
    ::testing::internal::CaptureStderr();
    ShowUnknownCategory("/r/misc", config, options);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Unknown);
  }
  // Without a category in the preset there is no way out to hint at.
  ::testing::internal::CaptureStderr();
  ShowUnknownCategory("/r/misc", preset::PresetConfig{}, ValidateOptions{});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), warning);
}

// The format is a closed set now; each one goes where it should.
TEST(Report, FormatSelection) {
  // Text has the empty prefix, which matches anything; that row rests on the emptiness check
  // below, as this format succeeds here without printing to standard output.
  const std::pair<OutputFormat, std::string> cases[] = {
      {OutputFormat::Text, ""}, {OutputFormat::Json, "{"}, {OutputFormat::Yaml, "---\n"}};
  for (const auto& [format, starts] : cases) {
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(OutputValidationResult(Failing(), format));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with(starts)) << out;
    EXPECT_EQ(out.empty(), format == OutputFormat::Text);
  }
}

}  // namespace
}  // namespace relvet::validate
