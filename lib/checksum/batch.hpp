#pragma once
// The sfv command's batch: every folder argument, every SFV file in it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "checksum/discover.hpp"
#include "checksum/settings.hpp"
#include "support/error.hpp"

namespace relvet::checksum {

// Checks the SFV files of each folder in turn and prints each report.
// Returns the error "one or more folders had errors" when anything failed.
Status ValidateFolders(const std::vector<std::string>& folders, const CheckSettings& settings);

}  // namespace relvet::checksum

namespace relvet::checksum {

// Parses, checks and prints one SFV file; the value says whether anything failed.
Result<bool> validateSingleSFV(const std::string& sfvPath, const CheckSettings& settings);

// How one command finds its items in a folder and checks one item.
struct FolderItems {
  const char* kind;  // "SFV" or "ZIP", for "No %s files found in %s"
  std::function<Result<std::vector<std::string>>(const std::string& dir)> findInFolder;
  std::function<TreeSearch(const std::string& root)> findInTree;
  // Checks and prints one item; the value says whether anything failed.
  std::function<Result<bool>(const std::string& path)> check;
};

// The batch both checking commands share: every folder argument in turn, every item in it,
// never stopping at the first problem. Returns "one or more folders had errors" when
// anything failed.
Status checkFolders(const std::vector<std::string>& folders, bool quiet, bool recursive,
                    const FolderItems& items);

// Absolute path of a folder argument, or the complete "Error: ..." line explaining why it
// cannot be checked (shared by the folder-checking commands).
Result<std::string> checkFolderArgument(const std::string& folder);

// The warning line for a folder a recursive search could not look into.
std::string unreadFolderWarning(const std::string& path, const std::string& reason);

}  // namespace relvet::checksum
