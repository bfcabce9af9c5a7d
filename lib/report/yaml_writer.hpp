#pragma once
// YAML report writer: the layout every command's --yaml output shares.
#include <nlohmann/json.hpp>
#include <string>

#include "report/yaml_scalar.hpp"

namespace relvet::report {

// Block style with four-space indentation, keys in insertion order, no "---"
// marker, one final line feed. List items under a key sit four spaces in and
// start with "- "; a mapping item keeps its first key on the dash line and
// aligns the others under it. Empty collections are written [] and {}.
// Scalars are quoted only where needed (see ChooseQuoteStyle).
std::string DumpYaml(const nlohmann::ordered_json& doc);

// DumpYaml behind a "---" line: what every command writes, so that several documents
// written one after another read back as a stream of documents, not as one mapping in
// which later keys replace earlier ones.
std::string DumpYamlDocument(const nlohmann::ordered_json& doc);

}  // namespace relvet::report
