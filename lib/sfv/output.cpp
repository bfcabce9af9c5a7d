#include "sfv/output.hpp"

#include <string_view>

#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"

namespace relvet::sfv {

namespace {

using Json = nlohmann::ordered_json;

Json EntryRecord(const SFVEntry& e, bool yaml) {
  Json entry;
  entry[yaml ? "filename" : "Filename"] = e.Filename;
  entry[yaml ? "checksum" : "Checksum"] = e.Checksum;
  entry[yaml ? "path" : "Path"] = e.Path;
  return entry;
}

Json ResultRecord(const SFVResult& r) {
  Json item;
  item["filename"] = std::string(r.Entry.Filename);
  item["path"] = std::string(r.Entry.Path);
  item["valid"] = r.Valid;
  if (!r.Computed.empty()) item["computed"] = r.Computed;
  if (r.Error && !r.Error->Text().empty()) item["error"] = r.Error->Text();
  return item;
}

// The document of one SFV file around its three lists; a list that is null is left out.
Json Document(const ValidationResult& result, Json entries, Json results, Json errors) {
  Json doc;
  doc["sfv_file"] = {
      {"path", result.SFVFile.Path}, {"dir", result.SFVFile.Dir}, {"entries", std::move(entries)}};
  doc["total_files"] = result.TotalFiles;
  doc["valid_files"] = result.ValidFiles;
  doc["invalid_files"] = result.InvalidFiles;
  doc["missing_files"] = result.MissingFiles;
  if (!results.is_null()) doc["results"] = std::move(results);
  if (!errors.is_null()) doc["errors"] = std::move(errors);
  return doc;
}

// Writes text with every line indented by indent blanks.
Status WriteIndented(const fs::Writer& out, std::string_view text, size_t indent) {
  const std::string pad(indent, ' ');
  while (!text.empty()) {
    size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
    if (Status written = out.Write(pad); !written) return written;
    if (Status written = out.Write(line); !written) return written;
    text.remove_prefix(line.size());
  }
  return {};
}

}  // namespace

nlohmann::ordered_json ConvertValidationResult(const ValidationResult& result,
                                               OutputFormat format) {
  const bool yaml = format == OutputFormat::Yaml;
  Json entries = Json::array();
  for (const auto& e : result.SFVFile.Entries) entries.push_back(EntryRecord(e, yaml));
  Json results, errors;
  if (!result.Results.empty()) {
    results = Json::array();
    for (const auto& r : result.Results) results.push_back(ResultRecord(r));
  }
  if (!result.Errors.empty()) {
    errors = Json::array();
    for (const auto* e : result.Errors) errors.push_back(e->Text());
  }
  return Document(result, std::move(entries), std::move(results), std::move(errors));
}

// The report of a large SFV file would take several times the memory of the check itself
// as a document tree and again as text. So only the frame (file, counts) is built as a
// document, with one placeholder item in each list; each list is then written item by
// item, every item laid out by the same writer at the placeholder's indentation.
Status WriteValidationResult(const fs::Writer& out, const ValidationResult& result,
                             OutputFormat format) {
  if (!IsMachineReadable(format)) return {};
  if (format == OutputFormat::JsonLines) {
    // One line holds the whole document, so there is no layout to stream into.
    return out.WriteAll(report::DumpJsonLine(ConvertValidationResult(result, format)));
  }
  const bool yaml = format == OutputFormat::Yaml;
  const bool withResults = !result.Results.empty();
  const bool withErrors = !result.Errors.empty();

  // Placeholders that occur nowhere else in the frame's text.
  std::string mark = "relvet-list-item";
  std::string frame;
  auto markOf = [&](int list) { return mark + std::to_string(list); };
  for (;;) {
    Json entries = Json::array();
    if (!result.SFVFile.Entries.empty()) entries.push_back(markOf(0));
    const Json doc =
        Document(result, std::move(entries), withResults ? Json::array({markOf(1)}) : Json(),
                 withErrors ? Json::array({markOf(2)}) : Json());
    frame = yaml ? report::DumpYamlDocument(doc) : report::DumpJson(doc);
    size_t seen = 0;
    for (size_t at = frame.find(mark); at != std::string::npos; at = frame.find(mark, at + 1)) {
      ++seen;
    }
    if (seen == size_t{!result.SFVFile.Entries.empty()} + withResults + withErrors) break;
    mark += '-';
  }

  // Items go through the stream's buffer; the first failed write ends the document.
  Status written;
  auto write = [&](std::string_view text) {
    if (written) written = out.Write(text);
  };
  auto writeItem = [&](const Json& item, size_t indent, bool first) {
    if (!written) return;
    if (yaml) {
      written = WriteIndented(out, report::DumpYaml(Json::array({item})), indent);
      return;
    }
    std::string text = report::DumpJson(item);
    text.pop_back();  // the document's final line feed
    if (!first) write(",\n");
    if (written) written = WriteIndented(out, text, indent);
  };
  std::string_view rest = frame;
  for (int list = 0; list < 3; ++list) {
    const size_t at = rest.find(markOf(list));
    if (at == std::string_view::npos) continue;
    const size_t lineStart = rest.rfind('\n', at) + 1;  // the frame never starts with a list
    const size_t lineEnd = rest.find('\n', at);
    const size_t indent = rest.find_first_not_of(' ', lineStart) - lineStart;
    write(rest.substr(0, lineStart));
    size_t i = 0;
    if (list == 0) {
      for (const auto& e : result.SFVFile.Entries) {
        writeItem(EntryRecord(e, yaml), indent, i++ == 0);
      }
    } else if (list == 1) {
      for (const auto& r : result.Results) writeItem(ResultRecord(r), indent, i++ == 0);
    } else {
      for (const auto* e : result.Errors) writeItem(Json(e->Text()), indent, i++ == 0);
    }
    // JSON continues the last item's line with what followed the placeholder.
    rest.remove_prefix(yaml ? lineEnd + 1 : lineEnd);
  }
  write(rest);
  if (!written) return written;
  return out.Flush();
}

}  // namespace relvet::sfv
