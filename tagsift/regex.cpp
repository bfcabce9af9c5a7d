#include "tagsift/regex.hpp"

#include <re2/re2.h>
#include <re2/set.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <fmt/format.h>

#include "tagsift/fatal.hpp"
#include "tagsift/text.hpp"
#include "tagsift/text.hpp"

namespace tagsift {
namespace {

using text::kReplacement;

// A text with every invalid byte replaced by U+FFFD (three bytes), and the way back.
struct ByteRepair {
  std::vector<std::size_t> Bad;
  std::string Conv;
  // When indexed: the number of invalid bytes before each position (and the end), so that
  // the many stretches searched in a long name with many bad bytes cost no binary search.
  std::vector<std::uint32_t> Before;

  void Build(std::string_view text, bool indexed = false) {
    Bad = text::InvalidBytes(text);
    if (Bad.empty()) return;
    Conv.reserve(text.size() + 2 * Bad.size());
    std::size_t from = 0;
    for (std::size_t b : Bad) {
      Conv.append(text.substr(from, b - from));
      Conv.append(kReplacement);
      from = b + 1;
    }
    Conv.append(text.substr(from));
    if (!indexed || text.size() >= UINT32_MAX) return;
    Before.resize(text.size() + 1);
    std::uint32_t count = 0;
    std::size_t next = 0;
    for (std::size_t p = 0; p <= text.size(); ++p) {
      Before[p] = count;
      if (next < Bad.size() && Bad[next] == p) {
        ++count;
        ++next;
      }
    }
  }

  // Invalid bytes before p.
  std::size_t BadBefore(std::size_t p) const {
    if (!Before.empty()) return Before[p];
    return static_cast<std::size_t>(std::lower_bound(Bad.begin(), Bad.end(), p) - Bad.begin());
  }

  // Whether the byte at p (before the end) is invalid.
  bool IsBad(std::size_t p) const {
    if (!Before.empty()) return Before[p + 1] != Before[p];
    return std::binary_search(Bad.begin(), Bad.end(), p);
  }

  std::size_t ToConv(std::size_t p) const { return p + 2 * BadBefore(p); }

  std::size_t ToOrig(std::size_t q) const {
    // m = replacements that end at or before q; the j-th one starts at bad[j] + 2j.
    std::size_t lo = 0, hi = Bad.size();
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (Bad[mid] + 2 * mid + 3 <= q) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo < Bad.size() && Bad[lo] + 2 * lo < q) return Bad[lo];  // inside a replacement
    return q - 2 * lo;
  }
};

bool IsCont(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

}  // namespace

struct SubjectScope::State {
  struct Buffer {
    std::string_view Text;
    ByteRepair Repair;
  };
  Buffer Buffers[2];
  const State* Prev = nullptr;
};

namespace {

thread_local const SubjectScope::State* tlsTop = nullptr;

using Buffer = SubjectScope::State::Buffer;

bool Contains(std::string_view outer, std::string_view inner) {
  std::less_equal<const char*> le;
  return le(outer.data(), inner.data()) &&
         le(inner.data() + inner.size(), outer.data() + outer.size());
}

// Whether p starts a character of the buffer (or is its end).
bool Boundary(const Buffer& b, std::size_t p) {
  if (p == 0 || p >= b.Text.size()) return true;
  if (!IsCont(static_cast<unsigned char>(b.Text[p]))) return true;
  return b.Repair.IsBad(p);
}

// The registered buffer that holds the text, if any.
const Buffer* Registered(std::string_view text) {
  for (const SubjectScope::State* s = tlsTop; s != nullptr; s = s->Prev) {
    for (const Buffer& b : s->Buffers) {
      if (b.Text.data() != nullptr && Contains(b.Text, text)) return &b;
    }
  }
  return nullptr;
}

// The text that RE2 searches for a given text, and the way back to its offsets.
class Subject {
 public:
  explicit Subject(std::string_view text) : orig_(text.data() ? text : std::string_view("", 0)) {
    view_ = orig_;
    const Buffer* b = Registered(orig_);
    if (b != nullptr && UseBuffer(*b)) return;
    if (text::IsValidUTF8(orig_)) return;
    own_.Build(orig_);
    repair_ = &own_;
    view_ = own_.Conv;
  }
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  std::string_view Orig() const { return orig_; }
  std::string_view View() const { return view_; }
  std::size_t Back(std::size_t q) const {
    if (repair_ == nullptr) return q;
    return repair_->ToOrig(convBase_ + q) - origBase_;
  }
  std::size_t Back(const char* p) const { return Back(static_cast<std::size_t>(p - view_.data())); }

 private:
  bool UseBuffer(const Buffer& b) {
    const std::size_t a = static_cast<std::size_t>(orig_.data() - b.Text.data());
    const std::size_t e = a + orig_.size();
    if (!Boundary(b, a) || !Boundary(b, e)) return false;
    if (b.Repair.Bad.empty() || b.Repair.BadBefore(a) == b.Repair.BadBefore(e)) {
      return true;  // no bad byte in the stretch
    }
    const std::size_t ca = b.Repair.ToConv(a);
    view_ = std::string_view(b.Repair.Conv).substr(ca, b.Repair.ToConv(e) - ca);
    repair_ = &b.Repair;
    origBase_ = a;
    convBase_ = ca;
    return true;
  }

  std::string_view orig_;
  std::string_view view_;
  const ByteRepair* repair_ = nullptr;
  std::size_t origBase_ = 0;
  std::size_t convBase_ = 0;
  ByteRepair own_;
};

std::vector<Span> SpansOf(const Subject& s, std::span<const re2::StringPiece> sub) {
  std::vector<Span> spans(sub.size());
  for (std::size_t k = 0; k < sub.size(); ++k) {
    if (sub[k].data() == nullptr) continue;
    spans[k].begin = s.Back(sub[k].data());
    spans[k].end = s.Back(sub[k].data() + sub[k].size());
  }
  return spans;
}

int RuneWidth(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  return text::DecodeRune(s, pos).Width;
}

bool NameRune(char32_t r) {
  if (r < 0x80) {
    return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || (r >= '0' && r <= '9') || r == '_';
  }
  const auto c = utf8proc_category(static_cast<utf8proc_int32_t>(r));
  return c == UTF8PROC_CATEGORY_LU || c == UTF8PROC_CATEGORY_LL || c == UTF8PROC_CATEGORY_LT ||
         c == UTF8PROC_CATEGORY_LM || c == UTF8PROC_CATEGORY_LO || c == UTF8PROC_CATEGORY_ND;
}

}  // namespace

std::string_view Match::operator[](std::size_t k) const {
  const Span& s = spans_.at(k);
  if (!s.matched()) return {};
  return text_.substr(s.begin, s.end - s.begin);
}

Regex::Regex(std::unique_ptr<re2::RE2> re, std::string pattern)
    : re_(std::move(re)), pattern_(std::move(pattern)) {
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
  while (pos <= v.size() && (limit < 0 || static_cast<int>(out.size()) < limit)) {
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

std::string Regex::replace(std::string_view text,
                           const std::function<std::string(const Match&)>& repl) const {
  Subject s(text);
  const re2::StringPiece v(s.View().data(), s.View().size());
  std::vector<re2::StringPiece> sub(names_.size());
  std::string out;
  std::size_t lastEnd = 0;  // offsets in the searched view
  std::size_t search = 0;
  while (search <= v.size()) {
    if (!re_->Match(v, search, v.size(), re2::RE2::UNANCHORED, sub.data(),
                    static_cast<int>(sub.size()))) {
      break;
    }
    const std::size_t begin = static_cast<std::size_t>(sub[0].data() - v.data());
    const std::size_t end = begin + sub[0].size();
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
  return replace(text, [&](const Match& m) { return repl(m[0]); });
}

std::string Regex::ReplaceAll(std::string_view text, std::string_view templ) const {
  return replace(text, [&](const Match& m) { return Expand(templ, m); });
}

std::string Regex::Expand(std::string_view templ, const Match& m) const {
  std::string out;
  while (!templ.empty()) {
    const std::size_t dollar = templ.find('$');
    if (dollar == std::string_view::npos) break;
    out.append(templ.substr(0, dollar));
    templ.remove_prefix(dollar + 1);
    if (!templ.empty() && templ[0] == '$') {
      out += '$';
      templ.remove_prefix(1);
      continue;
    }
    // A name: letters, digits and "_", optionally in braces.
    std::string_view rest = templ;
    const bool brace = !rest.empty() && rest[0] == '{';
    if (brace) rest.remove_prefix(1);
    std::size_t i = 0;
    while (i < rest.size()) {
      text::Decoded d = text::DecodeRune(rest, i);
      if (!NameRune(d.Rune) || d.Invalid()) break;
      i += d.Width;
    }
    if (i == 0 || (brace && (i >= rest.size() || rest[i] != '}'))) {
      out += '$';  // not a reference: the "$" stays as it is
      continue;
    }
    const std::string_view name = rest.substr(0, i);
    templ = rest.substr(brace ? i + 1 : i);
    long num = 0;
    for (char c : name) {
      if (c < '0' || c > '9' || num >= 100000000) {
        num = -1;
        break;
      }
      num = num * 10 + (c - '0');
    }
    if (name.size() > 1 && name[0] == '0') num = -1;
    if (num >= 0) {
      if (static_cast<std::size_t>(num) < m.Count()) out.append(m[static_cast<std::size_t>(num)]);
      continue;
    }
    for (std::size_t k = 1; k < names_.size() && k < m.Count(); ++k) {
      if (names_[k] == name) {
        out.append(m[k]);
        break;
      }
    }
  }
  out.append(templ);
  return out;
}

struct RegexSet::Impl {
  re2::RE2::Set Set{Opts(), re2::RE2::UNANCHORED};

  static re2::RE2::Options Opts() {
    re2::RE2::Options o;
    o.set_log_errors(false);
    return o;
  }
};

RegexSet::RegexSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RegexSet::~RegexSet() = default;

std::unique_ptr<RegexSet> RegexSet::Compile(const std::vector<std::string>& patterns) {
  auto impl = std::make_unique<Impl>();
  for (const std::string& p : patterns) {
    if (impl->Set.Add(re2::StringPiece(p.data(), p.size()), nullptr) < 0) return nullptr;
  }
  if (!impl->Set.Compile()) return nullptr;
  return std::unique_ptr<RegexSet>(new RegexSet(std::move(impl)));
}

bool RegexSet::Matches(std::string_view text, std::vector<int>* out) const {
  Subject s(text);
  re2::RE2::Set::ErrorInfo info{};
  out->clear();
  if (!impl_->Set.Match(re2::StringPiece(s.View().data(), s.View().size()), out, &info)) {
    return info.kind == re2::RE2::Set::kNoError;  // no pattern matched
  }
  std::sort(out->begin(), out->end());
  return true;
}

SubjectScope::SubjectScope(std::string_view first, std::string_view second)
    : state_(std::make_unique<State>()) {
  state_->Buffers[0].Text = first;
  state_->Buffers[0].Repair.Build(first, true);
  state_->Buffers[1].Text = second;
  state_->Buffers[1].Repair.Build(second, true);
  state_->Prev = tlsTop;
  tlsTop = state_.get();
}

SubjectScope::~SubjectScope() { tlsTop = state_->Prev; }

}  // namespace tagsift
