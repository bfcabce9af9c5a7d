#pragma once
// Machine-readable (JSON, YAML) reports of a folder check.
#include <string>

#include <nlohmann/json.hpp>

#include "validate/types.hpp"

namespace relvet::validate {

// The report of one folder; empty optional lists and texts are left out.
nlohmann::ordered_json ConvertValidationResult(const ValidationResult& result);

// Writes one report document to standard output; a text run writes nothing.
Status OutputValidationResult(const ValidationResult& result, OutputFormat format);

}  // namespace relvet::validate
