#pragma once
// The output of `relvet version`.
#include <cstdio>
#include <string>
#include <string_view>

namespace relvet::selfupdate {

// Writes the version report in format "text", "json" or "yaml" to out. A failed JSON or YAML
// write is reported on err; the result is the exit status (0 or 1).
int ShowVersion(std::string_view version, std::string_view buildTime, std::string_view format,
                std::FILE* out, std::FILE* err);

}  // namespace relvet::selfupdate
