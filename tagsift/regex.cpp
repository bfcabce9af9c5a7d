// The regular expression wrapper over RE2: compiling, searching and replacing.
#include "tagsift/regex.hpp"

#include <re2/re2.h>

#include <fmt/format.h>
#include <array>
#include <span>

#include "tagsift/fatal.hpp"
#include "tagsift/regex/subject.hpp"
#include "tagsift/text.hpp"

namespace tagsift {
namespace {

using regex::Subject;

// Turns the pieces RE2 filled in into byte offsets of the text as given, not of the searched view.
// With one invalid byte before "ab", the view holds three bytes in its place, so a match on "a"
// starts at view offset 3 and is reported as 1.
std::vector<Span> SpansOf(const Subject& s, std::span<const re2::StringPiece> sub) {
  std::vector<Span> spans(sub.size());
  for (std::size_t k = 0; k < sub.size(); ++k) {
    // A null piece is a group that took no part and keeps kNoPos; a group that matched the empty
    // string has a non-null pointer and gets a span of length 0.
    if (sub[k].data() == nullptr) continue;
    spans[k].Begin = s.Back(sub[k].data());
    spans[k].End = s.Back(sub[k].data() + sub[k].size());
  }
  return spans;
}

// Gives 0 at the end of the text, which the search loops use to step past it and stop.
int RuneWidth(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  return text::DecodeRune(s, pos).Width;
}

}  // namespace

// Throws std::out_of_range when k is past the last span, so for any k on a default-made Match. The
// view returned points into the searched text, which must outlive it.
std::string_view Match::operator[](std::size_t k) const {
  const Span& s = spans_.at(k);
  if (!s.Matched()) return {};
  return text_.substr(s.Begin, s.End - s.Begin);
}

Regex::Regex(std::unique_ptr<re2::RE2> re, std::string pattern)
    : re_(std::move(re)), pattern_(std::move(pattern)) {
  // One entry per group plus the whole match; the searches size their piece arrays by this. RE2
  // lists only the named groups here, so the others stay "".
  names_.assign(static_cast<std::size_t>(re_->NumberOfCapturingGroups()) + 1, "");
  for (const auto& [index, name] : re_->CapturingGroupNames()) names_[index] = name;
}

Regex::Regex(std::string_view pattern) {
  std::string error;
  std::unique_ptr<Regex> re = Compile(pattern, &error);
  if (!re) Fatal(fmt::format("invalid pattern {}: {}", Quote(pattern), error));
  re_ = std::move(re->re_);
  pattern_ = std::move(re->pattern_);
  names_ = std::move(re->names_);
}

// Defined here because unique_ptr needs the complete RE2 type, which the header only
// forward-declares.
Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::Compile(std::string_view pattern, std::string* error) {
  re2::RE2::Options opts;
  opts.set_log_errors(false);
  auto re = std::make_unique<re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), opts);
  if (!re->ok()) {
    if (error != nullptr) *error = re->error();
    return nullptr;
  }
  return std::unique_ptr<Regex>(new Regex(std::move(re), std::string(pattern)));
}

bool Regex::Test(std::string_view text) const {
  Subject s(text);
  const re2::StringPiece v(s.View().data(), s.View().size());
  // Asking for no pieces spares RE2 the work of locating the match.
  return re_->Match(v, 0, v.size(), re2::RE2::UNANCHORED, nullptr, 0);
}

Match Regex::Find(std::string_view text) const {
  Subject s(text);
  const re2::StringPiece v(s.View().data(), s.View().size());
  // Most patterns have few groups: their pieces live on the stack.
  std::array<re2::StringPiece, 16> small;
  std::vector<re2::StringPiece> large;
  std::span<re2::StringPiece> sub;
  if (names_.size() <= small.size()) {
    sub = std::span(small).first(names_.size());
  } else {
    large.resize(names_.size());
    sub = large;
  }
  if (!re_->Match(v, 0, v.size(), re2::RE2::UNANCHORED, sub.data(), static_cast<int>(sub.size()))) {
    return {};
  }
  return Match(s.Orig(), SpansOf(s, sub));
}

std::vector<Match> Regex::FindAll(std::string_view text, int limit) const {
  std::vector<Match> out;
  Subject s(text);
  const re2::StringPiece v(s.View().data(), s.View().size());
  std::vector<re2::StringPiece> sub(names_.size());
  std::size_t pos = 0;
  std::size_t prevEnd = kNoPos;
  // For "a*" on "baaau" the loop accepts 0-0 and 1-4, drops the empty match at 4 because it
  // touches the previous one, and accepts 5-5. Dropped matches do not count towards the limit.
  while (pos <= v.size() && (limit < 0 || static_cast<int>(out.size()) < limit)) {
    // The whole view goes in with a start offset, not a cut-off tail, so "^" and "\b" still see
    // what comes before pos.
    if (!re_->Match(v, pos, v.size(), re2::RE2::UNANCHORED, sub.data(),
                    static_cast<int>(sub.size()))) {
      break;
    }
    const std::size_t begin = static_cast<std::size_t>(sub[0].data() - v.data());
    const std::size_t end = begin + sub[0].size();
    bool accept = true;
    if (end == pos) {
      // An empty match right after the previous match does not count.
      if (begin == prevEnd) accept = false;
      const int w = RuneWidth(s.View(), pos);
      pos = w > 0 ? pos + w : v.size() + 1;
    } else {
      pos = end;
    }
    prevEnd = end;
    if (accept) out.emplace_back(s.Orig(), SpansOf(s, sub));
  }
  return out;
}

std::string Regex::ReplaceEach(std::string_view text,
                               const std::function<std::string(const Match&)>& repl) const {
  Subject s(text);
  const re2::StringPiece v(s.View().data(), s.View().size());
  std::vector<re2::StringPiece> sub(names_.size());
  std::string out;
  std::size_t lastEnd = 0;  // offsets in the searched view
  std::size_t search = 0;
  // Replacing "a*" by "x" in "baaac" gives "xbxcx": the empty match at 4, right after "aaa", adds
  // nothing.
  while (search <= v.size()) {
    if (!re_->Match(v, search, v.size(), re2::RE2::UNANCHORED, sub.data(),
                    static_cast<int>(sub.size()))) {
      break;
    }
    const std::size_t begin = static_cast<std::size_t>(sub[0].data() - v.data());
    const std::size_t end = begin + sub[0].size();
    // The gap is copied from the original text, so invalid bytes between matches survive
    // unchanged.
    out.append(s.Orig().substr(s.Back(lastEnd), s.Back(begin) - s.Back(lastEnd)));
    // No replacement for an empty match right after a match.
    if (end > lastEnd || begin == 0) out.append(repl(Match(s.Orig(), SpansOf(s, sub))));
    lastEnd = end;
    // Always advance by at least one character.
    const std::size_t w = static_cast<std::size_t>(RuneWidth(s.View(), search));
    if (search + w > end) {
      search += w;
    } else if (search + 1 > end) {
      ++search;
    } else {
      search = end;
    }
  }
  out.append(s.Orig().substr(s.Back(lastEnd)));
  return out;
}

std::string Regex::ReplaceAllFunc(std::string_view text,
                                  const std::function<std::string(std::string_view)>& repl) const {
  return ReplaceEach(text, [&](const Match& m) { return repl(m[0]); });
}

std::string Regex::ReplaceAll(std::string_view text, std::string_view templ) const {
  return ReplaceEach(text, [&](const Match& m) { return Expand(templ, m); });
}

}  // namespace tagsift
