#pragma once
// Machine-readable (JSON, YAML) reports of the SFV check.
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "checksum/types.hpp"
#include "support/output_format.hpp"

namespace relvet::checksum {

// The report of one SFV file; the entry records use capitalised keys in JSON and
// lower-case ones in YAML.
nlohmann::ordered_json convertValidationResult(const ValidationResult& result,
                                               OutputFormat format);

// Writes one report document to standard output; a text run writes nothing.
Status OutputValidationResult(const ValidationResult& result, OutputFormat format);

// Writes doc as one JSON or YAML document to standard output; a YAML document starts
// with "---" so that several reports read back as a stream.
Status writeDocument(const nlohmann::ordered_json& doc, OutputFormat format);

// Writes a finished report to standard output and flushes it; a report that did not
// reach its destination (disk full, output closed) is an error.
Status writeReport(std::string_view text);

// Writes the report of one SFV file to out as it is laid out, list item by list item,
// never holding the whole document; the text is that of writeDocument(convertValidationResult()).
Status writeValidationResult(std::FILE* out, const ValidationResult& result,
                             OutputFormat format);

}  // namespace relvet::checksum
