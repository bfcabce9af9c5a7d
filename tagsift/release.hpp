#pragma once
// What a release name reads as: its type, titles and technical fields, plus the tags it
// was built from.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tagsift/tag.hpp"
#include "tagsift/types.hpp"

namespace tagsift {

struct Release {
  tagsift::Type Type = tagsift::Type::Unknown;
  std::string Artist;
  std::string Title;
  std::string Subtitle;
  std::string Alt;
  std::string Platform;
  std::string Arch;
  std::string Source;
  std::string Resolution;
  std::string Collection;
  std::int64_t Year = 0;
  std::int64_t Month = 0;
  std::int64_t Day = 0;
  std::int64_t Series = 0;
  std::int64_t Episode = 0;
  std::string Version;
  std::string Disc;
  std::vector<std::string> Codec;
  std::vector<std::string> HDR;
  std::vector<std::string> Audio;
  std::string Channels;
  std::vector<std::string> Other;
  std::vector<std::string> Cut;
  std::vector<std::string> Edition;
  std::vector<std::string> Language;
  std::string Size;
  std::string Region;
  std::string Container;
  std::string Genre;
  std::string ID;
  std::string Group;
  std::vector<std::string> Meta;  // "key:value"
  std::string Site;
  std::string Sum;
  std::string Pass;
  bool Req = false;
  std::string Ext;

  // The tags after all re-typing; positions in them of date tags and of unused text.
  std::vector<Tag> Tags;
  std::vector<int> DatePositions;
  std::vector<int> UnusedPositions;
  // Position in tags of the first tag taken from the right-hand end of the name.
  int End = 0;

  // The name again: the covered text of every tag.
  std::string String() const;
  // Every tag printed with the verb 'e', 'o' or 's'; 'q' quotes the name; others give "".
  std::string Format(char verb) const;
  std::vector<Tag> Dates() const;
  std::vector<Tag> Unused() const;
  // (season, episode) pairs of all series tags, ranges written with "-" filled in, sorted.
  std::vector<std::pair<std::int64_t, std::int64_t>> SeriesEpisodes() const;
};

}  // namespace tagsift
