#pragma once
// Finding the newest installable release of a repository.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "selfupdate/config.hpp"
#include "selfupdate/semver.hpp"
#include "support/error.hpp"

namespace relvet::selfupdate {

struct Repository {
  std::string Owner;
  std::string Name;
};

// "owner/name".
Result<Repository> ParseSlug(std::string_view slug);

struct Asset {
  std::string Name;
  std::string Url;  // browser_download_url
};

// One entry of the service's release list, as published.
struct ReleaseInfo {
  std::string Tag;
  bool Draft = false;
  bool Prerelease = false;
  std::vector<Asset> Assets;
};

// What an update needs from the chosen release.
struct Release {
  relvet::selfupdate::Version Version;
  std::string VersionText;  // version.String(): no leading "v"
  std::string AssetURL;
  std::string AssetName;
  std::string ChecksumsURL;  // empty when the release publishes no checksums file
  std::string ChecksumsName;
};

// Reads the JSON array the service answers with. Entries of unexpected shape are skipped.
Result<std::vector<ReleaseInfo>> ParseReleaseList(std::string_view json);

// Newest by semantic version among the releases that are neither drafts nor pre-releases,
// whose tag is a version and that carry an asset for os/arch.
std::optional<Release> PickLatest(const std::vector<ReleaseInfo>& releases,
                                  std::string_view executable, std::string_view os,
                                  std::string_view arch);

// Asks the service for the repository's releases and picks the newest one for this platform.
// Nothing found is an empty answer, not an error.
Result<std::optional<Release>> DetectLatest(const Config& config, const Repository& repo);

}  // namespace relvet::selfupdate
