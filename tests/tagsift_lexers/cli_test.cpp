// The tagsift program shows the tags the library makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lexcase.hpp"

namespace tagsift::testing {
namespace {

// Feeds the same names to the tagsift program and to ParseString and expects identical tags. The
// names from TAGSIFT_NAMES and ten written here go one per line through a temporary file to the
// program's standard input, and its output is read back as one JSON object per line. Each object
// is reduced to the compact "Kind:v0|v1" form, so the two sides compare as plain string lists in
// input order.
TEST(CliTest, TagsAreTheLibrarys) {
  std::vector<std::string> names;
  std::ifstream in(TAGSIFT_NAMES);
  for (std::string line; std::getline(in, line);) names.push_back(line);
  for (const char* n : {" Title.2019-GRP.mkv ", "[REQ] Some.Title.2019.720p-GRP [site]",
                        "Title.2160p.HDR10+.x265-GRP", "Title.DTS-HD.MA.5.1", "Show.S01DVD2",
                        "Artist-Album-2CD2019-x", "Album.2DVD9", "Title.31.12.2019.x",
                        "Title.(XYZ12345).720p", "Show - 05_(x)"}) {
    names.emplace_back(n);
  }
  const std::string input = ::testing::TempDir() + "tagsift_cli_names.txt";
  {
    // The inner block closes the stream, so all names are flushed to disk before the program opens
    // the file.
    std::ofstream out(input);
    for (const std::string& n : names) out << n << '\n';
  }
  FILE* p = ::popen((std::string(TAGSIFT_CLI) + " --tags < " + input).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[4096];
  for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, got);
  ASSERT_EQ(::pclose(p), 0);

  std::size_t k = 0;
  std::size_t start = 0;
  for (std::size_t nl; (nl = output.find('\n', start)) != std::string::npos; start = nl + 1, ++k) {
    ASSERT_LT(k, names.size());
    const nlohmann::json line = nlohmann::json::parse(output.substr(start, nl - start));
    EXPECT_EQ(line.at("name").get<std::string>(), names[k]);
    std::vector<std::string> shown;
    for (const nlohmann::json& t : line.at("tags")) {
      std::string s = t.at(0).get<std::string>() + ":";
      for (std::size_t v = 1; v < t.size(); ++v) {
        // The first element is the kind and the rest are values: "Date", "2019", "", "" becomes
        // "Date:2019||", keeping empty values visible.
        s += (v > 1 ? "|" : "") + t.at(v).get<std::string>();
      }
      shown.push_back(s);
    }
    EXPECT_EQ(shown, CompactTags(ParseString(names[k]).Tags)) << names[k];
  }
  // Catches output that stops early, since the loop only rejects extra lines.
  EXPECT_EQ(k, names.size());
}

}  // namespace
}  // namespace tagsift::testing
