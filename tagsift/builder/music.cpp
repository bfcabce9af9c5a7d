// Music titles: "Artist-Album-2019-GRP", "Artist_-_Album_(Mix_Name)-...".
#include "tagsift/builder/title.hpp"
#include "tagsift/normalize.hpp"

namespace tagsift::builder {
namespace {

using enum TagType;

struct Mix {
  std::string Text;
  std::size_t Next = 0;  // position after the tags the title took
};

// The title over the run from the first Text tag at or after pos over Delim, Text and
// REMiX tags, within the front tags.
Mix MixPart(const Patterns& p, const Release& r, std::size_t pos) {
  const std::size_t start = FirstOf(r, {Text}, pos);
  const std::size_t limit = std::min(static_cast<std::size_t>(std::max(r.End, 0)), r.Tags.size());
  std::size_t stop = start;
  while (stop < limit) {
    const Tag& t = r.Tags[stop];
    if (!t.Is({Delim, Text, Other}) || (t.Is({Other}) && t.Other() != "REMiX")) break;
    ++stop;
  }
  if (stop <= start) return Mix{"", start};
  const Taken t =
      Title(p, std::span<const Tag>(r.Tags).subspan(start, stop - start), {Text, Other});
  return Mix{t.Text, start + static_cast<std::size_t>(t.Count)};
}

bool Splits(std::string_view d) {
  return d.ends_with('(') || d == "__" || d.find_first_of("-~") != std::string_view::npos;
}

}  // namespace

int MusicTitles(const Patterns& p, Release& r) {
  const std::size_t n = r.Tags.size();
  const std::size_t front = std::min(static_cast<std::size_t>(std::max(r.End, 0)), n);

  const Mix head = MixPart(p, r, 0);
  r.Title = head.Text;
  if (const Split s = FindSeparator(r.Title, {" - ", "--", "~", "-"}, true)) {
    std::string rest = TrimLeft(std::string_view(r.Title).substr(s.At + s.Size), IsBreakDelim);
    r.Artist = TrimRight(std::string_view(r.Title).substr(0, s.At), IsTitleTrimDelim);
    r.Title = std::move(rest);
  }
  std::size_t last = head.Next;

  // A year after the title is stepped over; then a delimiter decides what follows.
  std::size_t pos = head.Next;
  bool dated = false;
  auto delimAhead = [&] {
    if (pos < n && r.Tags[pos].Is({Date})) {
      ++pos;
      dated = true;
    }
    return pos < n && r.Tags[pos].Is({Delim});
  };

  if (delimAhead()) {
    std::string d = r.Tags[pos].Text();
    bool more = true;
    if (r.Artist.empty() && d.ends_with('(')) {
      // "Artist (Part) Title".
      const Mix s1 = MixPart(p, r, pos + 1);
      const Mix s2 = MixPart(p, r, s1.Next);
      if (!s1.Text.empty() && !s2.Text.empty()) {
        r.Artist = r.Title;
        r.Title = "(" + s1.Text + ") " + s2.Text;
        pos = last = s2.Next;
        more = delimAhead();
        if (more) d = r.Tags[pos].Text();
      }
    }
    if (more) {
      bool took = false;
      if (r.Artist.empty() && (dated || d.starts_with(')'))) {
        // "Artist-2019-Title" or "Artist (Info) Title": the first part was the artist.
        const Mix m = MixPart(p, r, pos + 1);
        if (!m.Text.empty()) {
          r.Artist = std::move(r.Title);
          r.Title = m.Text;
          last = m.Next;
          took = true;
        }
      }
      // The part after the delimiter is the subtitle, unless it just became the title.
      if (!took && r.Subtitle.empty() && Splits(d) && pos + 1 < front &&
          r.Tags[pos + 1].Is({Text})) {
        const Mix m = MixPart(p, r, pos + 1);
        r.Subtitle = m.Text;
        last = m.Next;
      }
    }
  }

  if (!r.Artist.empty() && r.Subtitle.empty()) {
    if (const Split s = FindSeparator(r.Artist, {" - ", "--", "~"}, true)) {
      r.Subtitle = std::move(r.Title);
      r.Title = TrimLeft(std::string_view(r.Artist).substr(s.At + s.Size), IsBreakDelim);
      r.Artist = TrimRight(std::string_view(r.Artist).substr(0, s.At), IsTitleTrimDelim);
    }
  }
  return static_cast<int>(last);
}

}  // namespace tagsift::builder
