#pragma once
// An alternation of table rows, head + "(" + row1|row2|... + ")" + tail, anchored at the
// start of the text. Rather than one large pattern it is matched row by row: only the rows
// that can begin with the text's first two bytes are tried, in table order, each with a
// small pattern of its own, and the first that matches is the row the whole alternation
// takes (leftmost-first). Failing candidates cost a quick yes/no, and the groups are
// extracted from one small pattern instead of the whole table.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/lexers/start.hpp"
#include "tagsift/regex.hpp"

namespace tagsift::lexers {

class RowAlternation {
 public:
  // head: flags and anchor ("(?i)^"); tail: what follows the alternation ("\\b").
  RowAlternation(std::string head, const std::vector<std::string>& rows, std::string tail);
  RowAlternation(const RowAlternation&) = delete;
  RowAlternation& operator=(const RowAlternation&) = delete;

  // The whole pattern's groups for its match at the start of text, numbered as in the
  // whole pattern: 0 the match, 1 the row's text, then the rows' own groups across all
  // rows, then the tail's groups; "" for a group that took no part. None without a match.
  std::optional<std::vector<std::string_view>> Find(std::string_view text) const;

  const std::string& Pattern() const { return pattern_; }
  // False when the rows are matched as one pattern after all.
  bool ByRow() const { return whole_ == nullptr; }

 private:
  struct Row {
    std::string Pattern;
    lexers::Start Start;
    std::size_t Groups = 0;  // the row's own groups
    std::size_t Offset = 0;  // where they are numbered in the whole pattern, after group 1
    std::string Literal;     // the row's text when the row is a literal (\Q...\E)
    mutable std::once_flag Once;
    mutable std::unique_ptr<Regex> Re;  // compiled on first use
  };

  // What follows the alternation, when it is one of the two simple tails.
  enum class Tail { Other, Boundary, BoundaryOrDelim };

  // A literal row against ASCII text: the lengths of the whole match and of the row's
  // text, or none. Exactly what the row's pattern gives there.
  std::optional<std::pair<std::size_t, std::size_t>> LiteralMatch(const Row& row,
                                                                  std::string_view text) const;

  const Regex& RegexOf(const Row& row) const;
  // The row's own pattern at the start of text, its groups numbered as in the whole.
  std::optional<std::vector<std::string_view>> MatchRow(const Row& row,
                                                        std::string_view text) const;

  std::string pattern_;
  std::vector<std::unique_ptr<Row>> rows_;
  std::size_t rowGroups_ = 0;
  bool fold_ = false;
  std::size_t longest_ = 0;  // the longest literal row
  Tail tail_ = Tail::Other;
  std::size_t tailGroups_ = 0;
  // A row that can begin with a given ASCII byte, and the bytes that can follow it there.
  struct Candidate {
    std::uint16_t RowIndex;
    bool Alone;  // the byte can be a whole match by itself
    ByteSet After;
  };
  // The candidates in table order by the first byte.
  std::array<std::vector<Candidate>, 128> byFirst_;
  std::vector<std::uint16_t> nonAscii_;  // the rows that can begin with a non-ASCII byte
  Start any_;                            // all rows together: most words are ruled out at once
  // The whole pattern, for rows that cannot be matched one by one.
  std::unique_ptr<Regex> whole_;
};

}  // namespace tagsift::lexers
