// Test helper: builds a report-like document around the strings given on stdin
// (one hex-encoded string per line, so any byte can be passed) and prints it
// with DumpJson or DumpYaml ("yaml-stream": three documents the way the commands write
// them one after another). yaml_readback.py builds the same shape and compares.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"

namespace {

using Json = nlohmann::ordered_json;

std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

Json BuildSample(const std::vector<std::string>& texts) {
  Json doc;
  doc["values"] = Json::array();
  doc["by_key"] = Json::object();
  doc["records"] = Json::array();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& s = texts[i];
    doc["values"].push_back(s);
    doc["by_key"][s] = s;
    doc["records"].push_back({{"name", s},
                              {"valid", i % 2 == 0},
                              {"count", i},
                              {"nested", {{"text", s}, {"pair", Json::array({s, i})}}}});
  }
  doc["empty_list"] = Json::array();
  doc["empty_map"] = Json::object();
  doc["nothing"] = nullptr;
  doc["numbers"] = {{"neg", -5},   {"unsigned_max", 18446744073709551615ULL},
                    {"half", 0.5}, {"two", 2.0},
                    {"big", 1e20}, {"tiny", 1.25e-7}};
  doc["list_of_lists"] = Json::array({Json::array({texts.at(0), texts.at(1)}), Json::array()});
  return doc;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view format = argc > 1 ? argv[1] : "";
  if (format != "json" && format != "yaml" && format != "yaml-stream") {
    std::cerr << "usage: report_dump_sample json|yaml|yaml-stream < hex-lines\n";
    return 2;
  }
  std::vector<std::string> texts;
  for (std::string line; std::getline(std::cin, line);) texts.push_back(FromHex(line));
  if (texts.size() < 2) {
    std::cerr << "need at least two strings\n";
    return 2;
  }
  const Json doc = BuildSample(texts);
  if (format == "yaml-stream") {
    for (int i = 0; i < 3; ++i) std::cout << relvet::report::DumpYamlDocument(doc);
    return 0;
  }
  std::cout << (format == "json" ? relvet::report::DumpJson(doc) : relvet::report::DumpYaml(doc));
  return 0;
}
