#pragma once
// Installing a release over the running executable.
#include <string>

#include "selfupdate/config.hpp"
#include "selfupdate/releases.hpp"
#include "support/error.hpp"

namespace relvet::selfupdate {

// Downloads the release's checksums file and asset, checks the asset's SHA-256 against the
// published digest, takes the executable out of it and swaps it in at exePath. Content that
// cannot be verified is never installed; on any failure exePath is left as it was.
Status UpdateTo(const Config& config, const Release& release, const std::string& exePath);

}  // namespace relvet::selfupdate
