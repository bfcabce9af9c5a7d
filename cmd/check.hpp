#pragma once
// The steps shared by the checking commands (sfv, zip, validate).
#include <functional>
#include <string>

#include "support/error.hpp"

namespace relvet::cmd {

// "json" with --json, else "yaml" with --yaml, else "text".
std::string OutputFormatFor(bool json, bool yaml);

// Runs the work inside the optional CPU profile. A failure (of the profile set-up or of the
// work) is written as "Error: <message>" on standard error and ends the process with
// status 1; the profile is completed on that path too.
void RunCheck(const std::string& cpuprofile, const std::function<Status()>& work);

}  // namespace relvet::cmd
