/*
 * Shares the groundwork that the lexers build on. Matcher compiles a list of patterns once, then
 * tries them in order at a position and returns the named pieces of the first one that yields
 * text, with the position after it. The other functions fetch table rows and their expressions,
 * and MakeLexer wraps an init and a lex function into a TagLexer.
 */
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
  for (const std::string& p : patterns) {
    Step step{Start::Of(p), std::make_unique<Regex>(p), {}};
    const std::vector<std::string>& names = step.Re->GroupNames();
    for (std::size_t k = 1; k < names.size(); ++k) {
      if (!names[k].empty()) step.Named.emplace_back(k, names[k]);
    }
    // A pattern without named groups never yields anything.
    if (!step.Named.empty()) steps_.push_back(std::move(step));
  }
  // Pointers into steps_ are taken only after it has stopped growing; taken inside the loop above,
  // a reallocation would leave them dangling.
  std::vector<const Start*> starts;
  for (const Step& s : steps_) starts.push_back(&s.Start);
  any_ = Start::Union(starts);
}

NamedCapture Matcher::operator()(std::string_view src, std::string_view work, std::size_t i,
                                 std::size_t n) const {
  // Cut at n but not at i, so that i stays a valid offset for Possible. The regexes get the
  // stretch that begins at i instead, which lets their ^ match there.
  const std::string_view upToEnd = work.substr(0, n);
  if (!any_.Possible(upToEnd, i)) return NamedCapture{{}, {}, i, n, false};
  const std::string_view stretch = work.substr(i, n - i);
  for (const Step& s : steps_) {
    if (!s.Start.Possible(upToEnd, i)) continue;
    const Match m = FindIfAny(*s.Re, stretch);
    if (!m) continue;
    NamedCapture out;
    for (const auto& [k, name] : s.Named) {
      if (const std::string_view v = m[k]; !v.empty()) out.Pairs.emplace_back(name, v);
    }
    if (out.Pairs.empty()) continue;  // every named group empty: the next pattern
    // Matching ran on work, but the text is cut from src at the same offsets, so the two must line
    // up byte for byte. The match's own start is not consulted, so patterns need a leading ^.
    out.Text = src.substr(i, m.Len());
    out.I = i + m.Len();
    out.N = n;
    out.Ok = true;
    return out;
  }
  return NamedCapture{{}, {}, i, n, false};
}

std::shared_ptr<Lexer> MakeLexer(LexInitFunc init, LexFunc lex, LexerRun run) {
  return std::make_shared<TagLexer>(std::move(init), std::move(lex), run == LexerRun::ScanNotFirst,
                                    run == LexerRun::Once);
}

}  // namespace tagsift::lexers
