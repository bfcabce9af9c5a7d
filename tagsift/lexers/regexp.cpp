// Scan lexers built from the table rows of one kind: the alternation of the rows' patterns,
// anchored at the word, the first row in table order winning.
#include <memory>

#include "tagsift/lexers/common.hpp"
#include "tagsift/lexers/lexers.hpp"
#include "tagsift/lexers/rows.hpp"

namespace tagsift {

using lexers::Str;

namespace {

struct KindState {
  std::unique_ptr<lexers::RowAlternation> Rows;
  taginfo::FinderPtr Finder;

  // The pattern is flags + "(" + the rows' expressions + ")" + tail.
  void Build(const taginfo::Table& infos, TagType kind, bool caseInsensitive,
             const std::string& tail) {
    const taginfo::Rows& kindRows = lexers::RowsOf(infos, kind);
    Rows = std::make_unique<lexers::RowAlternation>(caseInsensitive ? "(?i)^" : "^",
                                                    lexers::Expressions(kindRows), tail);
    Finder = taginfo::Find(kindRows);
  }
};

// The covered text, then group 1 (the tag text) and the groups of the row patterns.
std::vector<std::string> TagValues(std::string_view covered,
                                   const std::vector<std::string_view>& groups) {
  std::vector<std::string> v;
  v.reserve(groups.size());
  v.push_back(Str(covered));
  for (std::size_t k = 1; k < groups.size(); ++k) v.push_back(Str(groups[k]));
  return v;
}

}  // namespace

std::shared_ptr<Lexer> NewRegexpLexer(TagType kind, bool caseInsensitive) {
  auto st = std::make_shared<KindState>();
  LexInitFunc init = [st, kind, caseInsensitive](const taginfo::Table& infos, const DelimPtr&,
                                                 const ShortTagsPtr&) {
    st->Build(infos, kind, caseInsensitive, R"(\b)");
  };
  LexFunc lex = [st, kind](std::string_view src, std::string_view work, std::vector<Tag>& fr,
                           std::vector<Tag>&, std::size_t i, std::size_t n) {
    const auto m = st->Rows->Find(work.substr(i, n - i));
    if (!m || (*m)[0].empty()) return LexResult{i, n, false};
    const std::size_t len = (*m)[0].size();
    // The covered text as it stands in the name; the groups as the work text reads.
    fr.push_back(NewTag(kind, st->Finder, TagValues(src.substr(i, len), *m)));
    return LexResult{i + len, n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Scan);
}

std::shared_ptr<Lexer> NewRegexpSourceLexer(TagType kind, bool caseInsensitive) {
  auto st = std::make_shared<KindState>();
  LexInitFunc init = [st, kind, caseInsensitive](const taginfo::Table& infos, const DelimPtr&,
                                                 const ShortTagsPtr&) {
    st->Build(infos, kind, caseInsensitive, R"((?:\b|[\-\._ ]))");
  };
  // The source, not the work text: "+" ends tags such as "HDR10+" and "ATV+".
  LexFunc lex = [st, kind](std::string_view src, std::string_view, std::vector<Tag>& fr,
                           std::vector<Tag>&, std::size_t i, std::size_t n) {
    const auto m = st->Rows->Find(src.substr(i, n - i));
    if (!m || (*m)[1].empty()) return LexResult{i, n, false};
    const std::size_t l0 = (*m)[0].size();
    const std::size_t l1 = (*m)[1].size();
    if (l0 == l1) {
      fr.push_back(NewTag(kind, st->Finder, TagValues(src.substr(i, l0), *m)));
    } else {
      // The tag text ended without a word boundary and took one delimiter with it.
      const std::string tag = Str(src.substr(i, l1));
      const std::string delim = Str(src.substr(i + l1, l0 - l1));
      fr.push_back(NewTag(kind, st->Finder, {tag, tag}));
      fr.push_back(NewTag(TagType::Delim, nullptr, {delim, delim}));
    }
    return LexResult{i + l0, n, true};
  };
  return lexers::MakeLexer(std::move(init), std::move(lex), lexers::LexerRun::Scan);
}

}  // namespace tagsift
