#pragma once
// A tag: one typed piece of a release name. v[0] is the exact stretch of the name it
// covers; the further values depend on the kind (a date's year, month and day, a series'
// season and episodes, a tag text and its placeholder values, ...).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tagsift/taginfo/taginfo.hpp"
#include "tagsift/types.hpp"

namespace tagsift {

class Tag {
 public:
  tagsift::TagType TagType() const { return typ_; }
  // The kind before the last re-typing; Whitespace for a tag never re-typed.
  tagsift::TagType Prev() const { return prev_; }
  const std::vector<std::string>& Values() const { return v_; }
  const taginfo::FinderPtr& Finder() const { return f_; }

  // A copy with another kind and finder that remembers the current ones (one level).
  Tag As(tagsift::TagType typ, taginfo::FinderPtr f) const;
  // A copy with the remembered kind and finder back.
  Tag Revert() const;
  bool Is(std::initializer_list<tagsift::TagType> kinds) const { return tagsift::Is(typ_, kinds); }
  bool Was(std::initializer_list<tagsift::TagType> kinds) const;

  // The tag's row in the tag-information table, or nullptr.
  const taginfo::Taginfo* Info() const;
  tagsift::Type InfoType() const;
  bool InfoExcl() const;
  // The row's title with $1, $2, ... filled from v[2], v[3], ...; "" without a row.
  std::string InfoTitle() const;

  // s as the finder's row tag text when a row matches, with "$i" replaced by the i-th
  // placeholder value; s unchanged without a finder.
  std::string NormalizeText(std::string_view s, std::span<const std::string> placeholders) const;

  std::string Text() const;
  std::string TextReplace(std::string_view from, std::string_view to, int n) const;
  // The canonical text for the current kind.
  std::string Normalize() const;

  const std::string& Whitespace() const { return Slot(1); }
  const std::string& Delim() const { return Slot(1); }
  const std::string& Version() const { return Slot(1); }
  const std::string& Group() const { return Slot(1); }
  std::string Platform() const { return Normalized(); }
  std::string Arch() const { return Normalized(); }
  std::string Source() const { return Normalized(); }
  std::string Resolution() const { return Normalized(); }
  std::string Collection() const { return Normalized(); }
  std::string Codec() const { return Normalized(); }
  std::string HDR() const { return Normalized(); }
  std::string Audio() const { return Normalized(); }
  std::string Cut() const { return Normalized(); }
  std::string Edition() const { return Normalized(); }
  std::string Language() const { return Normalized(); }
  std::string Region() const { return Normalized(); }
  std::string Container() const { return Normalized(); }
  std::string Genre() const { return Normalized(); }
  std::string ID() const { return Normalized(); }
  // Year, month, day.
  std::tuple<std::int64_t, std::int64_t, std::int64_t> Date() const;
  // Season, episode.
  std::pair<std::int64_t, std::int64_t> Series() const;
  // The episode numbers of v[2], v[3], ..., without zeros.
  std::vector<std::int64_t> Episodes() const;
  std::string Disc() const;
  std::string Channels() const;
  std::string Other() const;
  std::string Size() const;
  // Key and value.
  std::pair<std::string, std::string> Meta() const;
  std::string Ext() const;
  // A bare episode number standing alone (no season, v[2] is the whole covered text).
  bool SingleEp() const;

  // The tag printed with a verb: 'o' covered text, 's' and 'r' Normalize(), 'e'
  // <Kind:escaped>, 'q' all values quoted, 'v' Kind:["v1" ...]; "" for any other verb.
  std::string Format(char verb) const;
  // Whether the tag is of one of the kinds (any kind for an empty list) and, printed with
  // the verb, equals the pattern (verb 'r': matches it as an expression). An empty pattern
  // matches; with 's', a pattern the finder knows is first read as its row's tag text.
  bool Match(std::string_view pattern, char verb,
             std::initializer_list<tagsift::TagType> kinds = {}) const;

 private:
  friend Tag NewTag(tagsift::TagType typ, taginfo::FinderPtr f, std::vector<std::string> v);
  Tag() = default;

  const std::string& Slot(std::size_t k) const;
  std::int64_t Number(std::size_t k) const;
  std::span<const std::string> Placeholders() const;
  std::string Normalized() const;

  tagsift::TagType typ_ = tagsift::TagType::Whitespace;
  std::vector<std::string> v_;
  taginfo::FinderPtr f_;
  tagsift::TagType prev_ = tagsift::TagType::Whitespace;
  taginfo::FinderPtr prevf_;
};

// A tag of a kind with a finder (may be null) and two or more values.
Tag NewTag(tagsift::TagType typ, taginfo::FinderPtr f, std::vector<std::string> v);

}  // namespace tagsift

// fmt::format("{:o}", tag) and the other verbs; "{}" prints as 'v'.
template <>
struct fmt::formatter<tagsift::Tag> {
  char Verb = 'v';
  // fmt calls parse and format by these names.
  // NOLINTNEXTLINE(readability-identifier-naming)
  constexpr auto parse(format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it != '}') Verb = *it++;
    return it;
  }
  // NOLINTNEXTLINE(readability-identifier-naming)
  auto format(const tagsift::Tag& t, format_context& ctx) const {
    const std::string s = t.Format(Verb);
    return std::copy(s.begin(), s.end(), ctx.out());
  }
};
