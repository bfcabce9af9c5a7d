#pragma once
// The tag kinds a release name is cut into and the release types a name can be read as.
#include <initializer_list>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace tagsift {

enum class TagType : int {
  Whitespace,
  Delim,
  Text,
  Platform,
  Arch,
  Source,
  Resolution,
  Collection,
  Date,
  Series,
  Version,
  Disc,
  Codec,
  HDR,
  Audio,
  Channels,
  Other,
  Cut,
  Edition,
  Language,
  Size,
  Region,
  Container,
  Genre,
  ID,
  Group,
  Meta,
  Ext,
};

inline constexpr int kTagTypeCount = 28;

// Release types; their names are also the category names of folder validation.
enum class Type : int {
  Unknown,
  App,
  Audiobook,
  Book,
  Comic,
  Education,
  Episode,
  Game,
  Magazine,
  Movie,
  Music,
  Series,
};

inline constexpr int kTypeCount = 12;

// "Platform", ...; values outside the enumeration print as "TagType(28)".
std::string String(TagType t);
// "app", ...; the unknown type and values outside the enumeration give "".
std::string_view String(Type t);

inline bool Is(TagType t, std::initializer_list<TagType> kinds) {
  for (TagType k : kinds) {
    if (k == t) return true;
  }
  return false;
}

inline bool Is(Type t, std::initializer_list<Type> types) {
  for (Type k : types) {
    if (k == t) return true;
  }
  return false;
}

}  // namespace tagsift

template <>
struct fmt::formatter<tagsift::TagType> : fmt::formatter<std::string_view> {
  auto format(tagsift::TagType t, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(tagsift::String(t), ctx);
  }
};

template <>
struct fmt::formatter<tagsift::Type> : fmt::formatter<std::string_view> {
  auto format(tagsift::Type t, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(tagsift::String(t), ctx);
  }
};
