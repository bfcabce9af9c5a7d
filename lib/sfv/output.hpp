#pragma once
// Machine-readable (JSON, YAML) reports of the SFV check.
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sfv/types.hpp"
#include "report/document.hpp"
#include "support/output_format.hpp"

namespace relvet::checksum {

// The report of one SFV file; the entry records use capitalised keys in JSON and
// lower-case ones in YAML.
nlohmann::ordered_json ConvertValidationResult(const ValidationResult& result,
                                               OutputFormat format);

// Writes one report document to standard output; a text run writes nothing.
Status OutputValidationResult(const ValidationResult& result, OutputFormat format);


// Writes the report of one SFV file to out as it is laid out, list item by list item,
// never holding the whole document; the text is that of writeDocument(convertValidationResult()).
Status WriteValidationResult(std::FILE* out, const ValidationResult& result,
                             OutputFormat format);

}  // namespace relvet::checksum
