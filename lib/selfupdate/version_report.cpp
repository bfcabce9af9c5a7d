/*
 * Prints the program's version and build time as JSON, YAML or plain text, and turns the result of
 * the write into an exit status.
 */
#include "selfupdate/version_report.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "fs/write.hpp"
#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"

namespace relvet::selfupdate {

// In each format a failed write gives 1 and a message on errStream. The result of writing that
// message is dropped, as the status already tells of the failure.
int ShowVersion(std::string_view version, std::string_view buildTime, OutputFormat format,
                std::FILE* outStream, std::FILE* errStream) {
  const fs::Writer out(outStream, "/dev/stdout");
  const fs::Writer err(errStream, "/dev/stderr");
  if (IsMachineReadable(format)) {
    // Keys in sorted order, as for every map the reports write.
    nlohmann::ordered_json doc;
    doc["build_time"] = std::string(buildTime);
    doc["version"] = std::string(version);
    const bool json = format == OutputFormat::Json;
    const Status written =
        out.WriteAll(json ? report::DumpJson(doc) : report::DumpYamlDocument(doc));
    if (!written) {
      (void)err.WriteAll(fmt::format("Error: failed to output {}: {}\n", json ? "JSON" : "YAML",
                                     written.error().Text()));
      return 1;
    }
    return 0;
  }
  std::string text = fmt::format("relvet version: {}\n", version);
  // Plain text leaves out an empty or "unknown" build time; the JSON and YAML forms above keep
  // build_time whatever its value.
  if (!buildTime.empty() && buildTime != "unknown") {
    text += fmt::format("Build Time:    {}\n", buildTime);
  }
  if (const Status written = out.WriteAll(text); !written) {
    (void)err.WriteAll("Error: failed to output result: " + written.error().Text() + "\n");
    return 1;
  }
  return 0;
}

}  // namespace relvet::selfupdate
