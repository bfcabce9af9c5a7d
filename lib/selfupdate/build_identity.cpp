/*
 * Works out the version and build time to report by trying sources in a fixed order, an explicit
 * setting first and the recorded build information after it.
 */
#include "selfupdate/build_identity.hpp"

namespace relvet::selfupdate {
namespace {

// The first entry with the key wins; the result points into info.Settings and is valid no longer
// than that vector.
const BuildSetting* FindSetting(const BuildInfo& info, std::string_view key) {
  for (const BuildSetting& s : info.Settings) {
    if (s.Key == key) return &s;
  }
  return nullptr;
}

}  // namespace

std::string ResolveVersion(std::string_view setting, const std::optional<BuildInfo>& info) {
  if (!setting.empty()) return std::string(setting);
  if (!info) return "unknown";
  if (!info->MainVersion.empty() && info->MainVersion != "(devel)") return info->MainVersion;
  const BuildSetting* revision = FindSetting(*info, "vcs.revision");
  // substr stops at the end of the string, so a revision shorter than 7 characters is returned
  // whole.
  if (revision != nullptr && !revision->Value.empty()) return revision->Value.substr(0, 7);
  return "dev";
}

std::string ResolveBuildTime(std::string_view setting, const std::optional<BuildInfo>& info) {
  if (!setting.empty()) return std::string(setting);
  if (!info) return "";
  const BuildSetting* time = FindSetting(*info, "vcs.time");
  return time != nullptr ? time->Value : "";
}

}  // namespace relvet::selfupdate
