// The series scan lexer (season and episode markers such as "S01E02", "1x02", "Season 2",
// possibly split into series, version, source, disc and date tags) and the episode lexer
// (a bare number after a spaced hyphen, "Show - 05").
#include <memory>

#include <fmt/format.h>

#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/text.hpp"

namespace tagsift {

using lexers::Str;

namespace {

std::string_view Trim(std::string_view s, std::string_view chars) {
  const std::size_t b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(chars) - b + 1);
}

// The longest episode range read as one ("E01-E24" is a season's worth).
constexpr std::int64_t kMaxRange = 100;

struct SeriesState {
  explicit SeriesState(const std::vector<std::string>& patterns) : Match(patterns) {}

  lexers::Matcher Match;
  Regex SeasonItem{R"((?i)s(\d?\d))"};
  Regex EpisodeItem{R"((?i)[\-\._ ]?e(\d{1,5}))"};
  Regex DiscPrefix{"(?i)^disc|disk|dvd|d"};
  Regex ShortTail{R"(^[\-\._ ]{1,3}\d{1,3}$)"};
  taginfo::FinderPtr Source;
};

}  // namespace

const std::vector<std::string>& SeriesPatterns() {
  static const std::vector<std::string> kPatterns = {
      R"((?i)^s(?P<s>[0-8]?\d)[\-\._ ]?(?:e(?P<e>\d{1,5})(?P<R>-e?(?P<r>\d{1,5}))?)?\b)",
      R"((?i)^s(?P<s>[0-8]?\d)(?P<m>(?:[\-\._ ]?e\d{1,5}){1,5})\b)",
      R"((?i)^(?P<S>(?:s[0-8]?\d){2,4})\b)",
      R"((?i)^(?P<s>[0-8]?\d)x(?P<e>\d{1,3})\b)",
      // Season and episode words of several languages ("Saison5.Episode5-8",
      // "Staffel.2.Folge.3").
      R"((?i)^(?:series|season|saison|staffel|temporada|seizoen|stagione|sezon|s[æe]son|)"
      R"(s[äa]song|sesong|s)[\-\._ ]?(?P<s>[0-8]?\d)(?:[\-\._ ]?(?:episode|[ée]pisode|ep|)"
      R"(folge|cap[ií]tulo|cap|aflevering|episodio|odcinek|afsnit|avsnitt)[\-\._ ]?)"
      R"((?P<e>\d{1,5})(?P<R> ?- ?(?:e(?:p(?:isode)?)?)?(?P<r>\d{1,5}))?)?\b)",
      R"((?i)^vol(?:ume)?[\-\._ ]?(?P<s>\d{1,3}))"
      R"((?:[\-\._ ]?(?:number|no)[\-\._ ]?(?P<e>\d{1,5}))\b)",
      R"((?i)^e(?:p(?:s|isodes?)?[\-\._ ]{0,3})?(?P<e>\d{1,5}))"
      R"((?:(?P<R> ?- ?(?:e(?:p(?:isode)?)?)?(?P<r>\d{1,5}))|[\-\._ ]{1,3}\d{1,3})?\b)",
      R"((?i)^(?P<e>\d{1,5})(?P<v>v[\-\._ ]?\d+(?:\.\d){0,2})\b)",
      R"((?i)^(?:series|season|s)[\-\._ ]?(?P<s>[0-8]?\d)[\-\._ ]?)"
      R"((?P<d>(?:disc|disk|dvd|d)[\-\._ ]?(?:\d{1,3}))\b)",
      R"((?i)^s(?P<s>(?:19|20)\d\d)e(?P<e>\d{2,4})\b)",
      // Seasons past 89 or written with a leading zero, only with an episode ("S135E01").
      R"((?i)^s(?P<s>\d{2,3})[\-\._ ]?e(?P<e>\d{1,5})(?P<R>-e?(?P<r>\d{1,5}))?\b)",
      // "Cap.102": season 1, episode 2.
      R"((?i)^cap[\-\._ ]?(?P<c>\d{3,4})\b)",
      // An episode word of another language alone ("Folge.3", "Episodio 12").
      R"((?i)^(?:[ée]pisode|folge|cap[ií]tulo|aflevering|episodio|odcinek|afsnit|avsnitt))"
      R"([\-\._ ]{0,3}(?P<e>\d{1,4})(?P<R> ?- ?(?P<r>\d{1,4}))?\b)",
  };
  return kPatterns;
}

std::shared_ptr<Lexer> NewSeriesLexer(const std::vector<std::string>& patterns) {
  auto st = std::make_shared<SeriesState>(patterns);
  LexInitFunc init = [st](const taginfo::Table& infos, const DelimPtr&, const ShortTagsPtr&) {
    st->Source = taginfo::Find(lexers::RowsOf(infos, TagType::Source));
  };
  LexFunc lex = [st](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
    const NamedCapture c = st->Match(src, work, i, n);
    if (!c.Ok) return LexResult{i, n, false};
    std::string_view s, e, seasons, episodes, v, d, range, last;
    for (const auto& [name, value] : c.Pairs) {
      if (name.size() != 1) lexers::UnknownGroup(name);
      // clang-format off
      switch (name[0]) {
        case 's':
          s = value;
          break;
        case 'e':
          e = value;
          break;
        case 'S':
          seasons = value;
          break;
        case 'm':
          episodes = value;
          break;
        case 'v':
          v = value;
          break;
        case 'd':
          d = value;
          break;
        case 'R':
          range = value;
          break;
        case 'r':
          last = value;
          break;
        case 'c':  // a season and a two-digit episode written as one number
          s = value.substr(0, value.size() - 2);
          e = value.substr(value.size() - 2);
          break;
        default:
          lexers::UnknownGroup(name);
      }
      // clang-format on
    }
    std::size_t end = c.I;
    std::string_view text = c.Text;
    // An episode range ("E05-08", "E01-E03") counts when it runs forward over a plausible
    // stretch; otherwise what follows the first episode is left to the other lexers.
    const std::int64_t first = Atoi(e);
    const std::int64_t lastEp = Atoi(last);
    const bool isRange = !range.empty() && lastEp > first && lastEp - first <= kMaxRange;
    // A lone episode keeps the short number it always took with it ("E05-03").
    if (!range.empty() && !isRange && !(s.empty() && st->ShortTail.Test(range))) {
      end -= range.size();
      text.remove_suffix(range.size());
    }
    if (!s.empty() || !e.empty()) {
      // Version and disc come off the end of the covered text. They are read from the work
      // text, so that is where they are compared ("05v_2" holds "v 2").
      std::string_view covered = work.substr(i, text.size());
      if (!v.empty() && HasSuffix(covered, v)) covered.remove_suffix(v.size());
      if (!d.empty() && HasSuffix(covered, d)) covered.remove_suffix(d.size());
      std::vector<std::string> vals = {Str(text.substr(0, covered.size())), Str(s)};
      if (!episodes.empty()) {
        for (const Match& m : st->EpisodeItem.FindAll(episodes)) vals.push_back(Str(m[1]));
      } else {
        vals.push_back(Str(e));
      }
      if (isRange) {
        for (std::int64_t k = first + 1; k <= lastEp; ++k) {
          vals.push_back(fmt::format("{:0{}}", k, e.size()));
        }
      }
      fr.push_back(NewTag(TagType::Series, nullptr, std::move(vals)));
    }
    if (!v.empty()) fr.push_back(NewTag(TagType::Version, nullptr, {Str(v), Str(v)}));
    if (!d.empty()) {
      const Match p = st->DiscPrefix.Find(d);
      const std::size_t plen = p ? p.Len() : 0;
      const std::string prefix = ToUpper(d.substr(0, plen));
      const std::string_view rest = d.substr(plen);
      // The number without the delimiter the pattern allows before it ("D-02" is disc 2).
      const std::string number = Str(Trim(rest, " \t\n\f\r-._"));
      if (prefix == "DVD") {
        fr.push_back(NewTag(TagType::Source, st->Source, {"DVD", "DVD"}));
        fr.push_back(NewTag(TagType::Disc, nullptr, {Str(rest), "DVD", number}));
      } else {
        fr.push_back(NewTag(TagType::Disc, nullptr, {Str(d), prefix, number}));
      }
    }
    for (const Match& m : st->SeasonItem.FindAll(seasons)) {
      fr.push_back(NewTag(TagType::Series, nullptr, {Str(m[0]), Str(m[1]), ""}));
    }
    // "S1998E01", "S2014E18": the season is a year.
    if (s.size() == 4 && (HasPrefix(s, "19") || HasPrefix(s, "20"))) {
      fr.push_back(NewTag(TagType::Date, nullptr, {"", Str(s), "", ""}));
    }
    return LexResult{end, n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Scan);
}

namespace {

// The name begins with a bracketed word ("[Grp] ", the fansub group) and a word of title
// text stands right before position i, after a delimiter.
bool AfterFansubTitle(std::string_view src, const std::vector<Tag>& fr, std::size_t i) {
  if (i == 0 || (src[i - 1] != ' ' && src[i - 1] != '_' && src[i - 1] != '.')) return false;
  std::size_t k = 0;
  while (k < fr.size() && fr[k].TagType() == TagType::Whitespace) ++k;
  if (k >= fr.size() || fr[k].TagType() != TagType::Meta || fr[k].Values()[1] != "site" ||
      !HasPrefix(fr[k].Values()[0], "[")) {
    return false;
  }
  std::size_t t = fr.size();
  while (t > k + 1 && fr[t - 1].TagType() == TagType::Delim) --t;
  return t > k + 1 && fr[t - 1].TagType() == TagType::Text;
}

}  // namespace

std::shared_ptr<Lexer> NewEpisodeLexer() {
  struct State {
    Regex Number{R"(^(\d{1,4})(\b|[\._ ]?[\-\[\]\(\)\{\}]))"};
    Regex LookBack{R"(-[\-\._ ]{1,3}$)"};
    Regex Bracket{R"(^[\._ ]*[\[\(])"};
    Regex BracketYear{R"(^[\._ ]*[\[\(](?:19|20)\d\d(?:[\]\)]|$))"};
  };
  auto st = std::make_shared<State>();
  LexFunc lex = [st](std::string_view src, std::string_view, std::vector<Tag>& fr,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
    if (i >= n || src[i] < '0' || src[i] > '9') return LexResult{i, n, false};
    // After a spaced hyphen: "Show - 05", not "Show-05"; or, in a name led by a bracketed
    // group, between the title and a bracket: "[Grp] Show 679 [720p]".
    const bool spaced = st->LookBack.Test(src.substr(0, i));
    if (!spaced && !AfterFansubTitle(src, fr, i)) return LexResult{i, n, false};
    const Match m = lexers::FindIfAny(st->Number, src.substr(i, n - i));
    if (!m) return LexResult{i, n, false};
    const std::size_t p = i + m.Len(1);
    if (p < src.size() && src[p] == ',') return LexResult{i, n, false};  // "05, 06"
    if (!spaced) {
      const std::string_view after = src.substr(p, n - p);
      // "Title 2 (2019)" is a title and a year.
      if (!st->Bracket.Test(after) || st->BracketYear.Test(after)) return LexResult{i, n, false};
    }
    const std::string num = Str(m[1]);
    fr.push_back(NewTag(TagType::Series, nullptr, {num, "", num}));
    if (m.Len(2) > 0) fr.push_back(NewTag(TagType::Delim, nullptr, {Str(m[2]), Str(m[2])}));
    return LexResult{i + m.Len(), n, true};
  };
  return lexers::MakeLexer(nullptr, std::move(lex), lexers::LexerRun::Scan);
}

}  // namespace tagsift
