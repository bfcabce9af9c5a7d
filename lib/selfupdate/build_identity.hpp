#pragma once
// Which build is running: the build information recorded when the build was configured, and
// the order in which `relvet version` falls back from the version settings to it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace relvet::selfupdate {

struct BuildSetting {
  std::string Key;
  std::string Value;
};

// What the build recorded about its source: the module version ("(devel)" for a plain
// checkout) and settings such as "vcs.revision" and "vcs.time".
struct BuildInfo {
  std::string MainVersion;
  std::vector<BuildSetting> Settings;
};

// The setting when given; else the module version unless empty or "(devel)"; else the
// first 7 characters of "vcs.revision"; else "dev". "unknown" without build information.
std::string ResolveVersion(std::string_view setting, const std::optional<BuildInfo>& info);
// The setting when given; else "vcs.time"; else empty.
std::string ResolveBuildTime(std::string_view setting, const std::optional<BuildInfo>& info);

}  // namespace relvet::selfupdate
