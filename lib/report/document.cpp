#include "report/document.hpp"

#include "fs/write.hpp"
#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"

namespace relvet::checksum {

Status WriteDocument(const nlohmann::ordered_json& doc, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      return fs::WriteOut(support::DumpJson(doc));
    case OutputFormat::JsonLines:
      return fs::WriteOut(support::DumpJsonLine(doc));
    case OutputFormat::Yaml:
    case OutputFormat::Text:
      break;
  }
  return fs::WriteOut(support::DumpYamlDocument(doc));
}

}  // namespace relvet::checksum
