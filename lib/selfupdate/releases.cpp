/*
 * Finds the newest published release of a repository that has an asset for a given platform.
 * DetectLatest ties the steps together: it opens the service, fetches one page of up to 100
 * releases, has ParseReleaseList turn the JSON into plain records and lets PickLatest choose.
 * Entries that cannot be used are skipped, whereas a failed fetch or a body that is not a JSON
 * array is an error. Finding no fitting release is a success with an empty optional.
 */
#include "selfupdate/releases.hpp"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "selfupdate/assets.hpp"
#include "selfupdate/http.hpp"
#include "selfupdate/service.hpp"

namespace relvet::selfupdate {
namespace {

// The parts go into the API path unescaped, so the accepted characters are ones that need no
// escaping; . and .. are refused because they would act as path steps.
bool ValidSlugPart(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

// A field of the wrong type is treated like a missing one.
std::optional<std::string> StringField(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool BoolField(const nlohmann::json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Result<Repository> ParseSlug(std::string_view slug) {
  size_t slash = slug.find('/');
  // Exactly one slash is required: a/b passes, a and a/b/c fail. An empty part, as in a/, gets
  // past this test and is caught by ValidSlugPart.
  if (slash == std::string_view::npos || slug.find('/', slash + 1) != std::string_view::npos) {
    return Fail(fmt::format("invalid repository slug \"{}\": want owner/name", slug));
  }
  Repository repo{std::string(slug.substr(0, slash)), std::string(slug.substr(slash + 1))};
  if (!ValidSlugPart(repo.Owner) || !ValidSlugPart(repo.Name)) {
    return Fail(fmt::format("invalid repository slug \"{}\"", slug));
  }
  return repo;
}

Result<std::vector<ReleaseInfo>> ParseReleaseList(std::string_view json) {
  // With exceptions turned off, malformed input comes back as a discarded value to test for.
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) return Fail("release list is not valid JSON");
  if (!doc.is_array()) return Fail("release list is not a JSON array");
  std::vector<ReleaseInfo> out;
  for (const auto& item : doc) {
    if (!item.is_object()) continue;
    auto tag = StringField(item, "tag_name");
    if (!tag) continue;
    ReleaseInfo info{*tag, BoolField(item, "draft"), BoolField(item, "prerelease"), {}};
    auto assets = item.find("assets");
    if (assets != item.end() && assets->is_array()) {
      for (const auto& a : *assets) {
        if (!a.is_object()) continue;
        auto name = StringField(a, "name");
        auto url = StringField(a, "browser_download_url");
        if (name && url) info.Assets.push_back({*name, *url});
      }
    }
    // A release without usable assets is kept here; PickLatest passes over it.
    out.push_back(std::move(info));
  }
  return out;
}

std::optional<Release> PickLatest(const std::vector<ReleaseInfo>& releases,
                                  std::string_view executable, std::string_view os,
                                  std::string_view arch) {
  std::optional<Release> best;
  for (const ReleaseInfo& info : releases) {
    if (info.Draft || info.Prerelease) continue;
    auto version = ParseTolerant(info.Tag);
    if (!version) continue;
    auto asset = std::find_if(info.Assets.begin(), info.Assets.end(), [&](const Asset& a) {
      return MatchesPlatform(a.Name, executable, os, arch);
    });
    // Coming before the version comparison, this keeps a newer release that lacks this platform
    // from hiding an older one that has it.
    if (asset == info.Assets.end()) continue;
    // Just a strictly higher version replaces the best so far, so the first listed wins among
    // equals and the list need not be sorted.
    if (best && Compare(*version, best->Version) <= 0) continue;
    Release r;
    r.Version = *version;
    r.VersionText = version->String();
    r.AssetURL = asset->Url;
    r.AssetName = asset->Name;
    // The first checksums asset is taken. A release without one can still be chosen, with its
    // checksums fields left at their defaults.
    for (const Asset& a : info.Assets) {
      if (IsChecksumsAsset(a.Name, executable)) {
        r.ChecksumsURL = a.Url;
        r.ChecksumsName = a.Name;
        break;
      }
    }
    best = std::move(r);
  }
  return best;
}

Result<std::optional<Release>> DetectLatest(const Config& config, const Repository& repo) {
  auto service = Service::Open(config);
  if (!service) return std::unexpected(service.error());
  std::string url = fmt::format("{}/repos/{}/{}/releases?per_page=100", service->APIBase(),
                                repo.Owner, repo.Name);
  auto body = service->FetchAPI(url);
  if (!body) return std::unexpected(body.error());
  auto list = ParseReleaseList(*body);
  if (!list) return std::unexpected(list.error());
  std::string os(config.Os.empty() ? CurrentOS() : std::string_view(config.Os));
  std::string arch(config.Arch.empty() ? CurrentArch() : std::string_view(config.Arch));
  return PickLatest(*list, config.Executable, os, arch);
}

}  // namespace relvet::selfupdate
