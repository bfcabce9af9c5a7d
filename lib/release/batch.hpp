#pragma once
// The release check over folder arguments: each is a release, or with Recursive the root
// of a tree searched for releases as validate -r searches.
#include <string>
#include <vector>

#include "release/check.hpp"
#include "support/error.hpp"

namespace relvet::release {

Status CheckReleases(const std::vector<std::string>& folders, const ReleaseOptions& options);

}  // namespace relvet::release
