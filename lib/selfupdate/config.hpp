#pragma once
// Settings of the self-update facility.
#include <string>

namespace relvet::selfupdate {

inline constexpr const char* kDefaultAPIBase = "https://api.github.com";

struct Config {
  // Address of the release-hosting service's REST API.
  std::string ApiBase = kDefaultAPIBase;
  // Environment variable holding the API credential. It is read for each API request and
  // sent only to the API host; it is never written anywhere.
  std::string TokenEnv = "GITHUB_TOKEN";
  // Name of the executable inside release archives and at the start of asset names.
  std::string Executable = "relvet";
  std::string Os;    // empty: the platform this program was built for
  std::string Arch;  // empty: the processor this program was built for
};

}  // namespace relvet::selfupdate
