#pragma once
// Sets of tag kinds as bit masks: the steps test kinds in every loop, and a mask test is
// one instruction where a list is a loop.
#include <cstdint>
#include <initializer_list>

#include "tagsift/tag.hpp"
#include "tagsift/types.hpp"

namespace tagsift::builder {

using KindSet = std::uint32_t;

constexpr KindSet Kinds(std::initializer_list<TagType> kinds) {
  KindSet set = 0;
  for (TagType k : kinds) set |= KindSet{1} << static_cast<int>(k);
  return set;
}

constexpr bool In(TagType kind, KindSet set) {
  const int k = static_cast<int>(kind);
  return k >= 0 && k < 32 && ((set >> k) & 1) != 0;
}

inline bool In(const Tag& t, KindSet set) { return In(t.TagType(), set); }

}  // namespace tagsift::builder
