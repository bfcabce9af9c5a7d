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
// Holds the word TOKEN, which the leak test also searches for alone, so a partly masked value that
// keeps that word is caught too.
constexpr const char* kToken = "ghp_TOKEN_must_not_show_4242";

// The version is part of the contents, so reading the file back shows which release was installed.
std::string NewBinary(const std::string& version) { return "new relvet " + version + "\n"; }

// The extension is appended as given: "1.2.10" with ".zip" makes relvet_1.2.10_linux_amd64.zip,
// and an empty one leaves the bare name.
std::string AssetName(const std::string& version, const std::string& ext) {
  return "relvet_" + version + "_linux_amd64" + ext;
}

// Archives hold a README and the executable inside a versioned folder, so installing from them
// needs a search by file name. An extension other than .zip and .tar.gz gives the executable
// itself, with no container.
std::string AssetFor(const std::string& version, const std::string& ext) {
  const std::string exe = NewBinary(version);
  const std::string dir = "relvet_" + version + "_linux_amd64/";
  if (ext == ".zip") return MakeZip({{dir + "README.md", "docs"}, {dir + "relvet", exe}});
  if (ext == ".tar.gz") return MakeTarGz({{dir + "README.md", "docs"}, {dir + "relvet", exe}});
  return exe;
}

// A release as it should be: the platform asset and a checksums file that lists it.
std::vector<TestAsset> GoodRelease(const std::string& version, const std::string& ext = ".tar.gz") {
  const std::string name = AssetName(version, ext);
  // Built once and used both as the asset and as checksum input, so the digest fits the very bytes
  // served.
  const std::string content = AssetFor(version, ext);
  return {{name, content},
          {AssetName(version, "_darwin_arm64.tar.gz"), "other platform"},
          {"checksums.txt", ChecksumsFor({{name, content}, {"other", "x"}})}};
}

// Gives a test its own release service, a temp folder and an executable at bin/relvet holding
// kOld. Run drives RunUpdate against them, and ExpectUntouched checks afterwards that a refused or
// needless update left no trace.
class UpdateTest : public ::testing::Test {
 protected:
  // A token set in the developer's shell would add an Authorization header, so it is removed
  // before the test starts.
  void SetUp() override {
    ::unsetenv("GITHUB_TOKEN");
    fs::create_directory(dir_.Path() / "bin");
    exe_ = dir_.Write("bin/relvet", kOld);
  }
  void TearDown() override { ::unsetenv("GITHUB_TOKEN"); }

  struct Outcome {
    relvet::Status Status;
    std::string Out;
    // Empty on success, so callers can compare it without first checking Status.
    std::string Error() const { return Status ? "" : Status.error().Text(); }
  };

  // Os and Arch are fixed to linux and amd64, so the asset chosen does not depend on the machine
  // running the tests. Base() is read on each call, which lets Run follow a service swapped in by
  // FreshService.
  Outcome Run(const std::string& current, OutputFormat format = OutputFormat::Text) {
    UpdateRequest request;
    request.CurrentVersion = current;
    request.Format = format;
    request.Config.ApiBase = service_->Base();
    request.Config.Os = "linux";
    request.Config.Arch = "amd64";
    request.ExecutablePath = [this] { return Result<std::string>(exe_); };
    std::FILE* out = std::tmpfile();
    Outcome o{RunUpdate(request, out), {}};
    std::rewind(out);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) o.Out.append(buf, n);
    std::fclose(out);
    return o;
  }

  // Compares contents, mode and directory listings, so a leftover temporary or backup file beside
  // the executable fails too. The mode 0755 is the one Write gives when SetUp passes none.
  void ExpectUntouched(const std::string& context) {
    EXPECT_EQ(ReadFile(exe_), kOld) << context;
    EXPECT_EQ(fs::status(exe_).permissions(), fs::perms(0755)) << context;
    EXPECT_EQ(dir_.Names(), std::set<std::string>{"bin"}) << context;
    EXPECT_EQ(TempDir::NamesIn(dir_.Path() / "bin"), std::set<std::string>{"relvet"}) << context;
  }

  // Starts over with a service that has seen nothing.
  void FreshService() { service_ = std::make_unique<FakeReleaseService>(); }

  std::unique_ptr<FakeReleaseService> service_ = std::make_unique<FakeReleaseService>();
  TempDir dir_;
  std::string exe_;
};

TEST_F(UpdateTest, PicksNewestInstallableReleaseBySemanticVersion) {
  // 1.2.10 must beat 1.2.9: compared as text, 1.2.9 would come out higher, since 9 sorts after 1.
  service_->AddRelease("v1.2.10", GoodRelease("1.2.10"));
  service_->AddRelease("v1.2.9", GoodRelease("1.2.9"));  // listed later, so newer by date
  service_->AddRelease("v1.3.0", GoodRelease("1.3.0"), /*draft=*/true);
  service_->AddRelease("v2.0.0", GoodRelease("2.0.0"), false, /*prerelease=*/true);
  // Higher than 1.2.10, but neither asset name ends in linux_amd64 plus an extension, so the
  // release must be passed over.
  service_->AddRelease("v1.4.0", {{AssetName("1.4.0", "_darwin_amd64.tar.gz"), "x"},
                                {AssetName("1.4.0", "_linux_arm64.tar.gz"), "x"}});
  // The tag is no version, and the 99.0.0 in its asset names must not be taken for one.
  service_->AddRelease("nightly", GoodRelease("99.0.0"));

  selfupdate::Config config;
  // The trailing slash must not double the one in the request path, which is compared below.
  config.ApiBase = service_->Base() + "/";
  config.Os = "linux";
  config.Arch = "x86_64";
  auto found = selfupdate::DetectLatest(config, {"tarnwick", "relvet"});
  ASSERT_TRUE(found.has_value()) << found.error().Text();
  ASSERT_TRUE(found->has_value());
  const selfupdate::Release& r = **found;
  EXPECT_EQ(r.VersionText, "1.2.10");
  EXPECT_EQ(r.AssetName, "relvet_1.2.10_linux_amd64.tar.gz");
  EXPECT_EQ(r.AssetURL, service_->AssetURL("v1.2.10", "relvet_1.2.10_linux_amd64.tar.gz"));
  EXPECT_EQ(r.ChecksumsURL, service_->AssetURL("v1.2.10", "checksums.txt"));

  const auto seen = service_->Requests();
  // Finding a release costs one list request; the asset and checksums URLs are reported without
  // being fetched.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Path, "/repos/tarnwick/relvet/releases");
}

TEST_F(UpdateTest, NoSuitableReleaseIsNotFound) {
  // An empty list and a list with nothing installable must give the same error. The second holds a
  // draft, a prerelease and a release whose asset name ends in windows_amd64.
  const std::function<void(FakeReleaseService&)> setups[] = {
      [](FakeReleaseService&) {},
      [](FakeReleaseService& s) {
        s.AddRelease("v2.0.0", GoodRelease("2.0.0"), true);
        s.AddRelease("v2.1.0", GoodRelease("2.1.0"), false, true);
        s.AddRelease("v2.2.0", {{AssetName("2.2.0", "_windows_amd64.zip"), "x"}});
      },
  };
  for (const auto& setup : setups) {
    FakeReleaseService local;
    setup(local);
    UpdateRequest request{"v1.0", OutputFormat::Json, {}, [this] { return Result<std::string>(exe_); }};
    request.Config.ApiBase = local.Base();
    request.Config.Os = "linux";
    request.Config.Arch = "amd64";
    std::FILE* out = std::tmpfile();
    const Status status = RunUpdate(request, out);
    EXPECT_EQ(std::ftell(out), 0);
    std::fclose(out);
    ASSERT_FALSE(status.has_value());
    // The last part of the name is the current version as the request gave it, here v1.0.
    EXPECT_EQ(status.error().Text(),
              "latest version for tarnwick/relvet/v1.0 could not be found from github "
              "repository");
  }
  ExpectUntouched("not found");
}

TEST_F(UpdateTest, ServiceFailureIsADetectionError) {
  const std::string listURL = service_->Base() + "/repos/tarnwick/relvet/releases?per_page=100";
  struct Case {
    int Status;
    std::string Body;
    std::string Want;
  };
  // A JSON body with a message field adds that text after the status; the plain body oops adds
  // nothing. With status 200 the body itself is at fault, first for its syntax and then for being
  // an object instead of an array.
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
    service_->FailReleaseList(c.Status, c.Body);
    EXPECT_EQ(Run("1.0.0").Error(), c.Want);
  }
  ExpectUntouched("detection error");
}

TEST_F(UpdateTest, EqualOrOlderReleaseChangesNothing) {
  service_->AddRelease("v1.2.10", GoodRelease("1.2.10"));
  struct Case {
    const char* Current;
    OutputFormat Format;
    std::string Want;
  };
  // A leading v does not count in the comparison, and neither does build metadata such as +local.
  // v3 stands above 1.2.10, and the message still calls it the latest version, while
  // latest_version names the published release.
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
    const Outcome o = Run(c.Current, c.Format);
    ASSERT_TRUE(o.Status.has_value()) << c.Current << ": " << o.Error();
    EXPECT_EQ(o.Out, c.Want) << c.Current;
  }
  for (const auto& r : service_->Requests()) {
    EXPECT_EQ(r.Path, "/repos/tarnwick/relvet/releases") << "nothing is downloaded";
  }
  ExpectUntouched("up to date");
}

TEST_F(UpdateTest, NewerReleaseReplacesTheExecutable) {
  struct Case {
    const char* Ext;
    OutputFormat Format;
    std::string Want;
  };
  // The current version v1.2 has no patch number and ranks below 1.2.10. The three extensions
  // cover both archive kinds and a bare executable, paired with the three output formats.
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
    local.AddRelease("v1.2.10", GoodRelease("1.2.10", c.Ext));
    local.AddRelease("v1.1.0", GoodRelease("1.1.0", c.Ext));
    TempDir target;
    // 0750 differs from the fixture's 0755, so the check below shows that the new file takes over
    // the old mode instead of a fixed one.
    const std::string path = target.Write("relvet", kOld, fs::perms(0750));
    UpdateRequest request{"v1.2", c.Format, {}, [&] { return Result<std::string>(path); }};
    request.Config.ApiBase = local.Base();
    request.Config.Os = "linux";
    request.Config.Arch = "amd64";
    std::FILE* out = std::tmpfile();
    const Status status = RunUpdate(request, out);
    std::rewind(out);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    ASSERT_TRUE(status.has_value()) << c.Ext << ": " << status.error().Text();
    EXPECT_EQ(text, c.Want) << c.Ext;
    EXPECT_EQ(ReadFile(path), NewBinary("1.2.10")) << c.Ext;
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0750)) << c.Ext;
    EXPECT_EQ(target.Names(), std::set<std::string>{"relvet"}) << c.Ext;
  }
}

TEST_F(UpdateTest, AssetThatCannotBeVerifiedIsNeverInstalled) {
  const std::string name = AssetName("1.2.10", ".tar.gz");
  const std::string good = AssetFor("1.2.10", ".tar.gz");
  const std::string path = "/download/v1.2.10/" + name;
  FakeReleaseService elsewhere;  // must never be asked
  // The second member is the right executable, so unpacking must refuse the archive as a whole and
  // not just skip the first member.
  const std::string traversal = MakeTarGz({{"../relvet", NewBinary("evil")},
                                           {"relvet", NewBinary("1.2.10")}});
  struct Case {
    const char* What;
    std::function<void(FakeReleaseService&)> Publish;
    // Takes the service address as an argument because FreshService starts a new service for the
    // case, after this table is built.
    std::function<std::string(const std::string& base)> Want;  // a piece of the error text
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
         // The digest is right but stands under the name x, so matching has to go by file name.
         s.AddRelease("v1.2.10", {{name, good}, {"checksums.txt", ChecksumsFor({{"x", good}})}});
       },
       [&](const std::string&) { return "checksums.txt: no SHA-256 digest listed for " + name; }},
      {"truncated download",
       [&](FakeReleaseService& s) {
         s.AddRelease("v1.2.10", GoodRelease("1.2.10"));
         // Passes half of the asset along with its full size. This must be reported as a failed
         // download, not as a checksum mismatch.
         s.ServeTruncated(path, good.substr(0, good.size() / 2), good.size());
       },
       [&](const std::string& base) { return "failed to download asset: GET " + base + path; }},
      {"path traversal member",
       [&](FakeReleaseService& s) {
         // The checksum matches here, so verification lets the archive through and unpacking is
         // what must refuse it.
         s.AddRelease("v1.2.10", {{name, traversal},
                                  {"checksums.txt", ChecksumsFor({{name, traversal}})}});
       },
       [&](const std::string&) {
         return "failed to unpack " + name + ": archive member \"../relvet\" has an unsafe path";
       }},
      {"asset on another host",
       [&](FakeReleaseService& s) {
         // Raw JSON lets both URLs point at another host. The error names the checksums URL, which
         // shows that it is dealt with before the asset.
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
         s.AddRelease("v1.2.10", GoodRelease("1.2.10"));
         // The redirect is not followed: it ends as HTTP status 302, and elsewhere sees no
         // request.
         s.ServeRedirect(path, elsewhere.Base() + path);
       },
       [&](const std::string& base) {
         return "failed to download asset: GET " + base + path + ": HTTP status 302";
       }},
  };
  for (const Case& c : cases) {
    FreshService();
    c.Publish(*service_);
    const Outcome o = Run("1.0.0");
    EXPECT_TRUE(o.Error().starts_with("error occurred while updating binary: ")) << o.Error();
    EXPECT_NE(o.Error().find(c.Want(service_->Base())), std::string::npos)
        << c.What << ": " << o.Error();
    EXPECT_EQ(o.Out, "") << c.What;
    ExpectUntouched(c.What);
  }
  EXPECT_TRUE(elsewhere.Requests().empty());
}

TEST_F(UpdateTest, UnusableCurrentVersionFailsBeforeAnyRequest) {
  service_->AddRelease("v1.2.10", GoodRelease("1.2.10"));
  EXPECT_EQ(Run("").Error(), "could not parse version: empty version string");
  EXPECT_EQ(Run("  ").Error(), "could not parse version: empty version string");
  EXPECT_TRUE(Run("1.x").Error().starts_with("could not parse version: "));
  // The version is parsed before the service is contacted, so even the release list is not
  // requested.
  EXPECT_TRUE(service_->Requests().empty());
  ExpectUntouched("bad version");
}

TEST_F(UpdateTest, TokenGoesToTheAPIOnlyAndIsNeverShown) {
  ::setenv("GITHUB_TOKEN", kToken, 1);
  // Collects what a user could see from four runs: the report, the error text and, at the end,
  // anything written straight to stdout or stderr.
  std::vector<std::string> shown;
  auto record = [&](const Outcome& o) {
    shown.push_back(o.Out);
    shown.push_back(o.Error());
  };
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();

  record(Run("1.0.0"));  // not found
  service_->AddRelease("v1.2.10", {{AssetName("1.2.10", ".tar.gz"), "bad"},
                                 {"checksums.txt", "bad"}});
  record(Run("1.0.0", OutputFormat::Json));  // verification fails
  FreshService();
  service_->AddRelease("v1.2.10", GoodRelease("1.2.10"));
  record(Run("1.0.0", OutputFormat::Yaml));  // success
  // The fresh service logged just the successful run, and this copy is taken before the 401 run
  // can add to it.
  const auto seen = service_->Requests();
  service_->FailReleaseList(401, R"({"message":"Bad credentials"})");
  record(Run("1.0.0"));

  shown.push_back(::testing::internal::GetCapturedStdout());
  shown.push_back(::testing::internal::GetCapturedStderr());
  for (const std::string& text : shown) {
    EXPECT_EQ(text.find(kToken), std::string::npos) << text;
    EXPECT_EQ(text.find("TOKEN"), std::string::npos) << text;
  }
  EXPECT_EQ(ReadFile(exe_), NewBinary("1.2.10"));
  ASSERT_EQ(seen.size(), 3u);
  // Three requests: the list, which carries the bearer token, and the checksums and asset
  // downloads, which must go out without it though they come from the same host.
  for (const auto& r : seen) {
    const bool api = r.Path == "/repos/tarnwick/relvet/releases";
    EXPECT_EQ(r.Authorization, api ? std::string("Bearer ") + kToken : "") << r.Path;
  }
}

// ServiceConfig reads the environment when it is called. With the address variable unset it gives
// the default address and names GITHUB_TOKEN as the token source; with it set it gives that
// address, and no Authorization header may follow.
TEST_F(UpdateTest, AddressFromTheEnvironmentNeverGetsTheToken) {
  ::setenv("GITHUB_TOKEN", kToken, 1);
  ::unsetenv(kUpdateAPIEnv);
  const selfupdate::Config standard = ServiceConfig();
  EXPECT_EQ(standard.ApiBase, selfupdate::kDefaultAPIBase);
  EXPECT_EQ(standard.TokenEnv, "GITHUB_TOKEN");

  ::setenv(kUpdateAPIEnv, service_->Base().c_str(), 1);
  service_->AddRelease("v1.2.10", GoodRelease("1.2.10"));
  // The variable is removed before RunUpdate, so the address has to travel in the config captured
  // here.
  UpdateRequest request{"1.0.0", OutputFormat::Text, ServiceConfig(),
                        [this] { return Result<std::string>(exe_); }};
  ::unsetenv(kUpdateAPIEnv);
  EXPECT_EQ(request.Config.ApiBase, service_->Base());
  request.Config.Os = "linux";
  request.Config.Arch = "amd64";
  std::FILE* out = std::tmpfile();
  const Status status = RunUpdate(request, out);
  std::fclose(out);
  ASSERT_TRUE(status.has_value()) << status.error().Text();
  EXPECT_EQ(ReadFile(exe_), NewBinary("1.2.10"));
  const auto seen = service_->Requests();
  ASSERT_EQ(seen.size(), 3u);
  // GITHUB_TOKEN is still set at this point. Run, which sets ApiBase directly, does send the token
  // with the list request, so the difference lies in how ServiceConfig filled the config.
  for (const auto& r : seen) EXPECT_EQ(r.Authorization, "") << r.Path;
}

TEST_F(UpdateTest, AnonymousWithoutToken) {
  service_->AddRelease("v1.0.0", GoodRelease("1.0.0"));
  ASSERT_TRUE(Run("1.0.0").Status.has_value());
  for (const auto& r : service_->Requests()) EXPECT_EQ(r.Authorization, "") << r.Path;
}

TEST_F(UpdateTest, FailedReportWriteIsReturned) {
  service_->AddRelease("v1.0.0", GoodRelease("1.0.0"));
  UpdateRequest request{"1.0.0", OutputFormat::Json, {}, [this] { return Result<std::string>(exe_); }};
  request.Config.ApiBase = service_->Base();
  request.Config.Os = "linux";
  request.Config.Arch = "amd64";
  // /dev/full is a Linux device on which writes fail for lack of space. A report this short fits
  // in the stdio buffer, so RunUpdate must flush to notice the failure itself; the fclose here
  // would come too late.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const Status status = RunUpdate(request, full);
  std::fclose(full);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().Text(), "write /dev/stdout: no space left on device");

  // The text message is a report too.
  request.Format = OutputFormat::Text;
  full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const Status text = RunUpdate(request, full);
  std::fclose(full);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().Text(), "write /dev/stdout: no space left on device");
}

}  // namespace
}  // namespace relvet::selfupdate
