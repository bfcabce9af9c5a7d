// The first two once-lexers: surrounding whitespace and a file extension at the very end.
#include <memory>

#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/reutil/reutil.hpp"

namespace tagsift {

using lexers::Str;

namespace {

// Every group of a match after the whole match, "" for one that took no part.
std::vector<std::string> Values(const Match& m) {
  std::vector<std::string> v;
  v.reserve(m.Count());
  for (std::size_t k = 0; k < m.Count(); ++k) v.push_back(Str(m[k]));
  return v;
}

}  // namespace

std::shared_ptr<Lexer> NewTrimWhitespaceLexer() {
  // Tab, LF, FF, CR, blank, U+2B50 and U+FE0F (a star and an emoji variation selector).
  const std::string w = "(\t|\n|\f|\r| |\xE2\xAD\x90|\xEF\xB8\x8F)+";
  const std::string atStart = std::string("^").append(w);
  auto front = std::make_shared<const Regex>(atStart);
  auto back = std::make_shared<const Regex>(w + "$");
  const lexers::Start first = lexers::Start::Of(atStart);
  lexers::ByteSet last;  // the last byte of each alternative
  for (unsigned b : {9u, 10u, 12u, 13u, 32u, 0x90u, 0x8Fu}) last.set(b);
  LexFunc lex = [=](std::string_view src, std::string_view, std::vector<Tag>& fr,
                    std::vector<Tag>& bk, std::size_t i, std::size_t n) {
    if (first.Possible(src.substr(0, n), i)) {
      if (const Match m = lexers::FindIfAny(*front, src.substr(i, n - i))) {
        fr.push_back(NewTag(TagType::Whitespace, nullptr, {Str(m[0]), Str(m[1])}));
        i += m.Len();
      }
    }
    if (n > i && last.test(static_cast<unsigned char>(src[n - 1]))) {
      if (const Match m = lexers::FindIfAny(*back, src.substr(i, n - i))) {
        bk.push_back(NewTag(TagType::Whitespace, nullptr, {Str(m[0]), Str(m[1])}));
        n -= m.Len();
      }
    }
    return LexResult{i, n, true};
  };
  return lexers::MakeLexer(nullptr, std::move(lex), lexers::LexerRun::Once);
}

std::shared_ptr<Lexer> NewExtLexer() {
  struct State {
    std::unique_ptr<Regex> Re;
    taginfo::FinderPtr Finder;
  };
  auto st = std::make_shared<State>();
  LexInitFunc init = [st](const taginfo::Table& infos, const DelimPtr&, const ShortTagsPtr&) {
    const taginfo::Rows& rows = lexers::RowsOf(infos, TagType::Ext);
    // Only the end is anchored: the leftmost extension that ends the name wins, so
    // "Title.tar.gz" gives ".tar.gz".
    st->Re = std::make_unique<Regex>("(?i:\\." + reutil::Taginfo("$", rows) + ")");
    st->Finder = taginfo::Find(rows);
  };
  LexFunc lex = [st](std::string_view src, std::string_view, std::vector<Tag>&,
                     std::vector<Tag>& bk, std::size_t i, std::size_t n) {
    const std::string_view stretch = src.substr(i, n - i);
    if (stretch.find('.') == std::string_view::npos) return LexResult{i, n, true};
    if (const Match m = lexers::FindIfAny(*st->Re, stretch)) {
      bk.push_back(NewTag(TagType::Ext, st->Finder, Values(m)));
      n -= m.Len();
    }
    return LexResult{i, n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Once);
}

}  // namespace tagsift
