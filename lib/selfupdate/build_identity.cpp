#include "selfupdate/build_identity.hpp"

namespace relvet::selfupdate {
namespace {

const BuildSetting* findSetting(const BuildInfo& info, std::string_view key) {
  for (const BuildSetting& s : info.settings) {
    if (s.key == key) return &s;
  }
  return nullptr;
}

}  // namespace

std::string ResolveVersion(std::string_view setting, const std::optional<BuildInfo>& info) {
  if (!setting.empty()) return std::string(setting);
  if (!info) return "unknown";
  if (!info->mainVersion.empty() && info->mainVersion != "(devel)") return info->mainVersion;
  const BuildSetting* revision = findSetting(*info, "vcs.revision");
  if (revision != nullptr && !revision->value.empty()) return revision->value.substr(0, 7);
  return "dev";
}

std::string ResolveBuildTime(std::string_view setting, const std::optional<BuildInfo>& info) {
  if (!setting.empty()) return std::string(setting);
  if (!info) return "";
  const BuildSetting* time = findSetting(*info, "vcs.time");
  return time != nullptr ? time->value : "";
}

}  // namespace relvet::selfupdate
