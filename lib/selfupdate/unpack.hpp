#pragma once
// Taking the executable out of a downloaded release asset.
#include <string>
#include <string_view>

#include "selfupdate/assets.hpp"
#include "support/error.hpp"

namespace relvet::selfupdate {

// A bare asset is the executable itself. From a .tar.gz or .zip only the one regular file
// whose base name is executable is taken, into memory; member paths are never used to write
// anything. An archive with an absolute or ".." member path is refused as a whole.
Result<std::string> ExtractExecutable(std::string_view asset, AssetKind kind,
                                      std::string_view executable);

}  // namespace relvet::selfupdate
