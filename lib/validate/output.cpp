/*
 * Builds the machine-readable form of a folder check. ConvertValidationResult fills a JSON object,
 * and OutputValidationResult passes it to the document writer unless the format is text.
 */
#include "validate/output.hpp"

#include "report/document.hpp"

namespace relvet::validate {

nlohmann::ordered_json ConvertValidationResult(const ValidationResult& result) {
  nlohmann::ordered_json doc;
  // ordered_json keeps keys in the order they are first assigned, so moving these lines changes
  // the report's layout.
  doc["folder_path"] = result.FolderPath;
  doc["category"] = result.Category;
  doc["valid"] = result.Valid;
  if (!result.RuleResults.empty()) {
    // ordered_json stores its members in a vector, so adding a key to doc may invalidate this
    // reference; the loop must add to the array only.
    auto& rules = doc["rule_results"] = nlohmann::ordered_json::array();
    for (const RuleResult& r : result.RuleResults) {
      nlohmann::ordered_json item;
      item["pattern"] = r.Rule.Pattern;
      item["type"] = r.Rule.Type;
      item["matched"] = r.Matched;
      item["valid"] = r.Valid;
      if (!r.Description.empty()) item["description"] = r.Description;
      if (r.Error && !r.Error->Text().empty()) item["error"] = r.Error->Text();
      rules.push_back(std::move(item));
    }
  }
  if (!result.UnexpectedFiles.empty()) doc["unexpected_files"] = result.UnexpectedFiles;
  if (!result.Errors.empty()) {
    auto& errors = doc["errors"] = nlohmann::ordered_json::array();
    for (const auto& e : result.Errors) errors.push_back(e.Text());
  }
  return doc;
}

Status OutputValidationResult(const ValidationResult& result, OutputFormat format) {
  if (!IsMachineReadable(format)) return {};
  return report::WriteDocument(ConvertValidationResult(result), format);
}

}  // namespace relvet::validate
