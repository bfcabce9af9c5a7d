#pragma once
// Pieces shared by the built-in lexers.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/lex.hpp"
#include "tagsift/lexers/start.hpp"
#include "tagsift/regex.hpp"
#include "tagsift/taginfo/taginfo.hpp"
#include "tagsift/types.hpp"

namespace tagsift::lexers {

inline std::string Str(std::string_view s) { return std::string(s); }

// The table rows of a kind ("size" for Size, ...).
const taginfo::Rows& RowsOf(const taginfo::Table& infos, TagType kind);

// The rows' recognising expressions (own pattern, or the tag taken literally), in order.
std::vector<std::string> Expressions(const taginfo::Rows& rows);

// The leftmost match in text, or none. Most texts match none of the patterns tried on
// them: a yes/no without groups rules them out far more cheaply than a search for groups.
Match FindIfAny(const Regex& re, std::string_view text);

// A lexer name meets a named group it was not written for: a programming error.
[[noreturn]] void UnknownGroup(std::string_view name);

// The named-capture matcher (see NamedCaptureLexer): the first pattern whose leftmost
// match in work[i, n) has a named group with text decides. Each pattern is skipped when
// it cannot begin at work[i], and tried with a yes/no before its groups are read.
class Matcher {
 public:
  explicit Matcher(const std::vector<std::string>& patterns);
  NamedCapture operator()(std::string_view src, std::string_view work, std::size_t i,
                          std::size_t n) const;

 private:
  struct Step {
    lexers::Start Start;
    std::unique_ptr<Regex> Re;
    std::vector<std::pair<std::size_t, std::string>> Named;  // group index and name
  };
  std::vector<Step> steps_;
  Start any_;  // all patterns together
};

// When a lexer runs: once over the whole name before the scan, at every position of the scan,
// or at every position but the first.
enum class LexerRun { Scan, ScanNotFirst, Once };

std::shared_ptr<Lexer> MakeLexer(LexInitFunc init, LexFunc lex, LexerRun run);

}  // namespace tagsift::lexers
