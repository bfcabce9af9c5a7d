#pragma once
// The outcome of checking one release folder and the settings of a run.
#include <string>
#include <vector>

#include "support/error.hpp"
#include "support/output_format.hpp"
#include "validate/rules.hpp"

namespace relvet::validate {

struct ValidationResult {
  std::string FolderPath;  // absolute
  std::string Category;
  bool Valid = false;
  std::vector<RuleResult> RuleResults;  // preset order
  std::vector<::relvet::Error> Errors;  // every reason for failure, in the order met
  std::vector<std::string> UnexpectedFiles;
};

struct ValidateOptions {
  std::string PresetPath;  // empty: find the default preset file
  bool Verbose = false;
  bool Quiet = false;
  bool Recursive = false;
  std::string ForcedCategory;  // --overwrite; empty: detect it from the folder name
  relvet::OutputFormat Format = relvet::OutputFormat::Text;
};

}  // namespace relvet::validate
