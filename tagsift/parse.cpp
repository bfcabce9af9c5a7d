/*
 * Cuts a release name into tags and hands them to a builder that makes the Release. The
 * once-lexers run first and can narrow the stretch from both ends; Next then works through the
 * rest from left to right, one step at a time. Tags found on the way collect in a front list and a
 * back list, which are joined at the end. Lexers are set up when the parser is made, and parsing
 * itself leaves the parser unchanged.
 */
#include "tagsift/parse.hpp"

#include <array>
#include <iterator>

#include "tagsift/build.hpp"
#include "tagsift/fatal.hpp"
#include "tagsift/normalize.hpp"
#include "tagsift/reutil/reutil.hpp"
#include "tagsift/text.hpp"

namespace tagsift {
namespace {

constexpr std::string_view kEllipsis = "...";

// IsAnyDelim per byte; bytes of 128 and above never are delimiters.
constexpr std::array<bool, 256> kDelimByte = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 128; ++c) t[c] = IsAnyDelim(static_cast<char32_t>(c));
  return t;
}();

bool DelimAt(std::string_view s, std::size_t i) {
  return kDelimByte[static_cast<unsigned char>(s[i])];
}

std::string DelimPattern() {
  std::vector<std::string> chars;
  for (int c = 0; c <= 254; ++c) {
    if (IsAnyDelim(static_cast<char32_t>(c))) chars.emplace_back(1, static_cast<char>(c));
  }
  return "^((?:" + reutil::Join(true, chars) + ")+)";
}

// Collects the words of one to four bytes from the tags, in upper case, leaving out HDR rows and
// words with "$". A tag "WEB-DL" would add "WEB" and "DL".
ShortTags ShortTagSet(const taginfo::Table& infos) {
  const std::string hdr = ToLower(String(TagType::HDR));
  ShortTags set;
  for (const auto& [kind, rows] : infos) {
    if (kind == hdr) continue;
    for (const taginfo::Row& row : rows) {
      const std::string_view tag = row->Tag();
      std::size_t start = 0;
      // The extra step at i == tag.size() closes the last word, which has no delimiter after it.
      for (std::size_t i = 0; i <= tag.size(); ++i) {
        if (i < tag.size() && !DelimAt(tag, i)) continue;
        const std::string_view word = tag.substr(start, i - start);
        if (!word.empty() && word.size() < 5 && word.find('$') == std::string_view::npos) {
          set.Add(ToUpper(word));
        }
        start = i + 1;
      }
    }
  }
  return set;
}

}  // namespace

std::unique_ptr<TagParser> NewTagParser(const taginfo::Table& infos,
                                        const std::vector<std::shared_ptr<Lexer>>& lexers) {
  std::unique_ptr<TagParser> p(new TagParser());
  p->delim_ = std::make_shared<const Regex>(DelimPattern());
  p->shortTags_ = std::make_shared<const ShortTags>(ShortTagSet(infos));
  // The order of the list matters: within each group the lexers run in this order, and in Next the
  // first to accept wins. The delimiter expression and the short tags must exist by now, as
  // Initialize receives both.
  for (const std::shared_ptr<Lexer>& lexer : lexers) {
    LexerSetup setup = lexer->Initialize(infos, p->delim_, p->shortTags_);
    if (setup.Once) {
      p->once_.push_back(std::move(setup.Lex));
    } else {
      p->multi_.push_back(std::move(setup.Lex));
      // Runs parallel to multi_, so both must grow together.
      p->notFirst_.push_back(setup.NotFirst);
    }
  }
  if (BuilderPtr b = DefaultBuilder()) {
    BuilderPtr prepared = b->Init(infos);
    p->builder_ = prepared ? prepared : b;
  }
  return p;
}

// Takes one step from i, which must be below n, and returns the position after it. Text no lexer
// accepts becomes a Text tag up to the next delimiter.
std::size_t TagParser::Next(std::string_view name, std::string_view work, std::size_t i,
                            std::size_t n, std::vector<Tag>& front, std::vector<Tag>& back,
                            bool& started) const {
  // An ellipsis before a delimiter run: "...." is "..." and ".".
  if (n - i >= kEllipsis.size() && name.substr(i, kEllipsis.size()) == kEllipsis) {
    front.push_back(
        NewTag(TagType::Delim, nullptr, {std::string(kEllipsis), std::string(kEllipsis)}));
    return i + kEllipsis.size();
  }
  // Only dots at the very start of a step count as an ellipsis; in " ..." the blank comes first
  // and all four bytes make one tag.
  if (DelimAt(name, i)) {
    std::size_t j = i + 1;
    while (j < n && DelimAt(name, j)) ++j;
    const std::string run(name.substr(i, j - i));
    front.push_back(NewTag(TagType::Delim, nullptr, {run, run}));
    return j;
  }
  for (std::size_t k = 0; k < multi_.size(); ++k) {
    if (notFirst_[k] && !started) continue;
    const std::size_t before = front.size();
    const LexResult r = multi_[k](name, work, front, back, i, n);
    if (!r.Ok) continue;
    // Without progress the loop in Parse would never end.
    if (r.I <= i) Fatal("lexer accepted without covering any text");
    // Delimiters, and lexers that add only to back, do not count as a start, so the notFirst_
    // lexers stay off after them.
    if (front.size() > before) started = true;
    return r.I;
  }
  std::size_t j = i + 1;
  while (j < n && !DelimAt(name, j)) ++j;
  const std::string word(name.substr(i, j - i));
  front.push_back(NewTag(TagType::Text, nullptr, {word, word}));
  started = true;
  return j;
}

Parsed TagParser::Parse(std::string_view name) const {
  // Each replacement is one byte for one byte, so a position means the same in name and work.
  std::string work(name);
  for (char& c : work) {
    if (c == '_' || c == ',' || c == '+') c = ' ';
  }
  // Lexers search many stretches of these two texts: check their UTF-8 once.
  const SubjectScope scope(name, work);
  std::vector<Tag> front;
  std::vector<Tag> back;
  std::size_t i = 0;
  std::size_t n = name.size();
  for (const LexFunc& lex : once_) {
    // Ok is not looked at here: a once-lexer that finds nothing must hand back i and n as it got
    // them.
    const LexResult r = lex(name, work, front, back, i, n);
    if (r.I > r.N || r.N > name.size()) Fatal("once-lexer left an invalid stretch");
    i = r.I;
    n = r.N;
  }
  // Room for a tag per word and per delimiter run, as most words give one tag: a long
  // name then fills the list without moving it again and again.
  std::size_t runs = 0;
  // Counts the changes between word and delimiter: "The.Movie" gives 3. The test k == i comes
  // first, so the byte before the stretch is not read.
  for (std::size_t k = i; k < n; ++k) runs += k == i || DelimAt(name, k) != DelimAt(name, k - 1);
  front.reserve(front.size() + runs + back.size());
  bool started = false;
  while (i < n) i = Next(name, work, i, n, front, back, started);
  Parsed out;
  out.End = static_cast<int>(front.size());
  out.Tags = std::move(front);
  // The back list is added in reverse: front a, b and back x, y give a, b, y, x, with End 2
  // marking where the back tags begin.
  out.Tags.insert(out.Tags.end(), std::make_move_iterator(back.rbegin()),
                  std::make_move_iterator(back.rend()));
  return out;
}

Release TagParser::ParseRelease(std::string_view name) const {
  Parsed p = Parse(name);
  if (!builder_) {
    // Without a builder the release still carries the tags.
    Release r;
    r.Tags = std::move(p.Tags);
    r.End = p.End;
    return r;
  }
  return builder_->Build(std::move(p.Tags), p.End);
}

std::unique_ptr<TagParser> NewDefaultParser() {
  return NewTagParser(taginfo::All(), DefaultLexers());
}

BuilderPtr DefaultBuilder() {
  // Built on the first call and then shared by the parsers made later.
  static const BuilderPtr kBuilder = NewTagBuilder();
  return kBuilder;
}

const TagParser& DefaultParser() {
  static const std::unique_ptr<TagParser> kParser = NewDefaultParser();
  return *kParser;
}

Release ParseString(std::string_view name) { return DefaultParser().ParseRelease(name); }

}  // namespace tagsift
