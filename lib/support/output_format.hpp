#pragma once
// The form of a run's reports: coloured text, or one JSON or YAML document per checked item.
// JsonLines is JSON with each document compact on one line (JSON Lines).
namespace relvet {

enum class OutputFormat { Text, Json, Yaml, JsonLines };

// Json with --json, else JsonLines with --jsonl, else Yaml with --yaml, else Text.
constexpr OutputFormat OutputFormatFor(bool json, bool yaml, bool jsonLines = false) {
  if (json) return OutputFormat::Json;
  if (jsonLines) return OutputFormat::JsonLines;
  if (yaml) return OutputFormat::Yaml;
  return OutputFormat::Text;
}

constexpr bool IsMachineReadable(OutputFormat format) { return format != OutputFormat::Text; }

}  // namespace relvet
