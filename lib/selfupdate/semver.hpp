#pragma once
// Semantic versions (semver 2.0) with a forgiving reader for the forms people actually tag
// releases with: "v1.2", " 1.02.3 ", "1.2.3-rc.1+build.5".
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.hpp"

namespace relvet::selfupdate {

struct Version {
  uint64_t Major = 0;
  uint64_t Minor = 0;
  uint64_t Patch = 0;
  std::vector<std::string> Pre;    // pre-release identifiers, in order
  std::vector<std::string> Build;  // build metadata; plays no part in ordering

  // "1.2.3-rc.1+build.5", never with a leading "v".
  std::string String() const;
};

// Strict semver 2.0: exactly three numbers without leading zeros.
Result<Version> Parse(std::string_view text);

// Blanks around the text and one leading "v" are dropped, leading zeros of the three numbers
// are removed and a missing minor or patch number counts as 0; the rest must be strict.
Result<Version> ParseTolerant(std::string_view text);

// Semver precedence: numbers first, a pre-release below its release, pre-release identifiers
// compared one by one (numeric ones numerically and below alphanumeric ones).
std::strong_ordering Compare(const Version& a, const Version& b);

inline bool operator<(const Version& a, const Version& b) { return Compare(a, b) < 0; }
inline bool operator<=(const Version& a, const Version& b) { return Compare(a, b) <= 0; }

}  // namespace relvet::selfupdate
