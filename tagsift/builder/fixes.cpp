// Tag fixes run before any field is filled: words inside the title that the lexers took
// for technical markers go back to being title text, and a few tags change kind.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "tagsift/builder/facts.hpp"
#include "tagsift/builder/kinds.hpp"
#include "tagsift/builder/steps.hpp"
#include "tagsift/text.hpp"

namespace tagsift::builder {
namespace {

using enum TagType;

constexpr KindSet kDelims = Kinds({Whitespace, Delim});
// Technical markers that are never a name's first word.
constexpr KindSet kNotFirst = Kinds(
    {Platform, Arch, Source, Resolution, Codec, HDR, Audio, Other, Cut, Edition, Language, Region});
// The run of markers just before the pivot that fixBad leaves alone.
constexpr KindSet kTrailingRun = Kinds({Language, Edition, Cut, Other, Collection, Delim, Source});
// Markers that are title words wherever they stand inside the title.
constexpr KindSet kTitleWords = Kinds({Language, Arch, Platform});
constexpr KindSet kIsolated = Kinds({Collection, Language, Other, Arch, Platform});

bool IsDelimTag(const Tag& t) { return In(t, kDelims); }

// The number of front tags, never past the list's end.
int FrontCount(const Release& r) { return std::clamp(r.End, 0, static_cast<int>(r.Tags.size())); }

int FirstNonDelim(const Release& r, int end) {
  for (int i = 0; i < end; ++i) {
    if (!IsDelimTag(r.Tags[i])) return i;
  }
  return -1;
}

std::optional<int> LastOfKind(const Release& r, int end, TagType kind) {
  for (int i = end - 1; i >= 0; --i) {
    if (r.Tags[i].TagType() == kind) return i;
  }
  return std::nullopt;
}

bool DelimEndsWith(const Release& r, int i, std::string_view s) {
  return i >= 0 && i < static_cast<int>(r.Tags.size()) && r.Tags[i].TagType() == Delim &&
         HasSuffix(r.Tags[i].Text(), s);
}

bool DelimStartsWith(const Release& r, int i, std::string_view s) {
  return i >= 0 && i < static_cast<int>(r.Tags.size()) && r.Tags[i].TagType() == Delim &&
         HasPrefix(r.Tags[i].Text(), s);
}

// A leading year is the title's first word, unless it stands in parentheses.
void FixFirstDate(Release& r, int end) {
  const std::optional<int> d = LastOfKind(r, end, Date);
  if (!d) return;
  if (FirstNonDelim(r, end) != *d) return;
  if (DelimEndsWith(r, *d - 1, "(")) return;
  MakeText(r, *d);
}

bool IsSpecial(const Release& r, int i, bool seriesFound, TagFacts& facts) {
  const Tag& t = r.Tags[i];
  // clang-format off
  switch (t.TagType()) {
    case Collection: {
      const std::string& c = facts.Normalize(r, i);
      return c == "CC" || c == "RED" || (c == "AMZN" && ToLower(t.Text()) == "amazon");
    }
    case Source:
      return t.Text() == "Web";
    case Cut:
      return t.Text() == "Uncut" || ToLower(t.Text()) == "dc";
    case Other: {
      const std::string& o = facts.Normalize(r, i);
      return o == "MD" || o == "RESTORATiON";
    }
    case Arch:
    case Platform:
      return seriesFound;
    default:
      return false;
  }
  // clang-format on
}

// Markers before the date or series that are too common as title words.
void FixSpecial(Release& r, int last, bool seriesFound, TagFacts& facts) {
  for (int i = last - 1; i >= 0; --i) {
    if (IsSpecial(r, i, seriesFound, facts)) MakeText(r, i);
  }
}

// A first word that names a technical marker is a title word.
void FixFirst(Release& r, int end) {
  const int i = FirstNonDelim(r, end);
  if (i < 0) return;
  if (In(r.Tags[i], kNotFirst)) MakeText(r, i);
}

// Markers between the first title word and the run of markers just before the pivot.
void FixBad(Release& r, int first, int titleEnd, TagFacts& facts) {
  int b = titleEnd;
  while (b > first && In(r.Tags[b - 1], kTrailingRun)) {
    --b;
  }
  for (int i = b - 1; i >= first; --i) {
    const Tag& t = r.Tags[i];
    if ((t.TagType() == Collection && facts.Normalize(r, i) != "IMAX") ||
        (t.TagType() == Other && facts.Normalize(r, i) != "REMiX") || In(t, kTitleWords)) {
      MakeText(r, i);
    }
  }
}

// A name without any title word takes its leading collection names as the title.
void FixNoText(Release& r, int titleEnd) {
  const int n = std::min(titleEnd + 1, static_cast<int>(r.Tags.size()));
  for (int i = 0; i < n; ++i) {
    if (r.Tags[i].TagType() == Text) return;
  }
  for (int i = 0; i < n; ++i) {
    if (r.Tags[i].TagType() == Collection) MakeText(r, i);
  }
}

// A marker with title words on both sides is a title word too.
void FixIsolated(Release& r, int end, TagFacts& facts) {
  for (int t = end - 2; t >= 1; --t) {
    const Tag& tag = r.Tags[t];
    if (!In(tag, kIsolated)) continue;
    int left = t - 2;
    while (left >= 0 && IsDelimTag(r.Tags[left])) --left;
    if (left < 0 || r.Tags[left].TagType() != Text) continue;
    int right = t + 2;
    while (right < end && IsDelimTag(r.Tags[right])) ++right;
    if (right >= end - 1 || r.Tags[right].TagType() != Text) continue;
    // Normalize() is Other() for an Other tag; for the other kinds it differs from Other()
    // only for "19XX"-like texts, never for "REMiX".
    if (facts.Normalize(r, t) != "REMiX") MakeText(r, t);
  }
}

bool Enclosed(const Release& r, int i, std::string_view open, std::string_view close) {
  return DelimEndsWith(r, i - 1, open) && DelimStartsWith(r, i + 1, close);
}

bool ExclusiveAudioAfter(const Release& r, int i, int end, TagFacts& facts) {
  for (int j = i + 1; j < end; ++j) {
    if (r.Tags[j].TagType() == Audio && facts.InfoExcl(r, j)) return true;
  }
  return false;
}

// Music names: track numbers are title words, "16bit" is an audio marker next to a
// music-only audio marker, a bootleg marker inside a band name is a word, and a lone
// "CBR" is the comic-book archive.
void FixMusic(Release& r, int end, const Finders& finders, TagFacts& facts) {
  bool exclusive = false;
  // Once no exclusive audio marker follows some tag, none follows any later one either:
  // the loop changes no tag after the current one.
  bool noneAfter = false;
  int audioCount = 0;
  int cbr = -1;
  for (int i = 0; i < end; ++i) {
    const Tag& t = r.Tags[i];
    if (t.TagType() == Audio) {
      if (facts.Normalize(r, i) == "CBR") cbr = i;
      if (!exclusive) exclusive = facts.InfoExcl(r, i);
      ++audioCount;
    }
    if (i > 0 && t.TagType() == Other && facts.Normalize(r, i) == "BOOTLEG") {
      if (!Enclosed(r, i, "-", "-") && !Enclosed(r, i, "(", ")")) MakeText(r, i);
      continue;
    }
    const bool single = t.SingleEp();
    const bool sixteen = t.TagType() == Arch && facts.Normalize(r, i) == "16bit";
    if (!single && !sixteen) continue;
    if (!exclusive) {
      if (noneAfter || !ExclusiveAudioAfter(r, i, end, facts)) {
        noneAfter = true;
        continue;
      }
      exclusive = true;
    }
    if (single) {
      MakeText(r, i);
    } else {
      r.Tags[i] = t.As(Audio, finders.Audio);
    }
  }
  if (cbr >= 0 && audioCount == 1) r.Tags[cbr] = r.Tags[cbr].As(Container, finders.Container);
}

// A number of three or four digits that TV groups wrote for season and episode ("416" is
// season 4, episode 16; "1003" season 10, episode 3). The text must be such a number and
// not a year.
bool PackedCode(const Tag& t) {
  if (t.TagType() != Text) return false;
  const std::string& s = t.Values()[0];
  if (s.size() < 3 || s.size() > 4) return false;
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (s.size() == 4 && (HasPrefix(s, "19") || HasPrefix(s, "20"))) return false;
  return Atoi(s.substr(s.size() - 2)) != 0;
}

// A broadcast source: a row of type episode or series, or one of no type at all but the web
// and the UMD movie disc (HDTV, PDTV, DSRiP, ...).
bool TVSource(const Release& r, int i, TagFacts& facts) {
  if (r.Tags[i].TagType() != Source) return false;
  const tagsift::Type type = facts.InfoType(r, i);
  if (type == tagsift::Type::Episode || type == tagsift::Type::Series) return true;
  if (type != tagsift::Type::Unknown || !facts.Info(r, i)) return false;
  const std::string& norm = facts.Normalize(r, i);
  return norm != "WEB" && norm != "UMDMOVIE";
}

// Packed episode codes: "Show.416.HDTV", "Show.1003.720p.HDTV", "Show.103.104.720p.HDTV",
// in a name with no other season or episode marker; the code follows the title and is
// followed, perhaps after a second code or a resolution, by a broadcast source.
void FixPackedCodes(Release& r, int end, TagFacts& facts) {
  int lastDate = -1;
  for (int i = 0; i < static_cast<int>(r.Tags.size()); ++i) {
    if (r.Tags[i].TagType() == Series) return;
    if (i < end && r.Tags[i].TagType() == Date) lastDate = i;
  }
  const auto skipDelims = [&](int i) {
    while (i < end && IsDelimTag(r.Tags[i])) ++i;
    return i;
  };
  bool titleSeen = false;
  for (int i = 0; i < end; ++i) {
    const Tag& t = r.Tags[i];
    if (!PackedCode(t) || !titleSeen || i < lastDate) {
      titleSeen = titleSeen || t.TagType() == Text;
      continue;
    }
    int j = skipDelims(i + 1);
    const int second = j < end && PackedCode(r.Tags[j]) ? j : -1;
    if (second >= 0) j = skipDelims(j + 1);
    if (j < end && r.Tags[j].TagType() == Resolution) j = skipDelims(j + 1);
    if (j >= end || !TVSource(r, j, facts)) {
      titleSeen = true;
      continue;
    }
    for (int k : {i, second}) {
      if (k < 0) continue;
      const std::string code = r.Tags[k].Values()[0];
      const std::size_t cut = code.size() - 2;
      r.Tags[k] = NewTag(Series, nullptr, {code, code.substr(0, cut), code.substr(cut)});
    }
    return;
  }
}

}  // namespace

void MakeText(Release& r, std::size_t i) { r.Tags[i] = r.Tags[i].As(TagType::Text, nullptr); }

void Init(Release& r, const Finders& finders, TagFacts& facts) {
  const int end = FrontCount(r);
  FixPackedCodes(r, end, facts);
  FixFirstDate(r, end);

  // The pivot: where the technical part of the name starts.
  const std::optional<int> date = LastOfKind(r, end, Date);
  const std::optional<int> series = LastOfKind(r, end, Series);
  int pivot = end;
  for (TagType kind : {Date, Source, Series, Version, Disc}) {
    if (const std::optional<int> p = LastOfKind(r, end, kind)) pivot = std::min(pivot, *p);
  }

  // Only the last front date stays a date; earlier ones are title words.
  if (date) {
    r.DatePositions.push_back(*date);
    for (int i = *date - 1; i >= 0; --i) {
      if (r.Tags[i].TagType() != Date) continue;
      MakeText(r, i);
      r.DatePositions.push_back(i);
    }
  }
  if (date || series) {
    const int last = date && series ? std::min(*date, *series) : date ? *date : *series;
    FixSpecial(r, last, series.has_value(), facts);
  }

  int titleEnd = pivot;
  while (titleEnd > 0 && r.Tags[titleEnd - 1].TagType() != Text) --titleEnd;
  for (int i = 0; i < titleEnd; ++i) {
    if (In(r.Tags[i], kTitleWords)) MakeText(r, i);
  }

  FixFirst(r, end);
  int firstText = end;
  for (int i = 0; i < end; ++i) {
    if (r.Tags[i].TagType() == Text) {
      firstText = i;
      break;
    }
  }
  FixBad(r, firstText, titleEnd, facts);
  FixNoText(r, titleEnd);
  FixIsolated(r, end, facts);
  FixMusic(r, end, finders, facts);
}

}  // namespace tagsift::builder
