// Filling the release fields from the tags.
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tagsift/builder/facts.hpp"
#include "tagsift/builder/steps.hpp"
#include "tagsift/text.hpp"

namespace tagsift::builder {
namespace {

using enum TagType;

// Collect walks the tags left to right, so the leftmost non-empty value stays.
void SetFirst(std::string& field, const std::string& value) {
  if (field.empty()) field = value;
}

// A later source replaces a weaker one: anything beats CD, anything but CD beats DVD.
void SetSource(std::string& field, const std::string& value) {
  // "CD", "DVD", "CD" in that order ends as "DVD": the second replaces the first, and the third is
  // refused. Once the field holds something other than these two, it no longer changes here.
  if (field.empty() || field == "CD" || (field == "DVD" && value != "CD")) field = value;
}

void SetMeta(Release& r, const Tag& t) {
  auto [key, value] = t.Meta();
  std::string* field = nullptr;
  if (key == "site") {
    field = &r.Site;
  } else if (key == "sum") {
    field = &r.Sum;
  } else if (key == "pass") {
    field = &r.Pass;
  } else if (key == "req") {
    // Only the flag is kept; the value that came with the key is dropped.
    r.Req = true;
    return;
  }
  // The first value of a known key takes the field. A second one, like a key without a field,
  // falls through to the Meta list as "key:value", so it is not lost.
  if (field && field->empty()) {
    *field = std::move(value);
    return;
  }
  r.Meta.push_back(key + ":" + value);
}

void CollectTag(Release& r, std::size_t i, TagFacts& facts) {
  const Tag& t = r.Tags[i];
  // For these kinds the field value is the tag's canonical text.
  auto norm = [&]() -> const std::string& { return facts.Normalize(r, i); };
  // clang-format off
  switch (t.TagType()) {
    case Whitespace:
    case Delim:
    case Text:
      return;
    case Platform:
      SetFirst(r.Platform, norm());
      return;
    case Arch:
      SetFirst(r.Arch, norm());
      return;
    case Source:
      SetSource(r.Source, norm());
      return;
    case Resolution:
      SetFirst(r.Resolution, norm());
      return;
    case Collection:
      SetFirst(r.Collection, norm());
      return;
    case Date:
      // Each date overwrites all three parts, zeros included, so the last date wins here and
      // BackfillDate fills its gaps afterwards.
      std::tie(r.Year, r.Month, r.Day) = t.Date();
      return;
    case Series: {
      // 0 means not set, and the two numbers are filled separately: a tag with (2, 0) followed by
      // one with (0, 5) gives series 2, episode 5.
      const auto [season, episode] = t.Series();
      if (r.Series == 0) r.Series = season;
      if (r.Episode == 0) r.Episode = episode;
      return;
    }
    case Version:
      SetFirst(r.Version, t.Version());
      return;
    case Disc:
      SetFirst(r.Disc, norm());
      return;
    case Codec:
      r.Codec.push_back(norm());
      return;
    case HDR:
      r.HDR.push_back(norm());
      return;
    case Audio:
      r.Audio.push_back(norm());
      return;
    case Channels:
      SetFirst(r.Channels, norm());
      return;
    case Other:
      r.Other.push_back(norm());
      return;
    case Cut:
      r.Cut.push_back(norm());
      return;
    case Edition:
      r.Edition.push_back(norm());
      return;
    case Language:
      r.Language.push_back(norm());
      return;
    case Size:
      SetFirst(r.Size, norm());
      return;
    case Region:
      SetFirst(r.Region, norm());
      return;
    case Container:
      SetFirst(r.Container, norm());
      return;
    case Genre:
      SetFirst(r.Genre, norm());
      return;
    case ID:
      SetFirst(r.ID, norm());
      return;
    case Group:
      // Unlike the SetFirst fields, the last group tag wins, and so does the last extension below.
      r.Group = t.Group();
      return;
    case Meta:
      SetMeta(r, t);
      return;
    case Ext:
      r.Ext = t.Ext();
      return;
  }
  // clang-format on
}

// A group's name: letters and digits, with "-", "_", "&" or "!" inside; a domain or a
// pattern is none.
bool GroupLike(std::string_view s) {
  const auto alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  if (s.empty() || !alnum(s.front())) return false;
  // The dot is not in the set, which is what turns a domain away: "abc-d" passes, "abc.com" does
  // not.
  return std::all_of(s.begin(), s.end(), [&](char c) {
    return alnum(c) || c == '-' || c == '_' || c == '&' || c == '!';
  });
}

// Missing date parts come from the earlier dates, leftmost first.
void BackfillDate(Release& r) {
  // Only parts still 0 are filled, each on its own, so a result can mix dates: a last date of
  // (2020, 0, 0) and an earlier (2019, 5, 0) give year 2020, month 5.
  for (auto it = r.DatePositions.rbegin(); it != r.DatePositions.rend(); ++it) {
    const auto [year, month, day] = r.Tags[*it].Date();
    if (r.Year == 0 && year != 0) r.Year = year;
    if (r.Month == 0 && month != 0) r.Month = month;
    if (r.Day == 0 && day != 0) r.Day = day;
  }
}

}  // namespace

void Collect(Release& r, TagFacts& facts) {
  for (std::size_t i = 0; i < r.Tags.size(); ++i) CollectTag(r, i, facts);
  BackfillDate(r);
}

void LeadingGroup(Release& r) {
  // A group found elsewhere is kept; the site is only a substitute for a missing one.
  if (!r.Group.empty() || r.Site.empty()) return;
  std::size_t k = 0;
  while (k < r.Tags.size() && r.Tags[k].TagType() == Whitespace) ++k;
  if (k >= r.Tags.size() || r.Tags[k].TagType() != Meta) return;
  // A Meta tag must hold at least three values here: the text as written, the key and the value.
  // Comparing the value with r.Site makes sure the site being moved is the one this tag names. For
  // example, "[ABC]", "site", "ABC" makes ABC the group, while a "[[" opening leaves the site
  // alone.
  const std::vector<std::string>& v = r.Tags[k].Values();
  if (v[1] != "site" || v[2] != r.Site || !HasPrefix(v[0], "[") || HasPrefix(v[0], "[[") ||
      !GroupLike(v[2])) {
    return;
  }
  r.Group = std::move(r.Site);
  // A moved-from string has no specified content, so it is emptied explicitly.
  r.Site.clear();
}

}  // namespace tagsift::builder
