// Corrections once the type is known.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/builder/facts.hpp"
#include "tagsift/builder/kinds.hpp"
#include "tagsift/builder/steps.hpp"
#include "tagsift/text.hpp"

namespace tagsift::builder {
namespace {

using enum TagType;

// Kinds whose value a row exclusive to another release type takes back.
constexpr KindSet kUnsettable =
    Kinds({Platform, Arch, Source, Resolution, Collection, Codec, HDR, Audio, Channels, Other, Cut,
           Edition, Language, Size, Region, Container, Genre, Group, Ext});

// A full English month name in any letter case; no abbreviations.
std::optional<int> MonthNumber(std::string_view s) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "january", "february", "march",     "april",   "may",      "june",
      "july",    "august",   "september", "october", "november", "december"};
  const std::string lower = ToLower(s);
  // The index is one less than the month: "May" matches at 4 and gives 5, while "Sept" matches
  // nothing.
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (lower == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

// For these types Unset takes back only foreign values; for the others it also drops film and
// series sources and all channels.
bool IsMedia(tagsift::Type t) {
  using T = tagsift::Type;
  return Is(t, {T::Movie, T::Series, T::Episode, T::Music, T::Game});
}

// The single-valued field a kind fills; nullptr for list kinds.
std::string* TextField(Release& r, TagType kind) {
  // clang-format off
  switch (kind) {
    case Platform: return &r.Platform;
    case Arch: return &r.Arch;
    case Source: return &r.Source;
    case Resolution: return &r.Resolution;
    case Collection: return &r.Collection;
    case Channels: return &r.Channels;
    case Size: return &r.Size;
    case Region: return &r.Region;
    case Container: return &r.Container;
    case Genre: return &r.Genre;
    case Group: return &r.Group;
    case Ext: return &r.Ext;
    // Null sends UnsetForeign on to ListField; a kind that neither function knows is left
    // untouched.
    default: return nullptr;
  }
  // clang-format on
}

std::vector<std::string>* ListField(Release& r, TagType kind) {
  // clang-format off
  switch (kind) {
    case Codec: return &r.Codec;
    case HDR: return &r.HDR;
    case Audio: return &r.Audio;
    case Other: return &r.Other;
    case Cut: return &r.Cut;
    case Edition: return &r.Edition;
    case Language: return &r.Language;
    default: return nullptr;
  }
  // clang-format on
}

bool Contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// A tag whose row belongs only to another type: its value leaves the field it filled.
void UnsetForeign(Release& r, std::size_t i, TagFacts& facts) {
  const Tag& t = r.Tags[i];
  const std::string& x = facts.Normalize(r, i);
  if (std::string* field = TextField(r, t.TagType())) {
    // The field may hold another tag's value, since SetFirst keeps the first one. Then neither the
    // field nor this tag is changed.
    if (*field != x) return;
    // A strategy guide keeps its platform, as both field and tag.
    if (t.TagType() == Platform && Contains(r.Other, "Strategy.Guide")) return;
    field->clear();
  } else if (std::vector<std::string>* list = ListField(r, t.TagType())) {
    if (!Contains(*list, x)) return;
    std::erase(*list, x);
  } else {
    return;
  }
  // The tag becomes text only after its value has left the field. Unset runs before Titles, so the
  // word can then be taken into a title.
  MakeText(r, i);
}

}  // namespace

void SpecialDate(Release& r) {
  // Only a magazine with a bare year qualifies; a month or day already found is not overridden.
  if (r.Type != tagsift::Type::Magazine || r.Year == 0 || r.Month != 0 || r.Day != 0) return;
  if (r.DatePositions.empty()) return;
  // Signed on purpose: a date in the first tag gives -1, which the check after the loop catches.
  // With "March", a delimiter and 2021 as tags 0 to 2, p starts at 1, skips the delimiter and
  // stops at 0, so the month becomes 3.
  int p = r.DatePositions.front() - 1;
  while (p >= 1 && r.Tags[p].TagType() == Delim) --p;
  if (p < 0 || r.Tags[p].TagType() != Text) return;
  const std::string text = r.Tags[p].Text();
  const std::optional<int> month = MonthNumber(text);
  if (!month) return;
  r.Month = *month;
  // As a Date tag the month word no longer counts as text, and it carries the year along with its
  // own month.
  r.Tags[p] = NewTag(Date, nullptr, {text, std::to_string(r.Year), std::to_string(r.Month), ""});
  r.DatePositions.push_back(p);
}

void Unset(Release& r, TagFacts& facts) {
  using T = tagsift::Type;
  // Set once a film or series source has been dropped, so that a later Source tag may fill the
  // empty field.
  bool refill = false;
  for (std::size_t i = 0; i < r.Tags.size(); ++i) {
    const Tag& t = r.Tags[i];
    // Done before the checks below, so a refilled source is tested in the same pass and can be
    // cleared again if its own row is foreign or for films.
    if (refill && t.TagType() == Source && r.Source.empty()) r.Source = facts.Normalize(r, i);
    const taginfo::Taginfo* info = facts.Info(r, i);
    const T rowType = info ? info->Type() : T::Unknown;
    // A row that is not exclusive to its type is never foreign, and neither is a tag without a
    // row, whose type counts as Unknown.
    const bool foreign = rowType != r.Type && info && info->Excl() && In(t, kUnsettable);
    if (foreign) {
      UnsetForeign(r, i, facts);
    } else if (!IsMedia(r.Type)) {
      if (t.TagType() == Source && Is(rowType, {T::Movie, T::Series, T::Episode})) {
        // The field is cleared only if it holds this tag's value, but the tag turns into text
        // either way. The comparison has to come first, while the tag is still a Source.
        if (r.Source == facts.Normalize(r, i)) r.Source.clear();
        MakeText(r, i);
        refill = true;
      } else if (t.TagType() == Channels) {
        MakeText(r, i);
        r.Channels.clear();
      }
    }
  }
}

}  // namespace tagsift::builder
