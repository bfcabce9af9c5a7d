/*
 * Drives one update from version check to report. RunUpdate parses the current version, asks
 * DetectLatest for the newest release, and calls UpdateTo when that release ranks higher; the
 * outcome is then written as text, JSON or YAML. Errors along the way return before anything is
 * reported.
 */
#include "selfupdate/run.hpp"

#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "fs/write.hpp"
#include "report/json_out.hpp"
#include "report/yaml_writer.hpp"
#include "selfupdate/releases.hpp"
#include "selfupdate/semver.hpp"
#include "selfupdate/update.hpp"

namespace relvet::selfupdate {

// An unset or empty variable keeps the defaults. Clearing TokenEnv is what withholds the token,
// since Service::FetchAPI adds no Authorization header when that name is empty.
Config ServiceConfig() {
  Config config;
  if (const char* base = std::getenv(kUpdateAPIEnv); base != nullptr && *base != '\0') {
    config.ApiBase = base;
    // Whoever set the address may not be whoever owns the token.
    config.TokenEnv.clear();
  }
  return config;
}

Status RunUpdate(const UpdateRequest& request, std::FILE* out) {
  auto current = ParseTolerant(request.CurrentVersion);
  if (!current) return std::unexpected(Wrap("could not parse version", current.error()));

  auto repo = ParseSlug(kUpdateSlug);
  if (!repo) return std::unexpected(repo.error());
  auto found = DetectLatest(request.Config, *repo);
  if (!found) {
    return std::unexpected(Wrap("error occurred while detecting version", found.error()));
  }
  // DetectLatest has three outcomes: an error, handled above, an empty optional, handled here, or
  // a release.
  if (!*found) {
    return Fail(fmt::format("latest version for {}/{} could not be found from github repository",
                            kUpdateSlug, request.CurrentVersion));
  }
  const Release& latest = **found;
  auto latestVersion = ParseTolerant(latest.VersionText);
  if (!latestVersion) {
    return std::unexpected(Wrap("could not parse latest version", latestVersion.error()));
  }

  const bool machine = IsMachineReadable(request.Format);
  // Keys in sorted order, as for every map the reports write.
  nlohmann::ordered_json doc;
  // The caller's text goes in verbatim, so "v1.4" stays "v1.4", while the latest version is in
  // normalized form.
  doc["current_version"] = request.CurrentVersion;
  doc["latest_version"] = latest.VersionText;
  std::string message;
  bool updated = false;
  // An equal or older release installs nothing: 1.5.0 does not replace 1.6.0, but it does replace
  // 1.5.0-rc.1. Build metadata is ignored, so 1.5.0+b2 counts as equal to 1.5.0.
  if (*latestVersion <= *current) {
    message = fmt::format("Current binary is the latest version: {}", request.CurrentVersion);
  } else {
    auto exe = request.ExecutablePath();
    if (!exe) return std::unexpected(Wrap("could not locate executable path", exe.error()));
    if (auto ok = UpdateTo(request.Config, latest, *exe); !ok) {
      return std::unexpected(Wrap("error occurred while updating binary", ok.error()));
    }
    updated = true;
    message = fmt::format("Successfully updated to version: {}", latest.VersionText);
  }

  const fs::Writer report(out, "/dev/stdout");
  if (!machine) return report.WriteAll(message + "\n");
  doc["message"] = message;
  doc["updated"] = updated;
  return report.WriteAll(request.Format == OutputFormat::Json ? report::DumpJson(doc)
                                                              : report::DumpYamlDocument(doc));
}

}  // namespace relvet::selfupdate
