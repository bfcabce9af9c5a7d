#pragma once
// The release check over folder arguments: each is a release, or with Recursive the root
// of a tree searched for releases as validate -r searches.
#include <string>
#include <vector>

#include <chrono>

#include "release/check.hpp"
#include "release/state_check.hpp"
#include "support/error.hpp"

namespace relvet::release {

// The state file of a run (check --state); none when Path is empty.
struct StateRun {
  std::string Path;
  StateSettings Settings;
  std::chrono::milliseconds Wait{10000};  // for another run that holds the file
};

// A state file that cannot be opened as one fails the run before any release is checked.
Status CheckReleases(const std::vector<std::string>& folders, const ReleaseOptions& options,
                     const StateRun& state = {});

}  // namespace relvet::release
