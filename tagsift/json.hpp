#pragma once
// A release as one JSON object: the name, every Release field in snake_case and, on
// request, the tags as [kind, v[0], v[1], ...] lists.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tagsift/release.hpp"

namespace tagsift {

nlohmann::ordered_json ToJSON(std::string_view name, const Release& r, bool withTags);

// The object on one line; invalid UTF-8 in texts is written as U+FFFD.
std::string JSONLine(std::string_view name, const Release& r, bool withTags);

}  // namespace tagsift
