/*
 * Checks how the version and build time are chosen and how they are printed. ResolveVersion and
 * ResolveBuildTime take a setting and optional build info, and ShowVersion writes its report to
 * one stream and errors to another. Show wraps it, capturing the streams and the returned status
 * so the tests can compare exact text.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "selfupdate/build_identity.hpp"
#include "selfupdate/version_report.hpp"

namespace relvet::selfupdate {
namespace {

TEST(BuildIdentityTest, FallbackOrder) {
  const std::string rev40 = "0123456789abcdef0123456789abcdef01234567";
  // Two vcs.revision entries: the first must win, shortened to seven characters, giving 0123456.
  const BuildInfo devel{"(devel)", {{"vcs", "git"}, {"vcs.revision", rev40},
                                    {"vcs.time", "2024-05-01T10:00:00Z"},
                                    {"vcs.revision", "second"}}};
  const BuildInfo tagged{"v1.4.0", {{"vcs.revision", rev40}}};
  const BuildInfo shortRev{"", {{"vcs.revision", "abcde"}}};
  // Present but empty values count as absent, so the version falls through to dev and the build
  // time stays empty.
  const BuildInfo emptyRev{"(devel)", {{"vcs.revision", ""}, {"vcs.time", ""}}};
  const BuildInfo bare{"(devel)", {}};
  struct Case {
    const char* Setting;
    std::optional<BuildInfo> Info;
    const char* Want;
  };
  // A setting wins over build info. Next comes a module version other than (devel), then the
  // revision, kept whole when shorter than seven characters, then dev. No build info at all gives
  // unknown.
  const Case cases[] = {
      {"1.2.3", devel, "1.2.3"},
      {"", devel, "0123456"},
      {"", tagged, "v1.4.0"},
      {"", shortRev, "abcde"},
      {"", emptyRev, "dev"},
      {"", bare, "dev"},
      {"", std::nullopt, "unknown"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveVersion(c.Setting, c.Info), c.Want) << c.Want;
  }
  EXPECT_EQ(ResolveBuildTime("2024-06-01", devel), "2024-06-01");
  EXPECT_EQ(ResolveBuildTime("", devel), "2024-05-01T10:00:00Z");
  EXPECT_EQ(ResolveBuildTime("", emptyRev), "");
  EXPECT_EQ(ResolveBuildTime("", bare), "");
  EXPECT_EQ(ResolveBuildTime("", std::nullopt), "");
}

struct Shown {
  int Status;
  std::string Out;
  std::string Err;
};

Shown Show(std::string_view version, std::string_view buildTime, OutputFormat format,
           const char* outPath = nullptr) {
  std::FILE* out = outPath ? std::fopen(outPath, "w") : std::tmpfile();
  std::FILE* err = std::tmpfile();
  Shown s{ShowVersion(version, buildTime, format, out, err), "", ""};
  auto slurp = [](std::FILE* f) {
    std::string text(4096, '\0');
    std::rewind(f);
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    return text;
  };
  // A stream opened with "w" cannot be read back, so it is just closed; the comma yields the empty
  // string.
  s.Out = outPath ? (std::fclose(out), "") : slurp(out);
  s.Err = slurp(err);
  return s;
}

TEST(VersionReportTest, Outputs) {
  struct Case {
    const char* Version;
    const char* BuildTime;
    OutputFormat Format;
    const char* Want;
  };
  const Case cases[] = {
      {"1.2.3", "2024-05-01T10:00:00Z", OutputFormat::Text,
       "relvet version: 1.2.3\nBuild Time:    2024-05-01T10:00:00Z\n"},
      {"dev", "", OutputFormat::Text, "relvet version: dev\n"},
      {"1.2.3", "unknown", OutputFormat::Text, "relvet version: 1.2.3\n"},
      {"dev", "", OutputFormat::Json, "{\n  \"build_time\": \"\",\n  \"version\": \"dev\"\n}\n"},
      {"1.0 <b>&", "unknown", OutputFormat::Json,
       "{\n  \"build_time\": \"unknown\",\n  \"version\": \"1.0 \\u003cb\\u003e\\u0026\"\n}\n"},
      {"dev", "", OutputFormat::Yaml, "---\nbuild_time: \"\"\nversion: dev\n"},
      {"1.2", "2024-05-01", OutputFormat::Yaml, "---\nbuild_time: \"2024-05-01\"\nversion: \"1.2\"\n"},
  };
  for (const Case& c : cases) {
    const Shown s = Show(c.Version, c.BuildTime, c.Format);
    EXPECT_EQ(s.Status, 0);
    EXPECT_EQ(s.Out, c.Want) << static_cast<int>(c.Format) << " " << c.Version;
    EXPECT_EQ(s.Err, "");
  }
}

// The output is short enough to stay in the stdio buffer, so the failure on /dev/full appears at
// the flush, which ShowVersion must do before it returns its status.
TEST(VersionReportTest, FailedWriteIsAnError) {
  const Shown json = Show("dev", "", OutputFormat::Json, "/dev/full");
  EXPECT_EQ(json.Status, 1);
  EXPECT_EQ(json.Err, "Error: failed to output JSON: write /dev/stdout: no space left on device\n");
  const Shown yaml = Show("dev", "", OutputFormat::Yaml, "/dev/full");
  EXPECT_EQ(yaml.Status, 1);
  EXPECT_EQ(yaml.Err, "Error: failed to output YAML: write /dev/stdout: no space left on device\n");
  const Shown text = Show("dev", "", OutputFormat::Text, "/dev/full");
  EXPECT_EQ(text.Status, 1);
  EXPECT_EQ(text.Err, "Error: failed to output result: write /dev/stdout: no space left on device\n");
}

}  // namespace
}  // namespace relvet::selfupdate
