#pragma once
// Writing finished documents to standard output.
#include <nlohmann/json.hpp>

#include "support/error.hpp"
#include "support/output_format.hpp"

namespace relvet::report {

// Writes doc as one JSON or YAML document to standard output; a YAML document starts
// with "---" so that several reports read back as a stream.
Status WriteDocument(const nlohmann::ordered_json& doc, OutputFormat format);

}  // namespace relvet::report
