#pragma once
// Machine-readable (JSON, YAML) reports of the SFV check.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fs/write.hpp"
#include "report/document.hpp"
#include "sfv/types.hpp"
#include "support/output_format.hpp"

namespace relvet::sfv {

// The report of one SFV file; the entry records use capitalised keys in JSON and
// lower-case ones in YAML.
nlohmann::ordered_json ConvertValidationResult(const ValidationResult& result, OutputFormat format);

// Writes the report of one SFV file to out as it is laid out, list item by list item,
// never holding the whole document; the text is that of WriteDocument(ConvertValidationResult()).
Status WriteValidationResult(const fs::Writer& out, const ValidationResult& result,
                             OutputFormat format);

}  // namespace relvet::sfv
