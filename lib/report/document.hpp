#pragma once
// Writing finished reports to standard output.
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/error.hpp"
#include "support/output_format.hpp"

namespace relvet::checksum {

// Writes doc as one JSON or YAML document to standard output; a YAML document starts
// with "---" so that several reports read back as a stream.
Status WriteDocument(const nlohmann::ordered_json& doc, OutputFormat format);

// Writes a finished report to standard output and flushes it; a report that did not
// reach its destination (disk full, output closed) is an error.
Status WriteReport(std::string_view text);

}  // namespace relvet::checksum
