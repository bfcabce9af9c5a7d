/*
 * Hands a lexer's step and flags to its caller once the lexer is prepared, and builds matchers
 * from lists of patterns. The patterns are compiled once, when a matcher is built; each call then
 * only searches the stretch it is given.
 */
#include "tagsift/lex.hpp"
#include "tagsift/lexers/lexers.hpp"

namespace tagsift {

LexerSetup TagLexer::Initialize(const taginfo::Table& infos, const DelimPtr& delim,
                                const ShortTagsPtr& shortTags) {
  // Init may be empty, and calling an empty std::function throws. It runs before Lex is handed
  // out, so state the two share is filled first.
  if (Init) Init(infos, delim, shortTags);
  return {Lex, Once, NotFirst};
}

NamedCaptureFunc NamedCaptureLexer(const std::vector<std::string>& patterns) {
  struct Compiled {
    std::unique_ptr<Regex> Re;
    std::vector<std::pair<std::size_t, std::string>> Named;  // group index and name
  };
  // Shared because std::function needs a copyable closure, and the unique_ptr in Compiled rules
  // out copying the vector.
  auto compiled = std::make_shared<std::vector<Compiled>>();
  for (const std::string& p : patterns) {
    Compiled c{std::make_unique<Regex>(p), {}};
    const std::vector<std::string>& names = c.Re->GroupNames();
    for (std::size_t k = 1; k < names.size(); ++k) {
      if (!names[k].empty()) c.Named.emplace_back(k, names[k]);
    }
    if (!c.Named.empty()) compiled->push_back(std::move(c));
  }
  return [compiled](std::string_view src, std::string_view work, std::size_t i,
                    std::size_t n) -> NamedCapture {
    const std::string_view stretch = work.substr(i, n - i);
    for (const Compiled& c : *compiled) {
      const Match m = c.Re->Find(stretch);
      if (!m) continue;
      NamedCapture out;
      for (const auto& [k, name] : c.Named) {
        // The name is stored as a view into the compiled patterns, so a result must not outlive
        // the matcher and its copies.
        if (const std::string_view v = m[k]; !v.empty()) out.Pairs.emplace_back(name, v);
      }
      if (out.Pairs.empty()) continue;
      const std::size_t len = m.Len(0);
      out.Text = src.substr(i, len);
      out.I = i + len;
      out.N = n;
      out.Ok = true;
      return out;
    }
    return NamedCapture{{}, {}, i, n, false};
  };
}

std::vector<std::shared_ptr<Lexer>> DefaultLexers() {
  // The parser sorts them into once and scan lexers by their own flags.
  return BuiltinLexers();
}

}  // namespace tagsift
