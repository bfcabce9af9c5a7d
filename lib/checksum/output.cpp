/*
 * Turns the result of an SFV check into a JSON or YAML document and writes it to standard output.
 * The result is first converted to an ordered tree, then rendered to one string, then written and
 * flushed in a single step. An unknown format name gives an error before anything is written, and
 * text format produces no document.
 */
#include "checksum/output.hpp"

#include <cerrno>
#include <cstdio>

#include "support/json_out.hpp"
#include "support/yaml_writer.hpp"

namespace relvet::checksum {

// The ordered JSON type keeps keys in insertion order, so the order of the assignments below is
// the order in the report.
nlohmann::ordered_json convertValidationResult(const ValidationResult& result,
                                               const std::string& outputFormat) {
  const bool yaml = outputFormat == "yaml";
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const auto& e : result.SFVFile.Entries) {
    nlohmann::ordered_json entry;
    entry[yaml ? "filename" : "Filename"] = e.Filename;
    entry[yaml ? "checksum" : "Checksum"] = e.Checksum;
    entry[yaml ? "path" : "Path"] = e.Path;
    entries.push_back(std::move(entry));
  }
  nlohmann::ordered_json doc;
  doc["sfv_file"] = {{"path", result.SFVFile.Path},
                     {"dir", result.SFVFile.Dir},
                     {"entries", std::move(entries)}};
  doc["total_files"] = result.TotalFiles;
  doc["valid_files"] = result.ValidFiles;
  doc["invalid_files"] = result.InvalidFiles;
  doc["missing_files"] = result.MissingFiles;
  // An empty list leaves its key out altogether, here and for errors, whereas entries is present
  // even when it is an empty array.
  if (!result.Results.empty()) {
    // This reference points into doc, whose ordered storage may move when another key is added. It
    // must not be used after the next insertion into doc.
    auto& results = doc["results"] = nlohmann::ordered_json::array();
    for (const auto& r : result.Results) {
      nlohmann::ordered_json item;
      item["filename"] = r.Entry.Filename;
      item["path"] = r.Entry.Path;
      item["valid"] = r.Valid;
      if (!r.Computed.empty()) item["computed"] = r.Computed;
      if (r.Error && !r.Error->text().empty()) item["error"] = r.Error->text();
      results.push_back(std::move(item));
    }
  }
  if (!result.Errors.empty()) {
    auto& errors = doc["errors"] = nlohmann::ordered_json::array();
    for (const auto& e : result.Errors) errors.push_back(e.text());
  }
  return doc;
}

Status writeDocument(const nlohmann::ordered_json& doc, const std::string& outputFormat) {
  std::string text;
  if (outputFormat == "json") {
    text = support::DumpJson(doc);
  } else if (outputFormat == "yaml") {
    text = support::DumpYamlDocument(doc);
  } else {
    return fail("unknown output format: " + outputFormat);
  }
  return writeReport(text);
}

Status writeReport(std::string_view text) {
  // Clearing errno keeps an older, unrelated code out of the error. If the write fails without
  // setting one, EIO is reported instead.
  errno = 0;
  // fwrite may only fill the buffer, so a full disk can first show up in the flush. ferror also
  // catches a failure left on the stream by earlier output.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0 ||
      std::ferror(stdout) != 0) {
    return std::unexpected(sysError("write", "/dev/stdout", errno != 0 ? errno : EIO));
  }
  return {};
}

Status OutputValidationResult(const ValidationResult& result, const std::string& outputFormat) {
  if (outputFormat == "text") return {};
  // Checked before the conversion, so a bad format name does not cost building a tree of every
  // entry.
  if (outputFormat != "json" && outputFormat != "yaml") {
    return fail("unknown output format: " + outputFormat);
  }
  return writeDocument(convertValidationResult(result, outputFormat), outputFormat);
}

}  // namespace relvet::checksum
