/*
 * Flattens the result of one archive check into plain strings and counts, then builds from them a
 * JSON document that keeps its keys in insertion order, and writes it when the format is
 * machine-readable.
 */
#include "report/document.hpp"
#include "zipcheck/report.hpp"

namespace relvet::zipcheck {

ZIPOutputResult ConvertZIPValidationResult(const ZIPValidationResult& result) {
  ZIPOutputResult out;
  out.ZIPFile = result.ZIPFile.Path;
  out.TotalEntries = result.TotalEntries;
  out.ValidEntries = result.ValidEntries;
  out.InvalidEntries = result.InvalidEntries;
  for (const auto& r : result.Results) {
    out.Results.push_back({r.Entry.Name, r.Valid, r.Error ? r.Error->Text() : std::string()});
  }
  for (const auto& e : result.Errors) out.Errors.push_back(e.Text());
  return out;
}

nlohmann::ordered_json ToDocument(const ZIPOutputResult& report) {
  nlohmann::ordered_json doc;
  doc["zip_file"] = report.ZIPFile;
  doc["total_entries"] = report.TotalEntries;
  doc["valid_entries"] = report.ValidEntries;
  doc["invalid_entries"] = report.InvalidEntries;
  if (!report.Results.empty()) {
    // The reference points into doc, whose ordered storage may move when a key is added, so
    // "errors" is added only after the loop.
    auto& results = doc["results"] = nlohmann::ordered_json::array();
    for (const auto& r : report.Results) {
      nlohmann::ordered_json item;
      item["name"] = r.Name;
      item["valid"] = r.Valid;
      if (!r.Error.empty()) item["error"] = r.Error;
      results.push_back(std::move(item));
    }
  }
  if (!report.Errors.empty()) doc["errors"] = report.Errors;
  return doc;
}

Status OutputZIPValidationResult(const ZIPValidationResult& result, OutputFormat format) {
  if (!IsMachineReadable(format)) return {};
  return report::WriteDocument(ToDocument(ConvertZIPValidationResult(result)), format);
}

}  // namespace relvet::zipcheck
