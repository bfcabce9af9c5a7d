#include "selfupdate/version_report.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "fs/write.hpp"
#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"

namespace relvet::selfupdate {

int ShowVersion(std::string_view version, std::string_view buildTime, OutputFormat format,
                std::FILE* out, std::FILE* err) {
  if (IsMachineReadable(format)) {
    // Keys in sorted order, as for every map the reports write.
    nlohmann::ordered_json doc;
    doc["build_time"] = std::string(buildTime);
    doc["version"] = std::string(version);
    const bool json = format == OutputFormat::Json;
    const Status written =
        fs::WriteOut(out, json ? support::DumpJson(doc) : support::DumpYamlDocument(doc));
    if (!written) {
      fmt::print(err, "Error: failed to output {}: {}\n", json ? "JSON" : "YAML",
                 written.error().Text());
      return 1;
    }
    return 0;
  }
  std::string text = fmt::format("relvet version: {}\n", version);
  if (!buildTime.empty() && buildTime != "unknown") {
    text += fmt::format("Build Time:    {}\n", buildTime);
  }
  if (const Status written = fs::WriteOut(out, text); !written) {
    fmt::print(err, "Error: failed to output result: {}\n", written.error().Text());
    return 1;
  }
  return 0;
}

}  // namespace relvet::selfupdate
