#include "tagsift/lexers/common.hpp"

#include <fmt/format.h>

#include "tagsift/fatal.hpp"
#include "tagsift/text.hpp"

namespace tagsift::lexers {

const taginfo::Rows& RowsOf(const taginfo::Table& infos, TagType kind) {
  return taginfo::RowsOf(infos, ToLower(String(kind)));
}

std::vector<std::string> Expressions(const taginfo::Rows& rows) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const taginfo::Row& row : rows) out.push_back(row->RE());
  return out;
}

void UnknownGroup(std::string_view name) {
  Fatal(fmt::format("unknown capture group {}", Quote(name)));
}

Match FindIfAny(const Regex& re, std::string_view text) {
  if (!re.Test(text)) return Match();
  return re.Find(text);
}

Matcher::Matcher(const std::vector<std::string>& patterns) {
  // One matcher per pattern, tried in order, is the same as one over the whole list: the
  // first pattern that yields named text decides.
  for (const std::string& p : patterns) {
    steps_.push_back({Start::Of(p), std::make_shared<const Regex>(p), NamedCaptureLexer({p})});
  }
  std::vector<const Start*> starts;
  for (const Step& s : steps_) starts.push_back(&s.start);
  any_ = Start::Union(starts);
}

NamedCapture Matcher::operator()(std::string_view src, std::string_view work, std::size_t i,
                                 std::size_t n) const {
  const std::string_view stretch = work.substr(0, n);
  if (!any_.Possible(stretch, i)) return NamedCapture{{}, {}, i, n, false};
  for (const Step& s : steps_) {
    if (!s.start.Possible(stretch, i) || !s.test->Test(work.substr(i, n - i))) continue;
    NamedCapture c = s.match(src, work, i, n);
    if (c.ok) return c;
  }
  return NamedCapture{{}, {}, i, n, false};
}

std::shared_ptr<Lexer> MakeLexer(LexInitFunc init, LexFunc lex, bool notFirst, bool once) {
  return std::make_shared<TagLexer>(std::move(init), std::move(lex), notFirst, once);
}

}  // namespace tagsift::lexers
