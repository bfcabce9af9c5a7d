#pragma once
// The work of `relvet update`, apart from the command declaration.
#include <cstdio>
#include <functional>
#include <string>

#include "selfupdate/config.hpp"
#include "support/error.hpp"
#include "support/output_format.hpp"

namespace relvet::selfupdate {

inline constexpr const char* kUpdateSlug = "tarnwick/relvet";
// Points the update at another release service, e.g. a local one for testing.
inline constexpr const char* kUpdateAPIEnv = "RELVET_UPDATE_API_URL";

struct UpdateRequest {
  std::string CurrentVersion;  // the version setting, unchanged
  OutputFormat Format = OutputFormat::Text;
  relvet::selfupdate::Config Config;
  std::function<Result<std::string>()> ExecutablePath;
};

// The release service of this run: the default one, or the address in kUpdateAPIEnv, which
// never receives the API token.
Config ServiceConfig();

// Finds the newest release and, when it is newer than the current version, installs it.
// Reports go to out; errors are returned for the command line to print.
Status RunUpdate(const UpdateRequest& request, std::FILE* out);

}  // namespace relvet::selfupdate
