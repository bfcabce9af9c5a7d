#pragma once
// The output of `relvet version`.
#include <cstdio>
#include <string>
#include <string_view>

#include "support/output_format.hpp"

namespace relvet::selfupdate {

// Writes the version report in the given format to out. A failed JSON or YAML
// write is reported on err; the result is the exit status (0 or 1).
int ShowVersion(std::string_view version, std::string_view buildTime, OutputFormat format,
                std::FILE* out, std::FILE* err);

}  // namespace relvet::selfupdate
