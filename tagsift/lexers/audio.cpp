// The audio and genre scan lexers: audio formats with an attached channel layout ("DD5.1"),
// and genres in parentheses or in the few bare forms the table allows.
#include <memory>

#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/lexers/rows.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/reutil/reutil.hpp"
#include "tagsift/text.hpp"

namespace tagsift {

using lexers::Str;

namespace {

std::vector<std::string> TagValues(const Match& m) {
  std::vector<std::string> v;
  v.reserve(m.Count());
  for (std::size_t k = 0; k < m.Count(); ++k) v.push_back(Str(m[k]));
  return v;
}

}  // namespace

std::shared_ptr<Lexer> NewAudioLexer() {
  struct State {
    std::unique_ptr<lexers::RowAlternation> Rows;
    taginfo::FinderPtr AudioFinder;
    taginfo::FinderPtr ChannelFinder;
  };
  auto st = std::make_shared<State>();
  LexInitFunc init = [st](const taginfo::Table& infos, const DelimPtr&, const ShortTagsPtr&) {
    const taginfo::Rows& audio = lexers::RowsOf(infos, TagType::Audio);
    const taginfo::Rows& channels = lexers::RowsOf(infos, TagType::Channels);
    // Channel layouts by their tag texts, any "." also written as "_", " " or nothing.
    std::vector<std::string> layouts;
    for (const taginfo::Row& row : channels) {
      layouts.push_back(Replace(row->Tag(), ".", R"([\._ ]?)", -1));
    }
    // The channel layout is the last group.
    const std::string tail =
        R"((?:[\-\._ ]?()" + reutil::Join(false, layouts) + R"())?(?:\b|[\-\._ ]))";
    st->Rows = std::make_unique<lexers::RowAlternation>("(?i)^", lexers::Expressions(audio), tail);
    st->AudioFinder = taginfo::Find(audio);
    st->ChannelFinder = taginfo::Find(channels);
  };
  LexFunc lex = [st](std::string_view src, std::string_view, std::vector<Tag>& fr,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
    const auto m = st->Rows->Find(src.substr(i, n - i));
    if (!m || (*m)[1].empty()) return LexResult{i, n, false};
    const std::string_view whole = (*m)[0];
    const std::string_view layout = m->back();
    std::string_view audio = whole;
    std::string_view after;  // a delimiter the match took after the channels
    if (!layout.empty()) {
      // A delimiter between audio and channels stays with the audio: "DD+.5.1" gives
      // "DD+." and "5.1". One after them ("DD5.1_", where "_" is no word boundary) gets a
      // tag of its own, so that no text is covered twice.
      const auto begin = static_cast<std::size_t>(layout.data() - whole.data());
      audio = whole.substr(0, begin);
      after = whole.substr(begin + layout.size());
    }
    fr.push_back(NewTag(TagType::Audio, st->AudioFinder, {Str(audio), Str((*m)[1])}));
    if (!layout.empty()) {
      fr.push_back(NewTag(TagType::Channels, st->ChannelFinder, {Str(layout), Str(layout)}));
    }
    if (!after.empty()) fr.push_back(NewTag(TagType::Delim, nullptr, {Str(after), Str(after)}));
    return LexResult{i + (*m)[0].size(), n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Scan);
}

std::shared_ptr<Lexer> NewGenreLexer() {
  struct State {
    std::unique_ptr<lexers::RowAlternation> Paren;
    std::unique_ptr<Regex> LookBack;
    std::unique_ptr<Regex> Bare;
    taginfo::FinderPtr Finder;
    lexers::Start BareStart;
  };
  auto st = std::make_shared<State>();
  LexInitFunc init = [st](const taginfo::Table& infos, const DelimPtr&, const ShortTagsPtr&) {
    const taginfo::Rows& rows = lexers::RowsOf(infos, TagType::Genre);
    std::vector<std::string> res;
    std::vector<std::string> bare;
    for (const taginfo::Row& row : rows) {
      res.push_back(row->RE());
      if (!row->Other().empty()) bare.push_back(row->Other());
    }
    const std::string body = R"(\(?()" + reutil::Join(false, res) + R"()\s*\))";
    st->Paren = std::make_unique<lexers::RowAlternation>(R"((?i)^\(?)", res, R"(\s*\))");
    st->LookBack = std::make_unique<Regex>(R"((?i)\(\s*)" + body + "$");
    const std::string barePattern = "(?i)^(" + reutil::Join(false, bare) + R"()\b)";
    st->Bare = std::make_unique<Regex>(barePattern);
    st->Finder = taginfo::Find(rows);
    st->BareStart = lexers::Start::Of(barePattern);
  };
  LexFunc lex = [st](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                     std::vector<Tag>&, std::size_t i, std::size_t n) {
    // A genre counts in parentheses only: the name up to the match must open one.
    if (const auto m = st->Paren->Find(src.substr(i, n - i))) {
      const std::size_t len = (*m)[0].size();
      if (st->LookBack->Test(src.substr(0, i + len))) {
        std::vector<std::string> values(m->begin(), m->end());
        fr.push_back(NewTag(TagType::Genre, st->Finder, std::move(values)));
        return LexResult{i + len, n, true};
      }
    }
    if (!st->BareStart.Possible(work.substr(0, n), i)) return LexResult{i, n, false};
    const Match m = lexers::FindIfAny(*st->Bare, work.substr(i, n - i));
    if (!m || m.Len() == 0) return LexResult{i, n, false};
    fr.push_back(NewTag(TagType::Genre, st->Finder, TagValues(m)));
    return LexResult{i + m.Len(), n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Scan);
}

}  // namespace tagsift
