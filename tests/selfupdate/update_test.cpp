// The update flow against a release service on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "archive_builder.hpp"
#include "selfupdate/run.hpp"
#include "fake_service.hpp"
#include "selfupdate/releases.hpp"
#include "temp_dir.hpp"

namespace relvet::selfupdate {
namespace {

namespace fs = std::filesystem;
using testing::ChecksumsFor;
using testing::FakeReleaseService;
using testing::MakeTarGz;
using testing::MakeZip;
using testing::ReadFile;
using testing::TempDir;
using testing::TestAsset;

const std::string kOld = "#!/bin/sh\necho old relvet\n";
constexpr const char* kToken = "ghp_TOKEN_must_not_show_4242";

std::string newBinary(const std::string& version) { return "new relvet " + version + "\n"; }

std::string assetName(const std::string& version, const std::string& ext) {
  return "relvet_" + version + "_linux_amd64" + ext;
}

std::string assetFor(const std::string& version, const std::string& ext) {
  const std::string exe = newBinary(version);
  const std::string dir = "relvet_" + version + "_linux_amd64/";
  if (ext == ".zip") return MakeZip({{dir + "README.md", "docs"}, {dir + "relvet", exe}});
  if (ext == ".tar.gz") return MakeTarGz({{dir + "README.md", "docs"}, {dir + "relvet", exe}});
  return exe;
}

// A release as it should be: the platform asset and a checksums file that lists it.
std::vector<TestAsset> goodRelease(const std::string& version, const std::string& ext = ".tar.gz") {
  const std::string name = assetName(version, ext);
  const std::string content = assetFor(version, ext);
  return {{name, content},
          {assetName(version, "_darwin_arm64.tar.gz"), "other platform"},
          {"checksums.txt", ChecksumsFor({{name, content}, {"other", "x"}})}};
}

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("GITHUB_TOKEN");
    fs::create_directory(dir.path() / "bin");
    exe = dir.Write("bin/relvet", kOld);
  }
  void TearDown() override { ::unsetenv("GITHUB_TOKEN"); }

  struct Outcome {
    Status status;
    std::string out;
    std::string error() const { return status ? "" : status.error().text(); }
  };

  Outcome run(const std::string& current, OutputFormat format = OutputFormat::Text) {
    UpdateRequest request;
    request.currentVersion = current;
    request.format = format;
    request.config.apiBase = service->Base();
    request.config.os = "linux";
    request.config.arch = "amd64";
    request.executablePath = [this] { return Result<std::string>(exe); };
    std::FILE* out = std::tmpfile();
    Outcome o{RunUpdate(request, out), {}};
    std::rewind(out);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) o.out.append(buf, n);
    std::fclose(out);
    return o;
  }

  void expectUntouched(const std::string& context) {
    EXPECT_EQ(ReadFile(exe), kOld) << context;
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0755)) << context;
    EXPECT_EQ(dir.Names(), std::set<std::string>{"bin"}) << context;
    EXPECT_EQ(TempDir::NamesIn(dir.path() / "bin"), std::set<std::string>{"relvet"}) << context;
  }

  // Starts over with a service that has seen nothing.
  void freshService() { service = std::make_unique<FakeReleaseService>(); }

  std::unique_ptr<FakeReleaseService> service = std::make_unique<FakeReleaseService>();
  TempDir dir;
  std::string exe;
};

TEST_F(UpdateTest, PicksNewestInstallableReleaseBySemanticVersion) {
  service->AddRelease("v1.2.10", goodRelease("1.2.10"));
  service->AddRelease("v1.2.9", goodRelease("1.2.9"));  // listed later, so newer by date
  service->AddRelease("v1.3.0", goodRelease("1.3.0"), /*draft=*/true);
  service->AddRelease("v2.0.0", goodRelease("2.0.0"), false, /*prerelease=*/true);
  service->AddRelease("v1.4.0", {{assetName("1.4.0", "_darwin_amd64.tar.gz"), "x"},
                                {assetName("1.4.0", "_linux_arm64.tar.gz"), "x"}});
  service->AddRelease("nightly", goodRelease("99.0.0"));

  selfupdate::Config config;
  config.apiBase = service->Base() + "/";
  config.os = "linux";
  config.arch = "x86_64";
  auto found = selfupdate::DetectLatest(config, {"tarnwick", "relvet"});
  ASSERT_TRUE(found.has_value()) << found.error().text();
  ASSERT_TRUE(found->has_value());
  const selfupdate::Release& r = **found;
  EXPECT_EQ(r.versionText, "1.2.10");
  EXPECT_EQ(r.assetName, "relvet_1.2.10_linux_amd64.tar.gz");
  EXPECT_EQ(r.assetURL, service->AssetURL("v1.2.10", "relvet_1.2.10_linux_amd64.tar.gz"));
  EXPECT_EQ(r.checksumsURL, service->AssetURL("v1.2.10", "checksums.txt"));

  const auto seen = service->Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/repos/tarnwick/relvet/releases");
}

TEST_F(UpdateTest, NoSuitableReleaseIsNotFound) {
  const std::function<void(FakeReleaseService&)> setups[] = {
      [](FakeReleaseService&) {},
      [](FakeReleaseService& s) {
        s.AddRelease("v2.0.0", goodRelease("2.0.0"), true);
        s.AddRelease("v2.1.0", goodRelease("2.1.0"), false, true);
        s.AddRelease("v2.2.0", {{assetName("2.2.0", "_windows_amd64.zip"), "x"}});
      },
  };
  for (const auto& setup : setups) {
    FakeReleaseService local;
    setup(local);
    UpdateRequest request{"v1.0", OutputFormat::Json, {}, [this] { return Result<std::string>(exe); }};
    request.config.apiBase = local.Base();
    request.config.os = "linux";
    request.config.arch = "amd64";
    std::FILE* out = std::tmpfile();
    const Status status = RunUpdate(request, out);
    EXPECT_EQ(std::ftell(out), 0);
    std::fclose(out);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().text(),
              "latest version for tarnwick/relvet/v1.0 could not be found from github "
              "repository");
  }
  expectUntouched("not found");
}

TEST_F(UpdateTest, ServiceFailureIsADetectionError) {
  const std::string listURL = service->Base() + "/repos/tarnwick/relvet/releases?per_page=100";
  struct Case {
    int status;
    std::string body;
    std::string want;
  };
  const Case cases[] = {
      {403, R"({"message":"API rate limit exceeded for 127.0.0.1."})",
       "error occurred while detecting version: GET " + listURL +
           ": HTTP status 403: API rate limit exceeded for 127.0.0.1."},
      {500, "oops", "error occurred while detecting version: GET " + listURL +
                        ": HTTP status 500"},
      {200, "{not json", "error occurred while detecting version: release list is not valid JSON"},
      {200, R"({"tag_name":"v9"})",
       "error occurred while detecting version: release list is not a JSON array"},
  };
  for (const Case& c : cases) {
    service->FailReleaseList(c.status, c.body);
    EXPECT_EQ(run("1.0.0").error(), c.want);
  }
  expectUntouched("detection error");
}

TEST_F(UpdateTest, EqualOrOlderReleaseChangesNothing) {
  service->AddRelease("v1.2.10", goodRelease("1.2.10"));
  struct Case {
    const char* current;
    OutputFormat format;
    std::string want;
  };
  const Case cases[] = {
      {"v1.2.10", OutputFormat::Text, "Current binary is the latest version: v1.2.10\n"},
      {"1.2.10+local", OutputFormat::Text, "Current binary is the latest version: 1.2.10+local\n"},
      {"1.2.10", OutputFormat::Json,
       "{\n"
       "  \"current_version\": \"1.2.10\",\n"
       "  \"latest_version\": \"1.2.10\",\n"
       "  \"message\": \"Current binary is the latest version: 1.2.10\",\n"
       "  \"updated\": false\n"
       "}\n"},
      {"v3", OutputFormat::Yaml,
       "---\n"
       "current_version: v3\n"
       "latest_version: 1.2.10\n"
       "message: 'Current binary is the latest version: v3'\n"
       "updated: false\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.current, c.format);
    ASSERT_TRUE(o.status.has_value()) << c.current << ": " << o.error();
    EXPECT_EQ(o.out, c.want) << c.current;
  }
  for (const auto& r : service->Requests()) {
    EXPECT_EQ(r.path, "/repos/tarnwick/relvet/releases") << "nothing is downloaded";
  }
  expectUntouched("up to date");
}

TEST_F(UpdateTest, NewerReleaseReplacesTheExecutable) {
  struct Case {
    const char* ext;
    OutputFormat format;
    std::string want;
  };
  const Case cases[] = {
      {".tar.gz", OutputFormat::Text, "Successfully updated to version: 1.2.10\n"},
      {".zip", OutputFormat::Json,
       "{\n"
       "  \"current_version\": \"v1.2\",\n"
       "  \"latest_version\": \"1.2.10\",\n"
       "  \"message\": \"Successfully updated to version: 1.2.10\",\n"
       "  \"updated\": true\n"
       "}\n"},
      {"", OutputFormat::Yaml,
       "---\n"
       "current_version: v1.2\n"
       "latest_version: 1.2.10\n"
       "message: 'Successfully updated to version: 1.2.10'\n"
       "updated: true\n"},
  };
  for (const Case& c : cases) {
    FakeReleaseService local;
    local.AddRelease("v1.2.10", goodRelease("1.2.10", c.ext));
    local.AddRelease("v1.1.0", goodRelease("1.1.0", c.ext));
    TempDir target;
    const std::string path = target.Write("relvet", kOld, fs::perms(0750));
    UpdateRequest request{"v1.2", c.format, {}, [&] { return Result<std::string>(path); }};
    request.config.apiBase = local.Base();
    request.config.os = "linux";
    request.config.arch = "amd64";
    std::FILE* out = std::tmpfile();
    const Status status = RunUpdate(request, out);
    std::rewind(out);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    ASSERT_TRUE(status.has_value()) << c.ext << ": " << status.error().text();
    EXPECT_EQ(text, c.want) << c.ext;
    EXPECT_EQ(ReadFile(path), newBinary("1.2.10")) << c.ext;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0750)) << c.ext;
    EXPECT_EQ(target.Names(), std::set<std::string>{"relvet"}) << c.ext;
  }
}

TEST_F(UpdateTest, AssetThatCannotBeVerifiedIsNeverInstalled) {
  const std::string name = assetName("1.2.10", ".tar.gz");
  const std::string good = assetFor("1.2.10", ".tar.gz");
  const std::string path = "/download/v1.2.10/" + name;
  FakeReleaseService elsewhere;  // must never be asked
  const std::string traversal = MakeTarGz({{"../relvet", newBinary("evil")},
                                           {"relvet", newBinary("1.2.10")}});
  struct Case {
    const char* what;
    std::function<void(FakeReleaseService&)> publish;
    std::function<std::string(const std::string& base)> want;  // a piece of the error text
  };
  const Case cases[] = {
      {"checksum mismatch",
       [&](FakeReleaseService& s) {
         s.AddRelease("v1.2.10", {{name, good},
                                  {"checksums.txt", ChecksumsFor({{name, good + "x"}})}});
       },
       [&](const std::string&) { return "checksum mismatch for " + name + ": expected "; }},
      {"no checksums asset",
       [&](FakeReleaseService& s) { s.AddRelease("v1.2.10", {{name, good}}); },
       [&](const std::string&) { return std::string("release 1.2.10 publishes no checksums"); }},
      {"no line for the asset",
       [&](FakeReleaseService& s) {
         s.AddRelease("v1.2.10", {{name, good}, {"checksums.txt", ChecksumsFor({{"x", good}})}});
       },
       [&](const std::string&) { return "checksums.txt: no SHA-256 digest listed for " + name; }},
      {"truncated download",
       [&](FakeReleaseService& s) {
         s.AddRelease("v1.2.10", goodRelease("1.2.10"));
         s.ServeTruncated(path, good.substr(0, good.size() / 2), good.size());
       },
       [&](const std::string& base) { return "failed to download asset: GET " + base + path; }},
      {"path traversal member",
       [&](FakeReleaseService& s) {
         s.AddRelease("v1.2.10", {{name, traversal},
                                  {"checksums.txt", ChecksumsFor({{name, traversal}})}});
       },
       [&](const std::string&) {
         return "failed to unpack " + name + ": archive member \"../relvet\" has an unsafe path";
       }},
      {"asset on another host",
       [&](FakeReleaseService& s) {
         s.AddReleaseJson(
             {{"tag_name", "v1.2.10"},
              {"assets",
               {{{"name", name}, {"browser_download_url", elsewhere.Base() + path}},
                {{"name", "checksums.txt"},
                 {"browser_download_url", elsewhere.Base() + "/checksums.txt"}}}}});
       },
       [&](const std::string&) {
         return "refusing request to \"" + elsewhere.Base() +
                "/checksums.txt\": not on the release service";
       }},
      {"redirect to another host",
       [&](FakeReleaseService& s) {
         s.AddRelease("v1.2.10", goodRelease("1.2.10"));
         s.ServeRedirect(path, elsewhere.Base() + path);
       },
       [&](const std::string& base) {
         return "failed to download asset: GET " + base + path + ": HTTP status 302";
       }},
  };
  for (const Case& c : cases) {
    freshService();
    c.publish(*service);
    const Outcome o = run("1.0.0");
    EXPECT_TRUE(o.error().starts_with("error occurred while updating binary: ")) << o.error();
    EXPECT_NE(o.error().find(c.want(service->Base())), std::string::npos)
        << c.what << ": " << o.error();
    EXPECT_EQ(o.out, "") << c.what;
    expectUntouched(c.what);
  }
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(UpdateTest, UnusableCurrentVersionFailsBeforeAnyRequest) {
  service->AddRelease("v1.2.10", goodRelease("1.2.10"));
  EXPECT_EQ(run("").error(), "could not parse version: empty version string");
  EXPECT_EQ(run("  ").error(), "could not parse version: empty version string");
  EXPECT_TRUE(run("1.x").error().starts_with("could not parse version: "));
  EXPECT_TRUE(service->Requests().empty());
  expectUntouched("bad version");
}

TEST_F(UpdateTest, TokenGoesToTheAPIOnlyAndIsNeverShown) {
  ::setenv("GITHUB_TOKEN", kToken, 1);
  std::vector<std::string> shown;
  auto record = [&](const Outcome& o) {
    shown.push_back(o.out);
    shown.push_back(o.error());
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();

  record(run("1.0.0"));  // not found
  service->AddRelease("v1.2.10", {{assetName("1.2.10", ".tar.gz"), "bad"},
                                 {"checksums.txt", "bad"}});
  record(run("1.0.0", OutputFormat::Json));  // verification fails
  freshService();
  service->AddRelease("v1.2.10", goodRelease("1.2.10"));
  record(run("1.0.0", OutputFormat::Yaml));  // success
  const auto seen = service->Requests();
  service->FailReleaseList(401, R"({"message":"Bad credentials"})");
  record(run("1.0.0"));

  shown.push_back(::testing::internal::GetCapturedStdout());
  shown.push_back(::testing::internal::GetCapturedStderr());
  for (const std::string& text : shown) {
    EXPECT_EQ(text.find(kToken), std::string::npos) << text;
    EXPECT_EQ(text.find("TOKEN"), std::string::npos) << text;
  }
  EXPECT_EQ(ReadFile(exe), newBinary("1.2.10"));
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& r : seen) {
    const bool api = r.path == "/repos/tarnwick/relvet/releases";
    EXPECT_EQ(r.authorization, api ? std::string("Bearer ") + kToken : "") << r.path;
  }
}

TEST_F(UpdateTest, AddressFromTheEnvironmentNeverGetsTheToken) {
  ::setenv("GITHUB_TOKEN", kToken, 1);
  ::unsetenv(kUpdateAPIEnv);
  const selfupdate::Config standard = ServiceConfig();
  EXPECT_EQ(standard.apiBase, selfupdate::kDefaultAPIBase);
  EXPECT_EQ(standard.tokenEnv, "GITHUB_TOKEN");

  ::setenv(kUpdateAPIEnv, service->Base().c_str(), 1);
  service->AddRelease("v1.2.10", goodRelease("1.2.10"));
  UpdateRequest request{"1.0.0", OutputFormat::Text, ServiceConfig(),
                        [this] { return Result<std::string>(exe); }};
  ::unsetenv(kUpdateAPIEnv);
  EXPECT_EQ(request.config.apiBase, service->Base());
  request.config.os = "linux";
  request.config.arch = "amd64";
  std::FILE* out = std::tmpfile();
  const Status status = RunUpdate(request, out);
  std::fclose(out);
  ASSERT_TRUE(status.has_value()) << status.error().text();
  EXPECT_EQ(ReadFile(exe), newBinary("1.2.10"));
  const auto seen = service->Requests();
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& r : seen) EXPECT_EQ(r.authorization, "") << r.path;
}

TEST_F(UpdateTest, AnonymousWithoutToken) {
  service->AddRelease("v1.0.0", goodRelease("1.0.0"));
  ASSERT_TRUE(run("1.0.0").status.has_value());
  for (const auto& r : service->Requests()) EXPECT_EQ(r.authorization, "") << r.path;
}

TEST_F(UpdateTest, FailedReportWriteIsReturned) {
  service->AddRelease("v1.0.0", goodRelease("1.0.0"));
  UpdateRequest request{"1.0.0", OutputFormat::Json, {}, [this] { return Result<std::string>(exe); }};
  request.config.apiBase = service->Base();
  request.config.os = "linux";
  request.config.arch = "amd64";
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const Status status = RunUpdate(request, full);
  std::fclose(full);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().text(), "write /dev/stdout: no space left on device");
}

}  // namespace
}  // namespace relvet::selfupdate
