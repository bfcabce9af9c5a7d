/*
 * Compares the text DumpYaml makes from JSON documents with exact expected YAML, so indentation,
 * quoting and key order are all fixed. The documents use nlohmann's ordered_json, which keeps
 * insertion order; the sorting default type would give the keys another order. The cases run from
 * a nested report, through collections inside list items, to bare roots and unusual keys.
 */
#include "report/yaml_writer.hpp"

#include <gtest/gtest.h>

namespace relvet::report {
namespace {

using Json = nlohmann::ordered_json;

TEST(DumpYamlTest, NestedReportLayout) {
  Json doc;
  // The digits-only checksum 01234567 must be quoted or it could read back as a number, while
  // ABCDEF01 can stay plain.
  doc["sfv_file"] = {
      {"path", "/r/a.sfv"},
      {"dir", "/r"},
      {"entries", Json::array({Json{{"filename", "a.r00"}, {"checksum", "01234567"}},
                               Json{{"filename", "b.r01"}, {"checksum", "ABCDEF01"}}})}};
  doc["total_files"] = 2;
  doc["valid_files"] = 0;
  doc["valid"] = true;
  doc["broken"] = false;
  doc["results"] = Json::array();
  doc["extra"] = Json::object();
  doc["note"] = nullptr;
  doc["errors"] = Json::array({"open /r/b.r01: no such file or directory", "yes"});
  EXPECT_EQ(DumpYaml(doc), R"(sfv_file:
    path: /r/a.sfv
    dir: /r
    entries:
        - filename: a.r00
          checksum: "01234567"
        - filename: b.r01
          checksum: ABCDEF01
total_files: 2
valid_files: 0
valid: true
broken: false
results: []
extra: {}
note: null
errors:
    - 'open /r/b.r01: no such file or directory'
    - "yes"
)");
}

TEST(DumpYamlTest, CollectionsInsideListItems) {
  // Inside a list item the next level sits at the next multiple of four, two
  // columns in, as Go's yaml.v3 lays it out.
  Json doc;
  doc["rules"] =
      Json::array({Json{{"pattern", "*.nfo"},
                        {"sub", Json{{"min", 1}, {"tags", Json::array({"a", "b"})}}},
                        {"list", Json::array({"x"})},
                        {"none", Json::array()}},
                   Json::array({"p", Json::array({"q", "r"}), Json{{"k", "v"}, {"k2", "v2"}}}),
                   Json::object(), "-"});
  EXPECT_EQ(DumpYaml(doc), R"(rules:
    - pattern: '*.nfo'
      sub:
        min: 1
        tags:
            - a
            - b
      list:
        - x
      none: []
    - - p
      - - q
        - r
      - k: v
        k2: v2
    - {}
    - '-'
)");
}

TEST(DumpYamlTest, DocumentRoots) {
  struct Case {
    Json Doc;
    const char* Want;
  };
  // 18446744073709551615 is 2^64-1, which a signed conversion would print as -1. The float 2.0
  // keeps its fraction so that it still reads as a float.
  const Case cases[] = {
      {Json::array({"a", 1, true}), "- a\n- 1\n- true\n"},
      {Json::object(), "{}\n"},
      {Json::array(), "[]\n"},
      {Json("0755"), "\"0755\"\n"},
      {Json(nullptr), "null\n"},
      {Json{{"build_time", ""}, {"version", "dev"}}, "build_time: \"\"\nversion: dev\n"},
      {Json{{"f", 2.0}, {"i", -7}, {"u", 18446744073709551615ULL}},
       "f: 2.0\ni: -7\nu: 18446744073709551615\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DumpYaml(c.Doc), c.Want) << c.Doc.dump();
}

TEST(DumpYamlTest, KeysAreQuotedAndCleanedLikeValues) {
  Json doc;
  doc["2019"] = "year";
  doc["a: b"] = "x";
  // The byte FF cannot occur in UTF-8, so it becomes U+FFFD, the bytes EF BF BD. A line break
  // needs double quotes because only they allow escapes.
  doc["bad\xFFkey"] = "line\nbreak";
  EXPECT_EQ(DumpYaml(doc), "\"2019\": year\n'a: b': x\nbad\xEF\xBF\xBDkey: \"line\\nbreak\"\n");
}

}  // namespace
}  // namespace relvet::report
