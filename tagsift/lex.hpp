#pragma once
// Lexers recognise one family of items in a release name and turn them into tags. The tag
// parser runs a few of them once over the whole name (they peel items off both ends) and
// tries the others, in a fixed order, at the start of every word.
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tagsift/regex.hpp"
#include "tagsift/tag.hpp"
#include "tagsift/taginfo/taginfo.hpp"

namespace tagsift {

// Upper-cased short words of the table's tag texts: a bracketed word or a group name that
// is one of them is really a tag.
class ShortTags {
 public:
  void Add(std::string word) { words_.insert(std::move(word)); }
  bool Contains(std::string_view word) const { return words_.find(word) != words_.end(); }
  std::size_t size() const { return words_.size(); }
  const std::set<std::string, std::less<>>& Words() const { return words_; }

 private:
  std::set<std::string, std::less<>> words_;
};

using DelimPtr = std::shared_ptr<const Regex>;
using ShortTagsPtr = std::shared_ptr<const ShortTags>;

struct LexResult {
  std::size_t I;  // first position not yet covered
  std::size_t N;  // end of the part not yet covered
  bool Ok;        // accepted
};

// One lexing step over the name (src) and its work text (the name with "_", "," and "+"
// as blanks, same length). front holds the tags made from the left, back those peeled off
// the right-hand end (rightmost first); [i, n) is what is not yet covered. A step that
// accepts appends its tags and returns the new i (and, for once-lexers, n); one that
// declines leaves the lists alone and returns i, n and false.
using LexFunc =
    std::function<LexResult(std::string_view src, std::string_view work, std::vector<Tag>& front,
                            std::vector<Tag>& back, std::size_t i, std::size_t n)>;

struct LexerSetup {
  LexFunc Lex;
  bool Once = false;
  bool NotFirst = false;
};

class Lexer {
 public:
  virtual ~Lexer() = default;
  // Prepares the lexer for a table, the parser's delimiter-run pattern and short-tag set.
  virtual LexerSetup Initialize(const taginfo::Table& infos, const DelimPtr& delim,
                                const ShortTagsPtr& shortTags) = 0;
};

using LexInitFunc = std::function<void(const taginfo::Table& infos, const DelimPtr& delim,
                                       const ShortTagsPtr& shortTags)>;

// The lexer every built-in lexer is made of: an optional preparation step that fills state
// shared with Lex (written only there), the step itself and its two flags.
class TagLexer : public Lexer {
 public:
  TagLexer(LexInitFunc init, LexFunc lex, bool notFirst, bool once)
      : Init(std::move(init)), Lex(std::move(lex)), NotFirst(notFirst), Once(once) {}

  LexerSetup Initialize(const taginfo::Table& infos, const DelimPtr& delim,
                        const ShortTagsPtr& shortTags) override;

  LexInitFunc Init;
  LexFunc Lex;
  bool NotFirst = false;  // not tried before the scan's first non-delimiter tag
  bool Once = false;      // runs once over the whole name instead of at each word
};

// What a named-capture matcher found: the covered source text, the (name, value) pairs of
// the named groups that matched non-empty text (values from the work text), and the
// position after the match.
struct NamedCapture {
  std::string_view Text;
  std::vector<std::pair<std::string_view, std::string_view>> Pairs;
  std::size_t I = 0;
  std::size_t N = 0;
  bool Ok = false;
};

using NamedCaptureFunc = std::function<NamedCapture(std::string_view src, std::string_view work,
                                                    std::size_t i, std::size_t n)>;

// A matcher over the patterns in order (patterns without named groups are dropped): the
// first whose leftmost match in work[i, n) has a named group with text decides.
NamedCaptureFunc NamedCaptureLexer(const std::vector<std::string>& patterns);

// The built-in lexers in the order that decides which family wins when several could
// claim the same text.
std::vector<std::shared_ptr<Lexer>> DefaultLexers();

}  // namespace tagsift
