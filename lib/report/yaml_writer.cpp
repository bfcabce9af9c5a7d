/*
 * Writes a JSON tree as block-style YAML by mutual recursion: EmitMapping and EmitSequence append
 * to one shared string and call each other for nested values. Non-empty collections become blocks,
 * while scalars and empty collections go through ScalarText and stay on the line of their key or
 * dash. Each branch ends its own last line, so callers add no line feed after a nested value.
 */
#include "report/yaml_writer.hpp"

#include <cstdint>

namespace relvet::report {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kIndent = 4;

bool IsBlockCollection(const Json& node) {
  return (node.is_object() || node.is_array()) && !node.empty();
}

std::string ScalarText(const Json& node) {
  switch (node.type()) {
    case Json::value_t::string:
      return FormatYamlString(node.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return node.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
      return std::to_string(node.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      // Read as unsigned because a value above the int64_t maximum would come out negative through
      // the case above.
      return std::to_string(node.get<std::uint64_t>());
    case Json::value_t::number_float:
      return FormatYamlFloat(node.get<double>());
    case Json::value_t::object:
      return "{}";
    case Json::value_t::array:
      return "[]";
    default:
      // Null lands here, as would the library's binary and discarded values.
      return "null";
  }
}

// A collection that is a mapping value starts on the next line, indented to the
// next multiple of four, the way Go's yaml.v3 aligns it. Inside a list item
// (indent 6, 10, ...) that is two columns further, not four.
int ValueIndent(int parentIndent) { return kIndent * ((parentIndent + kIndent) / kIndent); }

void EmitMapping(std::string& out, const Json& map, int indent, bool onDashLine);
void EmitSequence(std::string& out, const Json& seq, int indent, bool onDashLine);

void EmitMappingValue(std::string& out, const Json& value, int mapIndent) {
  if (!IsBlockCollection(value)) {
    out += ' ';
    out += ScalarText(value);
    out += '\n';
    return;
  }
  out += '\n';
  if (value.is_object()) {
    // A mapping at indent 0 puts its nested block at 4; one inside a list item at indent 6 puts it
    // at 4 * ((6 + 4) / 4) = 8.
    EmitMapping(out, value, ValueIndent(mapIndent), false);
  } else {
    EmitSequence(out, value, ValueIndent(mapIndent), false);
  }
}

void EmitMapping(std::string& out, const Json& map, int indent, bool onDashLine) {
  bool first = true;
  for (const auto& [key, value] : map.items()) {
    // After a dash the cursor already stands at indent, so only later keys are padded.
    if (!first || !onDashLine) out.append(static_cast<std::size_t>(indent), ' ');
    first = false;
    // Keys follow the same quoting rule as values, so a key such as yes or 1 stays a string.
    out += FormatYamlString(key);
    out += ':';
    EmitMappingValue(out, value, indent);
  }
}

// An item's own collection continues on the dash line and aligns under the
// text after "- ".
void EmitSequence(std::string& out, const Json& seq, int indent, bool onDashLine) {
  bool first = true;
  for (const Json& item : seq) {
    if (!first || !onDashLine) out.append(static_cast<std::size_t>(indent), ' ');
    first = false;
    out += "- ";
    if (item.is_object() && !item.empty()) {
      EmitMapping(out, item, indent + 2, true);
    } else if (item.is_array() && !item.empty()) {
      // Two columns is the width of "- ": [[1, 2]] gives "- - 1", then "  - 2".
      EmitSequence(out, item, indent + 2, true);
    } else {
      out += ScalarText(item);
      out += '\n';
    }
  }
}

}  // namespace

std::string DumpYaml(const Json& doc) {
  std::string out;
  if (doc.is_object() && !doc.empty()) {
    EmitMapping(out, doc, 0, false);
  } else if (doc.is_array() && !doc.empty()) {
    EmitSequence(out, doc, 0, false);
  } else {
    out = ScalarText(doc);
    out += '\n';
  }
  return out;
}

std::string DumpYamlDocument(const Json& doc) { return "---\n" + DumpYaml(doc); }

}  // namespace relvet::report
