#include "report/document.hpp"

#include <cerrno>
#include <cstdio>

#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"

namespace relvet::checksum {

Status WriteDocument(const nlohmann::ordered_json& doc, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      return WriteReport(support::DumpJson(doc));
    case OutputFormat::JsonLines:
      return WriteReport(support::DumpJsonLine(doc));
    case OutputFormat::Yaml:
    case OutputFormat::Text:
      break;
  }
  return WriteReport(support::DumpYamlDocument(doc));
}

Status WriteReport(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0 ||
      std::ferror(stdout) != 0) {
    return std::unexpected(SysError("write", "/dev/stdout", errno != 0 ? errno : EIO));
  }
  return {};
}

}  // namespace relvet::checksum
