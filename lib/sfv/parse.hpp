#pragma once
#include <string>
#include <vector>

#include "sfv/types.hpp"

namespace relvet::sfv {

// Reads one SFV file; on success it has at least one entry.
Result<SFVFile> ParseSFVFile(const std::string& path);

// The SFV files directly inside one folder, in name order.
Result<std::vector<std::string>> FindSFVFiles(const std::string& dir);

// ".sfv" under simple case folding.
bool HasSFVExtension(const std::string& name);

}  // namespace relvet::sfv
