#pragma once
// The form of a run's reports: coloured text, or one JSON or YAML document per checked item.
namespace relvet {

enum class OutputFormat { Text, Json, Yaml };

// Json with --json, else Yaml with --yaml, else Text.
constexpr OutputFormat OutputFormatFor(bool json, bool yaml) {
  if (json) return OutputFormat::Json;
  if (yaml) return OutputFormat::Yaml;
  return OutputFormat::Text;
}

constexpr bool IsMachineReadable(OutputFormat format) { return format != OutputFormat::Text; }

}  // namespace relvet
