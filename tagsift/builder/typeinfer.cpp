// Deciding the release type from the tags' table rows and the filled fields.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "tagsift/builder/facts.hpp"
#include "tagsift/builder/kinds.hpp"
#include "tagsift/builder/steps.hpp"
#include "tagsift/text.hpp"

namespace tagsift::builder {
namespace {

using enum TagType;

// Markers that, enclosed in hyphens, point to a music name.
constexpr KindSet kMusicMarkers = Kinds({Date, Codec, HDR, Audio, Resolution, Source, Language});

bool Contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// An episode number is written with its season, even when it is 0: "S01E00" is a special,
// not a season.
bool HasEpisode(const Release& r) {
  if (r.Episode != 0) return true;
  return std::any_of(r.Tags.begin(), r.Tags.end(), [](const Tag& t) {
    return t.TagType() == Series && t.Values().size() > 2 && !t.Values()[1].empty() &&
           !t.Values()[2].empty();
  });
}

// Each tag's release type and exclusive flag, looked up once per decision.
struct RowHint {
  tagsift::Type Type = tagsift::Type::Unknown;
  bool Excl = false;
};

std::vector<RowHint> RowHints(const Release& r, TagFacts& facts) {
  std::vector<RowHint> hints(r.Tags.size());
  for (std::size_t i = 0; i < r.Tags.size(); ++i) {
    if (const taginfo::Taginfo* info = facts.Info(r, i)) hints[i] = {info->Type(), info->Excl()};
  }
  return hints;
}

// Rule 1: the rightmost tag whose row names a type decides, some handing over to the left.
std::optional<tagsift::Type> ByRows(const Release& r, const std::vector<RowHint>& hints,
                                    bool& seriesSeen, bool& appSeen, bool& movieSeen) {
  using T = tagsift::Type;
  for (int t = static_cast<int>(r.Tags.size()) - 1; t >= 0; --t) {
    const T rowType = hints[t].Type;
    seriesSeen = seriesSeen || r.Tags[t].TagType() == Series;
    appSeen = appSeen || rowType == T::App;
    movieSeen = movieSeen || rowType == T::Movie;
    switch (rowType) {
      case T::Audiobook:
      case T::Comic:
      case T::Magazine:
        return rowType;
      case T::Book:
      case T::Game:
        for (int j = t - 1; j >= 0; --j) {
          if (Is(hints[j].Type, {T::Comic, T::Education, T::Magazine})) return hints[j].Type;
        }
        // A book with a full date is an issue of a periodical.
        if (rowType == T::Book && r.Year != 0 && r.Month != 0 && r.Day != 0) return T::Magazine;
        return rowType;
      case T::Education:
        if (r.Series == 0 && r.Episode == 0) return rowType;
        break;
      case T::Episode:
      case T::Series:
        if (HasEpisode(r)) return T::Episode;
        if (r.Series != 0) return T::Series;
        if (Contains(r.Other, "BOXSET")) return T::Series;
        return T::Episode;
      case T::Music:
        // A marker that music shares with video (SVCD, CD, SAT) says nothing against a
        // season or an episode.
        if (!hints[t].Excl && (r.Series != 0 || HasEpisode(r))) break;
        for (int j = t - 1; j >= 0; --j) {
          if (hints[j].Type == T::Audiobook) return T::Audiobook;
        }
        return rowType;
      default:
        break;
    }
    if (hints[t].Excl && r.Version.empty() && r.Series == 0 && r.Episode == 0 && r.Day == 0 &&
        r.Month == 0) {
      return rowType;
    }
  }
  return std::nullopt;
}

// Rule 2: artist-title-marker-marker-group.
bool HyphenMarkers(const Release& r) {
  int count = 0;
  for (int t = static_cast<int>(r.Tags.size()) - 2; t >= 1; --t) {
    if (!In(r.Tags[t], kMusicMarkers)) continue;
    const Tag& before = r.Tags[t - 1];
    const Tag& after = r.Tags[t + 1];
    if (before.TagType() == Delim && HasSuffix(before.Text(), "-") && after.TagType() == Delim &&
        HasPrefix(after.Text(), "-") && ++count == 2) {
      return true;
    }
  }
  return false;
}

// Rule 9: platform and architecture words the fixes made title text come back.
bool RevertPlatformArch(Release& r, TagFacts& facts) {
  bool any = false;
  for (int t = static_cast<int>(r.Tags.size()) - 1; t >= 0; --t) {
    if (!r.Tags[t].Was({Platform, Arch})) continue;
    r.Tags[t] = r.Tags[t].Revert();
    (r.Tags[t].TagType() == Platform ? r.Platform : r.Arch) = facts.Normalize(r, t);
    any = true;
  }
  return any;
}

}  // namespace

Type Inspect(Release& r, bool allowRevert, TagFacts& facts) {
  using T = tagsift::Type;
  if (r.Type != T::Unknown) return r.Type;

  bool seriesSeen = false;
  bool appSeen = false;
  bool movieSeen = false;
  if (const std::optional<T> t = ByRows(r, RowHints(r, facts), seriesSeen, appSeen, movieSeen)) {
    return *t;
  }
  if (HyphenMarkers(r)) return T::Music;
  if (HasEpisode(r)) return T::Episode;
  if (r.Year != 0 && r.Month != 0 && r.Day != 0) return T::Episode;
  if (r.Series != 0 || seriesSeen) return T::Series;
  if (appSeen || (!r.Version.empty() && r.Resolution.empty())) return T::App;
  if (movieSeen || !r.Resolution.empty()) return T::Movie;
  if (r.Year != 0 && (r.Source.empty() || r.Source == "WEB")) return T::Music;
  if (!allowRevert) return T::Unknown;
  if (!RevertPlatformArch(r, facts)) return T::Unknown;
  return Inspect(r, false, facts);
}

}  // namespace tagsift::builder
