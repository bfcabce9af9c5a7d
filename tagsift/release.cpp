/*
 * Reads a release back out of its tag list: as printed text, as the tags at recorded positions, or
 * as season and episode pairs. The position lists index into Tags, so reordering or removing tags
 * without updating them makes Dates and Unused return the wrong tags or throw.
 */
#include "tagsift/release.hpp"

#include <algorithm>

#include "tagsift/text.hpp"

namespace tagsift {

std::string Release::String() const { return Format('o'); }

std::string Release::Format(char verb) const {
  // clang-format off
  switch (verb) {
    case 'e': case 'o': case 's': {
      std::string out;
      for (const Tag& t : Tags) out += t.Format(verb);
      return out;
    }
    case 'q':
      return Quote(Format('o'));
    default:
      return "";
  }
  // clang-format on
}

std::vector<Tag> Release::Dates() const {
  std::vector<Tag> out;
  for (int i : DatePositions) out.push_back(Tags.at(static_cast<std::size_t>(i)));
  return out;
}

std::vector<Tag> Release::Unused() const {
  std::vector<Tag> out;
  for (int i : UnusedPositions) out.push_back(Tags.at(static_cast<std::size_t>(i)));
  return out;
}

std::vector<std::pair<std::int64_t, std::int64_t>> Release::SeriesEpisodes() const {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  const Tag* anchor = nullptr;  // last series tag with a season
  for (std::size_t i = 0; i < Tags.size(); ++i) {
    const Tag& t = Tags[i];
    if (!t.Is({TagType::Series})) continue;
    const std::int64_t season = t.Series().first;
    for (std::int64_t e : t.Episodes()) {
      std::int64_t s = season;
      // A tag without a season borrows it from the anchor. With tags for season 1 episode 3, "-"
      // and episode 5, the loop below adds (1, 4) before (1, 5) is added.
      if (season == 0 && anchor != nullptr) {
        const auto [as, ae] = anchor->Series();
        s = as;
        // "E01-E05" after a season: the episodes in between count as well.
        if (i > 0 && Tags[i - 1].Format('o') == "-") {
          for (std::int64_t k = ae + 1; k < e; ++k) out.emplace_back(as, k);
        }
      }
      out.emplace_back(s, e);
    }
    if (season != 0) anchor = &t;
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tagsift
