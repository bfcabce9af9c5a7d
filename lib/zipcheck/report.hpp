#pragma once
// Reports of the ZIP check: the coloured text block and the JSON/YAML document.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/settings.hpp"
#include "report/display.hpp"
#include "zipcheck/types.hpp"

namespace relvet::zipcheck {

struct ZIPResultOutput {
  std::string Name;
  bool Valid = false;
  std::string Error;  // left out of the document when empty
};

struct ZIPOutputResult {
  std::string ZIPFile;
  int64_t TotalEntries = 0;
  int64_t ValidEntries = 0;
  int64_t InvalidEntries = 0;
  std::vector<ZIPResultOutput> Results;  // left out when empty
  std::vector<std::string> Errors;       // left out when empty
};

ZIPOutputResult ConvertZIPValidationResult(const ZIPValidationResult& result);
// The document with its keys in report order.
nlohmann::ordered_json ToDocument(const ZIPOutputResult& report);

// Writes one report document to standard output; a text run writes nothing.
Status OutputZIPValidationResult(const ZIPValidationResult& result, OutputFormat format);

// The text report of one archive; verbose lists every entry.
std::string FormatZIPReport(const ZIPValidationResult& result, bool verbose);

// Prints the outcome of one archive; Failed when any entry failed or the report could not be
// written.
report::Verdict DisplayZIPResult(const ZIPValidationResult& result,
                                 const engine::CheckSettings& settings);

}  // namespace relvet::zipcheck
