/*
 * Checks the JSON form of a parsed release: ToJSON builds an ordered object whose tags are
 * optional, and JSONLine turns the same data into a single line of text.
 */
#include <gtest/gtest.h>

#include "tagsift/json.hpp"

namespace tagsift {
namespace {

TEST(JSONTest, FieldsInOrderAndTags) {
  Release r;
  r.Type = Type::Movie;
  r.Title = "Some Movie";
  r.Year = 2019;
  r.Codec = {"x264"};
  r.Req = true;
  r.Tags = {NewTag(TagType::Text, nullptr, {"Some", "Some"}),
            NewTag(TagType::Date, nullptr, {"2019", "2019", "", ""})};
  const nlohmann::ordered_json j = ToJSON("Some.2019", r, true);
  // The object keeps insertion order, so this comparison pins the order as well as the names. It
  // also shows that fields left unset in r are still written.
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  const std::vector<std::string> want = {
      "name",    "type",    "artist",  "title",    "subtitle", "alt",      "platform", "arch",
      "source",  "resolution", "collection", "year", "month",  "day",      "series",   "episode",
      "version", "disc",    "codec",   "hdr",      "audio",    "channels", "other",    "cut",
      "edition", "language", "size",   "region",   "container", "genre",   "id",       "group",
      "meta",    "site",    "sum",     "pass",     "req",      "ext",      "tags"};
  EXPECT_EQ(keys, want);
  EXPECT_EQ(j["type"], "movie");
  EXPECT_EQ(j["year"], 2019);
  EXPECT_EQ(j["codec"], nlohmann::json::array({"x264"}));
  EXPECT_EQ(j["req"], true);
  EXPECT_EQ(j["tags"].dump(), R"([["Text","Some","Some"],["Date","2019","2019","",""]])");
  EXPECT_FALSE(ToJSON("x", r, false).contains("tags"));
}

TEST(JSONTest, LineSurvivesInvalidUTF8) {
  Release r;
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // \xff escape. The bad byte comes out as U+FFFD.
  const std::string line = JSONLine("a\xff" "b", r, false);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_NE(line.find("\"name\":\"a\xef\xbf\xbd" "b\""), std::string::npos) << line;
}

}  // namespace
}  // namespace tagsift
