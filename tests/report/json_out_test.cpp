/*
 * Checks the exact text DumpJson writes, from single string literals to a nested report. Each
 * EscapeCase goes through one parameterised test that wraps the input in a JSON value and compares
 * the whole output, closing line break included. The later tests cover layout, invalid UTF-8 in
 * keys and nested values, and numbers that WithValidUTF8 must pass on unchanged.
 */
#include "report/json_out.hpp"

#include <gtest/gtest.h>

namespace relvet::report {
namespace {

using Json = nlohmann::ordered_json;

struct EscapeCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* Name;
  std::string Input;
  std::string Want;  // the dumped string literal, quotes included
};

class JsonEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTest, WritesStringLiteral) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(DumpJson(Json(c.Input)), c.Want + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEscapeTest,
    ::testing::Values(
        EscapeCase{"Plain", "Some.Movie.2019-GRP", R"("Some.Movie.2019-GRP")"},
        EscapeCase{"HtmlCharacters", "<b>Tom & Jerry</b>",
                   R"("\u003cb\u003eTom \u0026 Jerry\u003c/b\u003e")"},
        EscapeCase{"LineAndParagraphSeparators", "a\u2028b\u2029", R"("a\u2028b\u2029")"},
        EscapeCase{"NearSeparatorKept", "\xE2\x80\xA7\xE2\x80\xAA", "\"\xE2\x80\xA7\xE2\x80\xAA\""},
        EscapeCase{"NonAsciiKeptAsUtf8", "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xAC",
                   "\"Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\xAC\""},
        EscapeCase{"QuoteAndBackslash", R"(C:\dir\"x")", R"("C:\\dir\\\"x\"")"},
        EscapeCase{"ControlCharacters", std::string("\n\t\r\x01\x1f\0", 6),
                   R"("\n\t\r\u0001\u001f\u0000")"},
        EscapeCase{"InvalidBytesReplaced",
                   "ok\xFF"
                   "end\xE2\x82",
                   "\"ok\xEF\xBF\xBD"
                   "end\xEF\xBF\xBD\xEF\xBF\xBD\""},
        EscapeCase{"InvalidByteBeforeAmpersand", "\xC0&", "\"\xEF\xBF\xBD\\u0026\""}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

TEST(DumpJsonTest, NestedReportLayout) {
  Json doc;
  doc["sfv_file"] = {
      {"path", "/r/a.sfv"},
      {"dir", "/r"},
      {"entries", Json::array({{{"Filename", "a&b.r00"}, {"Checksum", "01234567"}}})}};
  doc["total_files"] = 2;
  doc["valid"] = false;
  doc["results"] = Json::array();
  doc["extra"] = Json::object();
  doc["note"] = nullptr;
  doc["errors"] = Json::array({"x", "y"});
  // Keys keep the order in which they were added, and empty arrays and objects stay on one line.
  const std::string want = R"({
  "sfv_file": {
    "path": "/r/a.sfv",
    "dir": "/r",
    "entries": [
      {
        "Filename": "a\u0026b.r00",
        "Checksum": "01234567"
      }
    ]
  },
  "total_files": 2,
  "valid": false,
  "results": [],
  "extra": {},
  "note": null,
  "errors": [
    "x",
    "y"
  ]
}
)";
  EXPECT_EQ(DumpJson(doc), want);
}

TEST(DumpJsonTest, InvalidUtf8InKeysAndNestedValuesDoesNotThrow) {
  Json doc;
  // The JSON library's own dump throws on invalid UTF-8 by default. Here each bad byte becomes one
  // U+FFFD, so the three bytes of an encoded surrogate become three.
  doc["bad\xFFkey"] = Json::array({"v\xC3", Json{{"k", "\xED\xA0\x80"}}});
  std::string out;
  ASSERT_NO_THROW(out = DumpJson(doc));
  EXPECT_EQ(out,
            "{\n  \"bad\xEF\xBF\xBDkey\": [\n    \"v\xEF\xBF\xBD\",\n    {\n"
            "      \"k\": \"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"\n    }\n  ]\n}\n");
}

TEST(WithValidUTF8Test, LeavesNonStringsAlone) {
  // The value of u is above the int64_t range, so it has to stay unsigned all the way to the
  // output.
  const Json doc = {{"n", -3}, {"u", 18446744073709551615ULL}, {"f", 1.5}, {"b", true}};
  EXPECT_EQ(WithValidUTF8(doc), doc);
  EXPECT_EQ(DumpJson(doc),
            "{\n  \"n\": -3,\n  \"u\": 18446744073709551615,\n  \"f\": 1.5,\n  \"b\": true\n}\n");
}

}  // namespace
}  // namespace relvet::report
