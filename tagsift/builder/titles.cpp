// Titles by release type, and the leftover words.
#include <algorithm>

#include "tagsift/builder/title.hpp"
#include "tagsift/normalize.hpp"

namespace tagsift::builder {
namespace {

using enum TagType;

// A title of the kinds from the first tag of one of them; returns the position after it.
int FirstTitle(const Patterns& p, Release& r, Kinds kinds) {
  const std::size_t first = FirstOf(r, kinds);
  const Taken t = Title(p, TagsFrom(r, first), kinds);
  r.Title = t.Text;
  return static_cast<int>(first) + t.Count;
}

// "Title~Subtitle" when no other rule found a subtitle.
void TildeSubtitle(Release& r) {
  const std::size_t at = r.Title.rfind('~');
  if (at == std::string::npos) return;
  r.Subtitle = TrimLeft(std::string_view(r.Title).substr(at + 1), IsTitleTrimDelim);
  r.Title = TrimRight(std::string_view(r.Title).substr(0, at), IsTitleTrimDelim);
}

// A box set: "Name.The.Complete.Collection.EXTENDED.DVD9" keeps "Name" as the title and
// makes the box name and its edition the subtitle.
int BoxSet(const Patterns& p, Release& r, int first, int e) {
  const int n = static_cast<int>(r.Tags.size());
  if (r.Disc.empty() || e >= n || !r.Tags[e].Is({Cut, Edition})) return e;
  int the = -1;
  for (int i = e - 2; i >= e - 8 && i > first; --i) {
    if (MustNormalize(r.Tags[i].Text()) == "the") {
      the = i;
      break;
    }
  }
  if (the < 0) return e;
  const std::string box = Title(p, std::span<const Tag>(r.Tags).subspan(the, e - the), {Text}).Text;
  std::string_view rest = r.Title;
  if (rest.ends_with(box)) rest.remove_suffix(box.size());
  r.Title = TrimRight(rest, IsTitleTrimDelim);
  const Taken edition = Title(p, TagsFrom(r, e), {Text, Cut, Edition});
  r.Subtitle = TrimRight(box + " " + edition.Text, IsBreakDelim);
  return e + edition.Count;
}

// The episode title after the season marker (or after the full date of a daily show);
// words between the show title and the marker are left over.
int EpisodeTitles(const Patterns& p, Release& r) {
  const std::size_t n = r.Tags.size();
  std::size_t pos = static_cast<std::size_t>(MovieTitles(p, r));
  const TagType marker = r.Month != 0 && r.Day != 0 ? Date : Series;
  for (; pos < n && !r.Tags[pos].Is({marker}); ++pos) {
    if (r.Tags[pos].Is({Text})) r.UnusedPositions.push_back(static_cast<int>(pos));
  }
  if (pos == n) return static_cast<int>(n);
  ++pos;
  while (pos < n && r.Tags[pos].Is({Delim, Source, Resolution, Collection, Date, Series, Version,
                                    Disc, Other, Cut, Edition, Language, Container})) {
    ++pos;
  }
  if (pos == n || !r.Tags[pos].Is({Text})) return static_cast<int>(pos);
  const Taken t = Title(p, TagsFrom(r, pos), {Text});
  r.Subtitle = t.Text;
  return static_cast<int>(pos) + t.Count;
}

// "Title AKA Other Title".
void AkaSplit(Release& r) {
  constexpr std::string_view kAKA = " AKA ";
  if (!r.Alt.empty()) return;
  const std::size_t at = r.Title.find(kAKA);
  if (at == std::string::npos || r.Title.find(kAKA, at + kAKA.size()) != std::string::npos) {
    return;
  }
  std::string before = r.Title.substr(0, at);
  std::string after = r.Title.substr(at + kAKA.size());
  if (before.empty() || after.empty()) return;
  r.Title = std::move(before);
  r.Alt = std::move(after);
}

}  // namespace

int MovieTitles(const Patterns& p, Release& r) {
  const int n = static_cast<int>(r.Tags.size());
  const int first = static_cast<int>(FirstOf(r, {Text}));
  const int e = FirstTitle(p, r, {Text});
  const int date = static_cast<int>(FirstOf(r, {Date}));
  const int res = static_cast<int>(FirstOf(r, {Resolution}));
  if (date == n || res == n || res - date <= 2) return BoxSet(p, r, first, e);

  // "Title.2019.Subtitle.1080p": words between the year and the resolution.
  bool between = true;
  for (int i = date + 1; i < res; ++i) {
    between = between && r.Tags[i].Is({Delim, Text, Cut, Edition});
  }
  if (between) {
    const int start = static_cast<int>(FirstOf(r, {Text, Cut, Edition}, date + 1));
    if (start < res - 1) {
      const auto stretch = std::span<const Tag>(r.Tags).subspan(start, res - 1 - start);
      r.Subtitle = Title(p, stretch, {Text, Cut, Edition}).Text;
    }
  }
  if (r.Subtitle.empty()) TildeSubtitle(r);
  return std::min(e, res);
}

int Titles(const Patterns& p, Release& r) {
  switch (r.Type) {
    case Type::App:
    case Type::Game:
      return FirstTitle(p, r, {Text, Date});
    case Type::Audiobook:
    case Type::Book:
      return BookTitles(p, r);
    case Type::Episode:
    case Type::Series: {
      const int n = EpisodeTitles(p, r);
      AkaSplit(r);
      return n;
    }
    case Type::Movie: {
      const int n = MovieTitles(p, r);
      AkaSplit(r);
      return n;
    }
    case Type::Music:
      return MusicTitles(p, r);
    default:
      return FirstTitle(p, r, {Text});
  }
}

void Unused(const Patterns& p, Release& r, int pos) {
  const int n = static_cast<int>(r.Tags.size());
  for (int i = std::max(pos, 0); i < n; ++i) {
    if (r.Tags[i].Is({Text})) r.UnusedPositions.push_back(i);
  }
  if (r.UnusedPositions.empty()) return;
  // The last leftover word is often a checksum or a group name the lexers did not know.
  const std::string last = r.Tags[r.UnusedPositions.back()].Text();
  const bool hasDigit = last.find_first_of("0123456789") != std::string::npos;
  if (r.Sum.empty() && last.size() == 8 && hasDigit && p.Sum.Test(last)) {
    r.Sum = last;
    r.UnusedPositions.pop_back();
  } else if (r.Group.empty() && !p.Digits.Test(last)) {
    r.Group = last;
    r.UnusedPositions.pop_back();
  }
}

}  // namespace tagsift::builder
