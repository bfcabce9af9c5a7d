#pragma once
// What this build recorded about itself when it was configured (see buildinfo.cmake).
#include <optional>
#include <string_view>

#include "selfupdate/build_identity.hpp"

namespace relvet::cmd {

using selfupdate::BuildInfo;

// Set with -DRELVET_VERSION=... and -DRELVET_BUILD_TIME=...; empty otherwise.
std::string_view VersionSetting();
std::string_view BuildTimeSetting();
// Empty when the build recorded nothing.
std::optional<BuildInfo> ReadBuildInfo();

}  // namespace relvet::cmd
