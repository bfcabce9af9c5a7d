// The values recorded at configure time (see buildinfo.cmake).
#include "buildinfo_stamp.hpp"
#include "cmd/buildinfo.hpp"

namespace relvet::cmd {

// Hands out the configure-time stamp constants, two as plain views and the rest gathered into a
// BuildInfo.
std::string_view VersionSetting() { return stamp::kVersion; }
std::string_view BuildTimeSetting() { return stamp::kBuildTime; }

std::optional<BuildInfo> ReadBuildInfo() {
  BuildInfo info{std::string(stamp::kModuleVersion), {}};
  // An empty stamp adds no entry, so a reader sees an unrecorded revision as a missing key, not as
  // an empty value.
  if (!stamp::kRevision.empty()) {
    info.Settings.push_back({"vcs.revision", std::string(stamp::kRevision)});
  }
  if (!stamp::kCommitTime.empty()) {
    info.Settings.push_back({"vcs.time", std::string(stamp::kCommitTime)});
  }
  return info;
}

}  // namespace relvet::cmd
