/*
 * Compares two ways of producing the same validation report: the text streamed by
 * WriteValidationResult, and the document built by ConvertValidationResult and dumped in one go.
 * ResultOf makes results with a fixed mix of states, Written captures the streamed text through a
 * temp file, and the test requires equal strings in JSON and in YAML.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sfv/output.hpp"
#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"
#include "support/paths.hpp"

namespace relvet::sfv {
namespace {

std::string Written(const ValidationResult& result, OutputFormat format) {
  std::FILE* f = std::tmpfile();
  auto st = WriteValidationResult(fs::Writer(f, "/dev/stdout"), result, format);
  EXPECT_TRUE(st) << st.error().Text();
  // The position after writing is the size of the report, so it must be taken before the rewind.
  std::string out(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

ValidationResult ResultOf(const std::string& dir, const std::vector<std::string>& names) {
  ValidationResult r;
  r.SFVFile.Path = dir + "/x.sfv";
  r.SFVFile.Dir = dir;
  for (size_t i = 0; i < names.size(); ++i) {
    SFVEntry e{names[i], i % 2 ? "00000000" : "1A2B3C4D", paths::Join(dir, names[i])};
    r.SFVFile.Entries.push_back(e);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const SFVEntry& e = r.SFVFile.Entries[i];
    SFVResult res;
    res.Entry = e;
    // The index picks the state: remainder 0 is valid, 1 missing, 2 invalid. Five names give two
    // valid, two missing and one invalid.
    if (i % 3 == 0) {
      res.Valid = true;
      res.Computed = e.Checksum;
      ++r.ValidFiles;
    } else {
      res.Error = Error{i % 3 == 1 ? "file not found: " + e.Filename : "not a regular file", 0};
      (i % 3 == 1 ? r.MissingFiles : r.InvalidFiles)++;
    }
    r.Results.push_back(res);
  }
  // Errors points into Results, so it is filled once Results has stopped growing; a later
  // push_back could move the elements and leave the pointers dangling.
  for (const auto& res : r.Results) {
    if (res.Error) r.Errors.push_back(&*res.Error);
  }
  r.TotalFiles = static_cast<int64_t>(names.size());
  return r;
}

// The report written item by item must be, byte for byte, the document the writer lays out
// as a whole, whatever the names hold.
TEST(WriteValidationResult, SameTextAsWholeDocument) {
  // Holds a byte that is not valid UTF-8, HTML characters, the line separator U+2028, quotes and a
  // backslash.
  const std::string odd = "caf\xe9 <b>&\xe2\x80\xa8 \"q\"\\";
  struct Case {
    std::string Dir;
    std::vector<std::string> Names;
  } cases[] = {
      {"/rel", {"a.rar"}},
      {"/rel", {"a.rar", "b.rar", "c.rar", "d.rar", "e.rar"}},
      {"/rel", {"yes", "123", ": x", "- y", "#c", odd, "tab\there", "~"}},
      {"/relvet-list-item0/relvet-list-item1", {"relvet-list-item2", "relvet-list-item0"}},
      {"/a\nb", {"x"}},
  };
  for (const auto& c : cases) {
    for (const OutputFormat format : {OutputFormat::Json, OutputFormat::Yaml}) {
      SCOPED_TRACE(c.Dir + (format == OutputFormat::Json ? " json" : " yaml"));
      ValidationResult r = ResultOf(c.Dir, c.Names);
      const auto doc = ConvertValidationResult(r, format);
      const std::string whole =
          format == OutputFormat::Json ? report::DumpJson(doc) : report::DumpYamlDocument(doc);
      EXPECT_EQ(Written(r, format), whole);
      r.Results.clear();  // no results and no errors: both lists left out
      // Has to follow before the next conversion, since clearing Results destroyed the errors
      // these pointers refer to.
      r.Errors.clear();
      const auto bare = ConvertValidationResult(r, format);
      EXPECT_EQ(Written(r, format),
                format == OutputFormat::Json ? report::DumpJson(bare)
                                             : report::DumpYamlDocument(bare));
    }
  }
}

}  // namespace
}  // namespace relvet::sfv
