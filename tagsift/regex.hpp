#pragma once
// Regular expressions with RE2 syntax and semantics, applied to exactly the text given:
// "^", "$" and "\b" see nothing outside it. Invalid UTF-8 reads as U+FFFD per byte, so
// ".", "[^...]" and counted repeats step over a bad byte as over any character; all
// positions reported are byte offsets into the text as given.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace tagsift {

inline constexpr std::size_t kNoPos = static_cast<std::size_t>(-1);

struct Span {
  std::size_t Begin = kNoPos;
  std::size_t End = kNoPos;

  bool Matched() const { return Begin != kNoPos; }
  std::size_t size() const { return Matched() ? End - Begin : 0; }
};

// One match: span 0 is the whole match, span k group k.
class Match {
 public:
  Match() = default;
  Match(std::string_view text, std::vector<Span> spans) : text_(text), spans_(std::move(spans)) {}

  explicit operator bool() const { return !spans_.empty(); }
  // Number of spans: the whole match plus every group.
  std::size_t Count() const { return spans_.size(); }
  const Span& At(std::size_t k) const { return spans_.at(k); }
  // Group k's text; "" for a group that took no part.
  std::string_view operator[](std::size_t k) const;
  std::size_t Begin(std::size_t k = 0) const { return spans_.at(k).Begin; }
  std::size_t End(std::size_t k = 0) const { return spans_.at(k).End; }
  std::size_t Len(std::size_t k = 0) const { return spans_.at(k).size(); }

 private:
  std::string_view text_;
  std::vector<Span> spans_;
};

class Regex {
 public:
  // A pattern that does not compile is a programming error: the program stops.
  explicit Regex(std::string_view pattern);
  // nullptr and the engine's message in *error when the pattern does not compile.
  static std::unique_ptr<Regex> Compile(std::string_view pattern, std::string* error);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  const std::string& Pattern() const { return pattern_; }
  // Capturing groups, not counting the whole match.
  int NumGroups() const { return static_cast<int>(names_.size()) - 1; }
  // Name of every group by index ("" for unnamed ones and for index 0).
  const std::vector<std::string>& GroupNames() const { return names_; }

  bool Test(std::string_view text) const;
  // The leftmost match with its groups; false-y when there is none.
  Match Find(std::string_view text) const;
  // Successive non-overlapping matches, at most limit of them when limit >= 0.
  std::vector<Match> FindAll(std::string_view text, int limit = -1) const;
  // Every match replaced by the template, in which $1, ${1}, $name and ${name} stand for
  // the groups' texts and $$ for "$".
  std::string ReplaceAll(std::string_view text, std::string_view templ) const;
  std::string ReplaceAllFunc(std::string_view text,
                             const std::function<std::string(std::string_view)>& repl) const;
  // The template expanded for one match.
  std::string Expand(std::string_view templ, const Match& m) const;

 private:
  Regex(std::unique_ptr<re2::RE2> re, std::string pattern);
  std::string ReplaceEach(std::string_view text,
                          const std::function<std::string(const Match&)>& repl) const;

  std::unique_ptr<re2::RE2> re_;
  std::string pattern_;
  std::vector<std::string> names_;
};

// Many patterns tested against one text in a single pass.
class RegexSet {
 public:
  // nullptr when a pattern does not compile.
  static std::unique_ptr<RegexSet> Compile(const std::vector<std::string>& patterns);
  ~RegexSet();
  RegexSet(const RegexSet&) = delete;
  RegexSet& operator=(const RegexSet&) = delete;

  // The indexes of the patterns that match somewhere in the text, ascending; false when
  // the engine ran out of memory and the answer is unknown.
  bool Matches(std::string_view text, std::vector<int>* out) const;

 private:
  struct Impl;
  explicit RegexSet(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// While alive, the given texts (a release name and its work text) are checked for invalid
// UTF-8 once, so that searching many stretches of them costs no rescans. Scopes nest and
// are per thread; the texts must outlive the scope.
class SubjectScope {
 public:
  SubjectScope(std::string_view first, std::string_view second);
  ~SubjectScope();
  SubjectScope(const SubjectScope&) = delete;
  SubjectScope& operator=(const SubjectScope&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tagsift
