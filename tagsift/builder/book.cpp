// Book and audiobook titles: "Author - Title; Subtitle", strategy guides.
#include <tuple>

#include "tagsift/builder/title.hpp"
#include "tagsift/normalize.hpp"

namespace tagsift::builder {
namespace {

using enum TagType;

// Splits s at the cut: the part before, trimmed on its right, and the part after, trimmed
// on its left.
std::pair<std::string, std::string> CutAt(std::string_view s, Split c, DelimTest beforeTrim,
                                          DelimTest afterTrim) {
  return {TrimRight(s.substr(0, c.At), beforeTrim), TrimLeft(s.substr(c.At + c.Size), afterTrim)};
}

}  // namespace

int BookTitles(const Patterns& p, Release& r) {
  const std::size_t n = r.Tags.size();
  std::string joined;
  auto add = [&](const std::string& part) {
    if (part.empty()) return;
    if (!joined.empty()) joined += ' ';
    joined += part;
  };
  std::size_t last = 0;
  for (std::size_t i = 0; i < n;) {
    const Tag& t = r.Tags[i];
    if (!t.Is({Text, Platform, Arch, Other, Region}) ||
        (t.Is({Other}) && t.InfoType() != Type::Book)) {
      ++i;
      continue;
    }
    if (t.Is({Other}) && t.Other() == "Strategy.Guide") {
      add(t.TextReplace(".", " ", -1));
      last = i + 1;
      i += 2;
      continue;
    }
    const Taken part = Title(p, TagsFrom(r, i), {Text, Platform, Arch, Region});
    add(part.Text);
    // A book-type Other word that no title takes must not stop the walk.
    if (part.Count > 0) last = i + static_cast<std::size_t>(part.Count);
    i += static_cast<std::size_t>(std::max(part.Count, 1));
  }
  r.Title = std::move(joined);

  if (const std::size_t semi = r.Title.rfind(';'); semi != std::string::npos) {
    std::tie(r.Title, r.Subtitle) =
        CutAt(r.Title, Split{semi, 1}, IsTitleTrimDelim, IsTitleTrimDelim);
  }
  if (r.Artist.empty()) {
    if (const Split s = FindSeparator(r.Title, {" - ", "--", "~"}, false)) {
      std::tie(r.Artist, r.Title) = CutAt(r.Title, s, IsTitleTrimDelim, IsBreakDelim);
    }
  }
  if (r.Subtitle.empty()) {
    if (const Split s = FindSeparator(r.Title, {" - ", "--", "~"}, false)) {
      std::tie(r.Title, r.Subtitle) = CutAt(r.Title, s, IsBreakDelim, IsTitleTrimDelim);
    }
  }
  if (r.Artist.empty()) {
    // "Author-Title", but not "Book 1-2" or "Title-2".
    if (const Split s = FindSeparator(r.Title, {"-"}, true)) {
      auto [author, rest] = CutAt(r.Title, s, IsTitleTrimDelim, IsBreakDelim);
      if (!p.DigSuf.Test(author) && !p.DigPre.Test(rest)) {
        r.Artist = std::move(author);
        r.Title = std::move(rest);
      }
    }
  }
  return static_cast<int>(last);
}

}  // namespace tagsift::builder
