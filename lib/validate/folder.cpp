#include <fmt/format.h>

#include "validate/batch.hpp"
#include "validate/listing.hpp"
#include "validate/rules.hpp"

namespace relvet::validate {

ValidationResult ValidateFolder(const std::string& folderPath, const preset::PresetConfig& config,
                                const std::string& category, fs::ListingCache* cache) {
  ValidationResult result;
  result.FolderPath = folderPath;
  result.Category = category;
  result.Valid = true;
  if (category.empty()) {
    result.Valid = false;
    result.Errors.push_back(Error{"unknown or unsupported release category", 0});
    return result;
  }
  auto rules = config.GetRulesForCategory(category);
  if (!rules) {
    result.Valid = false;
    result.Errors.push_back(rules.error());
    return result;
  }
  // The folder (and each sub-folder a rule looks into) is listed once and the listing is
  // shared by every rule and the unexpected-entry check, instead of each listing it afresh;
  // the results are the same, the cost on a large batch is not.
  FolderListing listing(folderPath, cache);
  for (const preset::Rule& r : *rules) {
    RuleResult rr = ValidateRule(listing, r);
    if (!rr.Valid) {
      result.Valid = false;
      if (rr.Error) result.Errors.push_back(*rr.Error);
    }
    result.RuleResults.push_back(std::move(rr));
  }
  if (config.GetDenyUnexpected(category)) {
    auto unexpected = FindUnexpectedFiles(listing, *rules);
    if (!unexpected) {
      result.Valid = false;
      result.Errors.push_back(Wrap("failed to check for unexpected files", unexpected.error()));
    } else if (!unexpected->empty()) {
      result.Valid = false;
      result.Errors.push_back(
          Error{fmt::format("found {} unexpected file(s)/directory(ies)", unexpected->size()), 0});
      result.UnexpectedFiles = std::move(*unexpected);
    }
  }
  return result;
}

}  // namespace relvet::validate
