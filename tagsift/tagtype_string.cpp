/*
 * Turns a tag kind or a release type into its printed name by using the enumerator's integer value
 * as an index into a constant table.
 */
#include <array>

#include "tagsift/types.hpp"

namespace tagsift {
namespace {

// Entries stand in enumerator order. A kind added to the enumeration needs its name at the same
// position here, or the names after it shift by one.
constexpr std::array<std::string_view, kTagTypeCount> kTagTypeNames = {
    "Whitespace", "Delim",     "Text",   "Platform", "Arch",    "Source",   "Resolution",
    "Collection", "Date",      "Series", "Version",  "Disc",    "Codec",    "HDR",
    "Audio",      "Channels",  "Other",  "Cut",      "Edition", "Language", "Size",
    "Region",     "Container", "Genre",  "ID",       "Group",   "Meta",     "Ext",
};

constexpr std::array<std::string_view, kTypeCount> kTypeNames = {
    "",        "app",  "audiobook", "book",  "comic", "education",
    "episode", "game", "magazine",  "movie", "music", "series",
};

}  // namespace

std::string String(TagType t) {
  const int v = static_cast<int>(t);
  if (v < 0 || v >= kTagTypeCount) return "TagType(" + std::to_string(v) + ")";
  return std::string(kTagTypeNames[v]);
}

// The view points at string literals, so it stays valid for the whole run.
std::string_view String(Type t) {
  const int v = static_cast<int>(t);
  if (v < 0 || v >= kTypeCount) return "";
  return kTypeNames[v];
}

}  // namespace tagsift
