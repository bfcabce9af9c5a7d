#pragma once
// Which category a release folder is checked against, and which folders of a tree are
// release folders at all.
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "folders/discover.hpp"
#include "preset/preset.hpp"

namespace relvet::validate {

// The forced category when one is given; otherwise the category the folder's name reads
// as, empty when none.
std::string DetectCategory(std::string_view folderPath, std::string_view overwrite);

// Builds the name parser on a thread of its own, so that what a run does before it reads its
// first name (its presets, its state file, the listing of its first folder) goes on meanwhile;
// the first name read waits for it. The thread has ended once the handle is destroyed.
std::jthread PrepareNameReading();

// The folders of the tree below root (root included, depth first, names in byte order,
// symbolic links not followed) whose names read as a release, whatever category a run may
// force, and the folders that could not be listed and why: what lies below them was not
// searched. The search never fails.
folders::TreeSearch SearchReleaseFolders(const std::string& root);

// Whether a sub-folder of folder (its own, not deeper ones) reads as a release: a folder of
// no category that holds releases wants -r.
bool HoldsReleaseFolders(const std::string& folder);

// The preset's categories as one list for messages: "app, audiobook, book".
std::string CategoryList(const preset::PresetConfig& config);

// The release name of a folder path: its last element, trailing separators ignored; the
// root of a file system gives "".
std::string FolderName(std::string_view folderPath);

}  // namespace relvet::validate
