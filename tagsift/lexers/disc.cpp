// The disc scan lexers: a medium glued to a year ("2CD2019", "WEB2019") and disc counts or
// numbers ("CD1", "Disc.1", "2.Discs", "2xCD", "2xDVD9").
#include <memory>

#include <fmt/format.h>

#include "tagsift/fatal.hpp"
#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/text.hpp"

namespace tagsift {

using lexers::Str;

// Each character of a match falls inside d, s or y. NewDiscSourceYearLexer relies on that, since
// it builds its tags from these groups alone and a separator between them would be lost. The web
// row takes years from 2000 to 2099, so "WEB1999" does not match.
const std::vector<std::string>& DiscSourceYearPatterns() {
  static const std::vector<std::string> kPatterns = {
      R"((?i)^(?P<d>[2-9])?(?P<s>cd|ep|lp|dvd|vls|vinyl)(?P<y>(?:19|20)\d\d)\b)",
      R"((?i)^(?P<s>web)(?P<y>20\d\d)\b)",
  };
  return kPatterns;
}

// The group names steer NewDiscLexer: c is the count or number, t a type, x a medium that comes
// without a type, and z the DVD9 size. The dvd row leaves out a lone 5 or 9, so "DVD5" is not read
// as disc 5, while "DVD15" is disc 15.
const std::vector<std::string>& DiscPatterns() {
  static const std::vector<std::string> kPatterns = {
      R"((?i)^(?P<t>d)(?:is[ck][\-\._ ])?(?P<c>\d{1,3})\b)",
      R"((?i)^(?P<c>\d{1,3})[\-\._ ]?di(?P<t>s)[ck]s?\b)",
      R"((?i)^(?P<t>cd)[\-\._ ]?(?P<c>\d{1,2})\b)",
      R"((?i)^(?P<t>dvd)[\-\._ ]?(?P<c>[1-46-8]|[12]\d)\b)",
      R"((?i)^(?P<c>\d{1,2})(?P<t>x(?:dvd9))\b)",
      R"((?i)^(?P<c>[2-9])(?P<z>dvd9)\b)",
      R"((?i)^(?P<c>\d{1,2})(?P<t>x(?:cd|ep|lp|dvda|dvd|vls|vinyl)s?)\b)",
      R"((?i)^(?P<c>\d{1,2})(?P<x>(?:cd|ep|lp|dvda|dvd|vls|vinyl)s?)\b)",
      R"((?i)^(?:(?P<x>cd)s)(?P<c>\d{1,2})\b)",
      R"((?i)^(?P<c>[2-9])(?P<x>cds)\b)",
  };
  return kPatterns;
}

std::shared_ptr<Lexer> NewDiscSourceYearLexer(const std::vector<std::string>& patterns) {
  struct State {
    explicit State(const std::vector<std::string>& p) : Match(p) {}
    lexers::Matcher Match;
    taginfo::FinderPtr Source;
  };
  // Both closures hold this one State: init fills Source from the table and lex reads it, so init
  // has to run first.
  auto st = std::make_shared<State>(patterns);
  LexInitFunc init = [st](const taginfo::Table& infos, const DelimPtr&, const ShortTagsPtr&) {
    st->Source = taginfo::Find(lexers::RowsOf(infos, TagType::Source));
  };
  LexFunc lex = [st](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
    const NamedCapture c = st->Match(src, work, i, n);
    if (!c.Ok) return LexResult{i, n, false};
    std::string d, s, y;
    for (const auto& [name, value] : c.Pairs) {
      if (name == "d") {
        d = value;
      } else if (name == "s") {
        s = value;
      } else if (name == "y") {
        y = value;
      } else {
        lexers::UnknownGroup(name);
      }
    }
    // "2CD2019" gives Disc "2", Source "CD" and Date "2019", in the order they stand in the name.
    // Without a leading digit there is no Disc tag.
    if (!d.empty()) fr.push_back(NewTag(TagType::Disc, nullptr, {d, "X", d}));
    fr.push_back(NewTag(TagType::Source, st->Source, {s, s}));
    fr.push_back(NewTag(TagType::Date, nullptr, {y, y, "", ""}));
    return LexResult{c.I, n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Scan);
}

std::shared_ptr<Lexer> NewDiscLexer(const std::vector<std::string>& patterns) {
  struct State {
    explicit State(const std::vector<std::string>& p) : Match(p) {}
    lexers::Matcher Match;
    // The ^ binds to dvd alone; the other alternatives can hit anywhere in the text.
    Regex Type{"(?i)^dvd|cd|d|s|x"};
    taginfo::FinderPtr Source;
    taginfo::FinderPtr Size;
  };
  auto st = std::make_shared<State>(patterns);
  LexInitFunc init = [st](const taginfo::Table& infos, const DelimPtr&, const ShortTagsPtr&) {
    st->Source = taginfo::Find(lexers::RowsOf(infos, TagType::Source));
    st->Size = taginfo::Find(lexers::RowsOf(infos, TagType::Size));
  };
  LexFunc lex = [st](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
    const NamedCapture c = st->Match(src, work, i, n);
    if (!c.Ok) return LexResult{i, n, false};
    const std::string_view text = c.Text;
    std::string count, type, medium, size;
    for (const auto& [name, value] : c.Pairs) {
      if (name == "c") {
        count = value;
      } else if (name == "t") {
        type = ToUpper(value);
      } else if (name == "x") {
        medium = ToUpper(value);
      } else if (name == "z") {
        type.assign(1, 'Z');
        size = ToUpper(value);
      } else {
        lexers::UnknownGroup(name);
      }
    }
    // "XCD" is a count of media ("X"), "DISC" a disc number ("D"), "S" a number of discs.
    if (!type.empty()) {
      // Only the length of the leftmost hit counts. "2xCD" has type "XCD" and hits "x", length 1,
      // which leaves "X"; "CD1" hits "CD", length 2, and keeps "CD". The min stops resize from
      // padding a shorter type with NUL bytes.
      if (const Match m = st->Type.Find(text)) type.resize(std::min(type.size(), m.Len()));
    }
    // The split falls one byte after the count, also where no "x" stands there ("2CD"
    // gives "2C" and "D").
    const std::size_t k = std::min(count.size() + 1, text.size());
    // "2xCD" has count "2" and splits at 2 into "2x" and "CD". The two halves always add up to the
    // whole text, so the tags made from them lose no character.
    const std::string head = Str(text.substr(0, k));
    const std::string rest = Str(text.substr(k));
    if (type.empty()) {
      // Reached through the x group. For "2CD" the rest is just "D", so the Source value comes
      // from medium, "CD".
      fr.push_back(NewTag(TagType::Disc, nullptr, {head, "X", count}));
      fr.push_back(NewTag(TagType::Source, st->Source, {rest, medium}));
    } else if (type == "X" && ToUpper(rest) == "DVD9") {
      // Has to be tested before the plain "X" branch: "2xDVD9" is shortened to "X" as well, but
      // its "DVD9" is tagged as a size, not a source.
      fr.push_back(NewTag(TagType::Disc, nullptr, {head, "X", count}));
      fr.push_back(NewTag(TagType::Size, st->Size, {rest, rest}));
    } else if (type == "X") {
      fr.push_back(NewTag(TagType::Disc, nullptr, {head, "X", count}));
      fr.push_back(NewTag(TagType::Source, st->Source, {rest, rest}));
    } else if (type == "Z") {
      // "3DVD9" splits into "3D" and "VD9", so the value looked up is the captured size and not
      // the rest.
      fr.push_back(NewTag(TagType::Disc, nullptr, {head, "X", count}));
      fr.push_back(NewTag(TagType::Size, st->Size, {rest, size}));
    } else if (type == "D" || type == "S") {
      // One tag covers the whole text here: "Disc.1" gives "D" and "1", "2.Discs" gives "S" and
      // "2".
      fr.push_back(NewTag(TagType::Disc, nullptr, {Str(text), type, count}));
    } else if (type == "CD" || type == "DVD" || type == "DVDA") {
      // Here the medium comes first, so the split follows the type's length and not the count's.
      // "CD.1" gives Source "CD" and Disc ".1" with number "1"; the separator stays in the disc's
      // text.
      const std::size_t t = std::min(type.size(), text.size());
      fr.push_back(NewTag(TagType::Source, st->Source, {Str(text.substr(0, t)), type, type}));
      fr.push_back(NewTag(TagType::Disc, nullptr, {Str(text.substr(t)), type, count}));
    } else {
      // Reached when a t group in the given patterns yields a type that no branch above handles,
      // so a new pattern may need a new branch.
      Fatal(fmt::format("unknown type {}", Quote(type)));
    }
    return LexResult{c.I, n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Scan);
}

}  // namespace tagsift
