/*
 * Serializes a JSON document in the requested format, hands the text to fs::WriteOut and returns
 * its status.
 */
#include "report/document.hpp"

#include "fs/write.hpp"
#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"

namespace relvet::report {

Status WriteDocument(const nlohmann::ordered_json& doc, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      return fs::WriteOut(report::DumpJson(doc));
    case OutputFormat::JsonLines:
      return fs::WriteOut(report::DumpJsonLine(doc));
    case OutputFormat::Yaml:
    // Text has no form of its own here and is written as YAML.
    case OutputFormat::Text:
      break;
  }
  return fs::WriteOut(report::DumpYamlDocument(doc));
}

}  // namespace relvet::report
