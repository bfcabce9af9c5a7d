#include "tagsift/lexers/start.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace tagsift::lexers {
namespace {

// Second bytes by first byte, for ASCII first bytes only: a non-ASCII byte starts a
// character of several bytes or is an invalid byte read as U+FFFD, so anything may follow
// it. Empty until something is added.
using PairRows = std::array<ByteSet, 128>;

struct Pairs {
  std::unique_ptr<PairRows> Rows;

  PairRows& get() {
    if (!Rows) Rows = std::make_unique<PairRows>();
    return *Rows;
  }
  void Add(Pairs&& o) {
    if (!o.Rows) return;
    if (!Rows) {
      Rows = std::move(o.Rows);
      return;
    }
    for (std::size_t k = 0; k < 128; ++k) (*Rows)[k] |= (*o.Rows)[k];
  }
  // Every pair (x, y) with x in a (ASCII) and y in b.
  void AddProduct(const ByteSet& a, const ByteSet& b) {
    if (b.none()) return;
    for (std::size_t k = 0; k < 128; ++k) {
      if (a.test(k)) get()[k] |= b;
    }
  }
};

// The beginnings of matches (see Head). Unknown when there would be too many of them.
constexpr std::size_t kMaxHeads = 48;

struct Heads {
  bool Known = true;
  std::vector<Head> List;

  static Heads Unknown() { return Heads{false, {}}; }
  void Add(const Head& h) {
    if (!Known) return;
    if (std::find(List.begin(), List.end(), h) != List.end()) return;
    if (List.size() == kMaxHeads) {
      *this = Unknown();
      return;
    }
    List.push_back(h);
  }
  void Add(const Heads& o) {
    if (!o.Known) {
      *this = Unknown();
      return;
    }
    for (const Head& h : o.List) Add(h);
  }
};

// Each beginning of a followed by each beginning of b, cut to kHeadLen.
Heads Joined(const Heads& a, const Heads& b) {
  if (!a.Known) return Heads::Unknown();
  Heads out;
  for (const Head& x : a.List) {
    if (x.Len == kHeadLen) {
      out.Add(x);
      continue;
    }
    if (!b.Known) return Heads::Unknown();
    for (const Head& y : b.List) {
      Head h = x;
      for (std::size_t k = 0; k < y.Len && h.Len < kHeadLen; ++k) h.At[h.Len++] = y.At[k];
      h.Open = y.Open;
      out.Add(h);
      if (!out.Known) return out;
    }
  }
  return out;
}

// What a piece of pattern can do (anchors ignored for the sets): the bytes its non-empty
// matches can start with, the bytes that alone can be a whole match, its beginnings over
// ASCII text, the first two bytes of its longer matches (followed only when asked for),
// whether it can match the empty text, whether every path that consumes a byte passes "^"
// first, and whether every empty path passes "^".
struct Info {
  ByteSet First;
  ByteSet Single;
  lexers::Heads Heads;
  lexers::Pairs Pairs;
  bool Nullable = false;
  bool Anchored = true;
  bool EmptyAnchored = true;
};

ByteSet HighBytes() {
  ByteSet s;
  for (int b = 0x80; b < 0x100; ++b) s.set(static_cast<std::size_t>(b));
  return s;
}

const ByteSet kHigh = HighBytes();

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Case folding also reaches two non-ASCII characters: the Kelvin sign (E2 84 AA) folds
// with K and the long s (C5 BF) with S.
ByteSet Folded(ByteSet s) {
  for (int c = 'a'; c <= 'z'; ++c) {
    const int u = c - 'a' + 'A';
    if (s.test(static_cast<std::size_t>(c)) || s.test(static_cast<std::size_t>(u))) {
      s.set(static_cast<std::size_t>(c));
      s.set(static_cast<std::size_t>(u));
    }
  }
  if (s.test('k')) s.set(0xE2);
  if (s.test('s')) s.set(0xC5);
  return s;
}

// One character from a set of bytes (a non-ASCII byte may stand alone as U+FFFD). An
// ASCII character is one byte; after a non-ASCII byte the analysis stops following the
// bytes, as the engine reads characters of several bytes and invalid bytes as U+FFFD.
Info Consuming(ByteSet first) {
  Info out;
  out.First = first;
  out.Single = first;
  Head ascii;
  ascii.At[0] = first & ~kHigh;
  ascii.Len = 1;
  if (ascii.At[0].any()) out.Heads.Add(ascii);
  if ((first & kHigh).any()) {
    Head open;
    open.At.fill(ByteSet().set());
    open.At[0] = first & kHigh;
    open.Len = kHeadLen;
    open.Open = true;
    out.Heads.Add(open);
  }
  out.Anchored = false;
  return out;
}

Info ZeroWidth(bool isStartAnchor) {
  Info out;
  out.Heads.Add(Head{});
  out.Nullable = true;
  out.EmptyAnchored = isStartAnchor;
  return out;
}

// The operations below follow the pairs only when withPairs is set: the heads cover the
// first two bytes already, unless there are too many of them.
Info Concat(Info&& a, Info&& b, bool withPairs) {
  Info out;
  out.First = a.First;
  if (a.Nullable) out.First |= b.First;
  if (b.Nullable) out.Single |= a.Single;
  if (a.Nullable) out.Single |= b.Single;
  if (withPairs) {
    out.Pairs = std::move(a.Pairs);
    out.Pairs.AddProduct(a.Single, b.First);
    if (a.Nullable) out.Pairs.Add(std::move(b.Pairs));
  }
  out.Heads = Joined(a.Heads, b.Heads);
  out.Nullable = a.Nullable && b.Nullable;
  out.Anchored = a.Anchored && (!a.Nullable || a.EmptyAnchored || b.Anchored);
  out.EmptyAnchored = !out.Nullable || a.EmptyAnchored || b.EmptyAnchored;
  return out;
}

Info Alternate(Info&& a, Info&& b, bool withPairs) {
  Info out;
  out.First = a.First | b.First;
  out.Single = a.Single | b.Single;
  if (withPairs) {
    out.Pairs = std::move(a.Pairs);
    out.Pairs.Add(std::move(b.Pairs));
  }
  out.Heads = std::move(a.Heads);
  out.Heads.Add(b.Heads);
  out.Nullable = a.Nullable || b.Nullable;
  out.Anchored = a.Anchored && b.Anchored;
  out.EmptyAnchored = (!a.Nullable || a.EmptyAnchored) && (!b.Nullable || b.EmptyAnchored);
  return out;
}

// max < 0: no upper bound. A minimum above one only narrows, so one to max rounds are
// followed; beyond kHeadLen rounds nothing new begins.
Info Repeat(Info&& a, int min, int max, bool withPairs) {
  Info out = std::move(a);
  if (withPairs && (max < 0 || max >= 2)) out.Pairs.AddProduct(out.Single, out.First);
  const Heads once = out.Heads;
  Heads round = once;
  const int rounds =
      max < 0 ? static_cast<int>(kHeadLen) : std::min(max, static_cast<int>(kHeadLen));
  for (int r = 2; r <= rounds && out.Heads.Known; ++r) {
    round = Joined(round, once);
    out.Heads.Add(round);
  }
  if (min == 0) {
    out.Heads.Add(Head{});
    out.Nullable = true;
    out.EmptyAnchored = false;
  }
  return out;
}

class Analyzer {
 public:
  Analyzer(std::string_view p, bool withPairs) : p_(p), pairs_(withPairs) {}

  int Groups() const { return groups_; }

  std::optional<Info> Run() {
    bool fold = false;
    Info top = Alternation(fold);
    if (failed_ || pos_ != p_.size()) return std::nullopt;
    return std::optional<Info>(std::move(top));
  }

 private:
  bool More() const { return pos_ < p_.size(); }
  char Peek() const { return p_[pos_]; }

  Info Fail() {
    failed_ = true;
    return Consuming(ByteSet().set());
  }

  Info Alternation(bool& fold) {
    Info out = Sequence(fold);
    while (!failed_ && More() && Peek() == '|') {
      ++pos_;
      out = Alternate(std::move(out), Sequence(fold), pairs_);
    }
    return out;
  }

  Info Sequence(bool& fold) {
    Info out = ZeroWidth(false);
    while (!failed_ && More() && Peek() != '|' && Peek() != ')') {
      Info atom;
      if (!Item(fold, &atom)) continue;  // a flag group: nothing to match
      out = Concat(std::move(out), Quantified(std::move(atom)), pairs_);
    }
    return out;
  }

  // Reads a repetition suffix, if any.
  Info Quantified(Info&& atom) {
    while (!failed_ && More()) {
      const char c = Peek();
      int min = 1;
      int max = -1;
      if (c == '*') {
        min = 0;
        ++pos_;
      } else if (c == '?') {
        min = 0;
        max = 1;
        ++pos_;
      } else if (c == '+') {
        ++pos_;
      } else if (c == '{') {
        const std::optional<std::pair<int, int>> m = Counted();
        if (!m) return std::move(atom);  // a literal "{" follows
        min = m->first;
        max = m->second;
      } else {
        return std::move(atom);
      }
      if (More() && Peek() == '?') ++pos_;  // non-greedy
      atom = Repeat(std::move(atom), min, max, pairs_);
    }
    return std::move(atom);
  }

  // "{n}", "{n,}" or "{n,m}" at pos_: the minimum and maximum (-1: none), and pos_ after it.
  std::optional<std::pair<int, int>> Counted() {
    std::size_t q = pos_ + 1;
    auto number = [&](int* out) {
      const std::size_t start = q;
      int v = 0;
      while (q < p_.size() && p_[q] >= '0' && p_[q] <= '9') {
        v = v * 10 + (p_[q] - '0');
        if (v > 100000) return false;
        ++q;
      }
      *out = v;
      return q > start;
    };
    int min = 0;
    if (!number(&min)) return std::nullopt;
    int max = min;
    if (q < p_.size() && p_[q] == ',') {
      ++q;
      max = -1;
      if (q < p_.size() && p_[q] != '}' && !number(&max)) return std::nullopt;
    }
    if (q >= p_.size() || p_[q] != '}') return std::nullopt;
    pos_ = q + 1;
    return std::make_pair(min, max);
  }

  // One atom into *out; false for a group that only sets flags.
  bool Item(bool& fold, Info* out) {
    const char c = Peek();
    switch (c) {
      case '(':
        return Group(fold, out);
      case '.':
        ++pos_;
        *out = Consuming(ByteSet().set());
        return true;
      case '[':
        *out = Consuming(CharClass(fold));
        return true;
      case '^':
        ++pos_;
        *out = ZeroWidth(true);
        return true;
      case '$':
        ++pos_;
        *out = ZeroWidth(false);
        return true;
      case '\\':
        *out = Escape(fold);
        return true;
      case '*':
      case '+':
      case '?':
        *out = Fail();  // a repetition of nothing does not compile
        return true;
      default:
        *out = Consuming(Literal(fold));
        return true;
    }
  }

  // A literal character at pos_ (any UTF-8 sequence), consumed.
  ByteSet Literal(bool fold) {
    const unsigned char b = static_cast<unsigned char>(p_[pos_]);
    if (b >= 0x80) {
      ++pos_;
      while (More() && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80) ++pos_;
      return kHigh;
    }
    ++pos_;
    ByteSet s;
    s.set(b);
    return fold ? Folded(s) : s;
  }

  bool Group(bool& fold, Info* out) {
    ++pos_;  // "("
    bool inner = fold;
    if (!More() || Peek() != '?') ++groups_;
    if (More() && Peek() == '?') {
      ++pos_;
      if (p_.substr(pos_, 2) == "P<" || (More() && Peek() == '<')) {
        ++groups_;
        const std::size_t close = p_.find('>', pos_);
        if (close == std::string_view::npos) {
          *out = Fail();
          return true;
        }
        pos_ = close + 1;
      } else {
        // Flags: "(?i)", "(?-i:", "(?i:" ...
        bool on = true;
        bool setFold = fold;
        while (More() && Peek() != ':' && Peek() != ')') {
          const char f = Peek();
          if (f == '-') {
            on = false;
          } else if (f == 'i') {
            setFold = on;
          } else if (f != 'm' && f != 's' && f != 'U') {
            *out = Fail();
            return true;
          }
          ++pos_;
        }
        if (!More()) {
          *out = Fail();
          return true;
        }
        if (Peek() == ')') {
          ++pos_;
          fold = setFold;  // the rest of the enclosing group
          return false;
        }
        ++pos_;  // ":"
        inner = setFold;
      }
    }
    Info body = Alternation(inner);
    if (!More() || Peek() != ')') {
      *out = Fail();
      return true;
    }
    ++pos_;
    *out = std::move(body);
    return true;
  }

  Info Escape(bool fold) {
    ++pos_;  // "\"
    if (!More()) return Fail();
    const char c = Peek();
    ++pos_;
    // clang-format off
    switch (c) {
      case 'Q':
        return Quoted(fold);
      case 'b':
      case 'B':
      case 'z':
        return ZeroWidth(false);
      case 'A':
        return ZeroWidth(true);
      default: {
        ByteSet s;
        if (!ClassEscape(c, &s)) return Fail();
        return Consuming(fold ? Folded(s) : s);
      }
    }
    // clang-format on
  }

  // The text up to "\E" (or the end) taken literally.
  Info Quoted(bool fold) {
    const std::size_t end = p_.find("\\E", pos_);
    const std::size_t stop = end == std::string_view::npos ? p_.size() : end;
    if (stop == pos_) {
      pos_ = end == std::string_view::npos ? stop : stop + 2;
      return ZeroWidth(false);
    }
    Info out = ZeroWidth(false);
    while (pos_ < stop) out = Concat(std::move(out), Consuming(Literal(fold)), pairs_);
    pos_ = end == std::string_view::npos ? stop : stop + 2;
    return out;
  }

  // The bytes of an escape that stands for one character (outside or inside a class).
  bool ClassEscape(char c, ByteSet* out) {
    ByteSet s;
    // clang-format off
    switch (c) {
      case 'd':
        for (int d = '0'; d <= '9'; ++d) s.set(static_cast<std::size_t>(d));
        break;
      case 's':
        for (char w : {'\t', '\n', '\f', '\r', ' '}) s.set(static_cast<unsigned char>(w));
        break;
      case 'w':
        for (int d = 0; d < 128; ++d) {
          if (IsLetter(d) || (d >= '0' && d <= '9') || d == '_') s.set(static_cast<std::size_t>(d));
        }
        break;
      case 'D':
      case 'S':
      case 'W': {
        ByteSet inner;
        ClassEscape(static_cast<char>(c - 'A' + 'a'), &inner);
        s = ~inner;
        break;
      }
      case 't':
        s.set('\t');
        break;
      case 'n':
        s.set('\n');
        break;
      case 'f':
        s.set('\f');
        break;
      case 'r':
        s.set('\r');
        break;
      case 'v':
        s.set('\v');
        break;
      case 'a':
        s.set('\a');
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x80 && !IsLetter(c) && !(c >= '0' && c <= '9')) {
          s.set(static_cast<unsigned char>(c));  // escaped punctuation
          break;
        }
        return false;  // \p, \x, octal, \C ...: beyond the analysis
    }
    // clang-format on
    *out = s;
    return true;
  }

  ByteSet CharClass(bool fold) {
    ++pos_;  // "["
    bool negated = false;
    if (More() && Peek() == '^') {
      negated = true;
      ++pos_;
    }
    ByteSet s;
    bool firstItem = true;
    while (true) {
      if (!More()) return Fail().First;
      if (Peek() == ']' && !firstItem) break;
      firstItem = false;
      if (p_.substr(pos_, 2) == "[:") return Fail().First;
      int lo = 0;
      if (!ClassChar(&s, &lo)) {
        if (failed_) return s;
        continue;  // a class escape such as \d
      }
      if (p_.substr(pos_, 1) == "-" && pos_ + 1 < p_.size() && p_[pos_ + 1] != ']') {
        ++pos_;
        int hi = 0;
        ByteSet ignored;
        if (!ClassChar(&ignored, &hi)) return Fail().First;
        if (lo >= 0x80 || hi >= 0x80) {
          s |= kHigh;
          if (lo < 0x80) {
            for (int b = lo; b < 0x80; ++b) s.set(static_cast<std::size_t>(b));
          }
        } else {
          for (int b = lo; b <= hi; ++b) s.set(static_cast<std::size_t>(b));
        }
      }
    }
    ++pos_;  // "]"
    if (negated) {
      // Folding only shrinks a negated class; leaving it out keeps the set a superset.
      ByteSet neg;
      for (int b = 0; b < 0x80; ++b) {
        if (!s.test(static_cast<std::size_t>(b))) neg.set(static_cast<std::size_t>(b));
      }
      return neg | kHigh;
    }
    return fold ? Folded(s) : s;
  }

  // One class member: a single character (added to *s, its value in *value, true) or a
  // class escape (added to *s, false).
  bool ClassChar(ByteSet* s, int* value) {
    const unsigned char b = static_cast<unsigned char>(Peek());
    if (b == '\\') {
      ++pos_;
      if (!More()) {
        Fail();
        return false;
      }
      const char c = Peek();
      ++pos_;
      ByteSet e;
      if (!ClassEscape(c, &e)) {
        Fail();
        return false;
      }
      *s |= e;
      if (e.count() == 1 && c != 'd' && c != 's' && c != 'w') {
        for (int v = 0; v < 256; ++v) {
          if (e.test(static_cast<std::size_t>(v))) *value = v;
        }
        return true;
      }
      return false;
    }
    if (b >= 0x80) {
      ++pos_;
      while (More() && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80) ++pos_;
      *s |= kHigh;
      *value = 0x80;
      return true;
    }
    ++pos_;
    s->set(b);
    *value = b;
    return true;
  }

  std::string_view p_;
  bool pairs_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  int groups_ = 0;
};

}  // namespace

ByteSet FirstBytes(std::string_view pattern) { return Start::Of(pattern).First(); }

int CaptureGroups(std::string_view pattern) {
  Analyzer a(pattern, false);
  if (!a.Run()) return -1;
  return a.Groups();
}

Start Start::Of(std::string_view pattern, int* groups) {
  Start out;
  Analyzer analyzer(pattern, false);
  std::optional<Info> info = analyzer.Run();
  if (groups != nullptr) *groups = info ? analyzer.Groups() : -1;
  if (!info || info->Nullable || !info->Anchored) return out;
  if (!info->Heads.Known) {
    // Too many beginnings: follow the first two bytes instead.
    Analyzer again(pattern, true);
    info = again.Run();
    if (!info) return out;
  }
  out.any_ = false;
  out.first_ = info->First;
  out.single_ = info->Single;
  if (info->Heads.Known) {
    out.headsKnown_ = true;
    out.heads_ = std::move(info->Heads.List);
  } else if (info->Pairs.Rows) {
    for (std::size_t b = 0; b < 128; ++b) {
      ByteSet row = (*info->Pairs.Rows)[b];
      if (row.none() || !out.first_.test(b)) continue;
      // Checked in the bytes as given, while the engine reads an invalid byte as U+FFFD:
      // a non-ASCII second byte stands for all of them.
      if ((row & kHigh).any()) row |= kHigh;
      out.seconds_.push_back(row);
      out.slot_[b] = static_cast<std::uint8_t>(out.seconds_.size());
    }
  }
  return out;
}

bool Start::HeadsMatch(std::string_view text, std::size_t i) const {
  const std::size_t room = text.size() - i;
  for (const Head& h : heads_) {
    if (h.Len > room && !h.Open) continue;
    const std::size_t len = std::min<std::size_t>(h.Len, room);
    std::size_t k = 0;
    while (k < len && h.At[k].test(static_cast<unsigned char>(text[i + k]))) ++k;
    if (k == len) return true;
  }
  return false;
}

ByteSet Start::After(unsigned char b0, bool* alone) const {
  *alone = any_ || single_.test(b0);
  if (any_) return ByteSet().set();
  if (!headsKnown_) return slot_[b0] != 0 ? seconds_[slot_[b0] - 1] : ByteSet();
  ByteSet out;
  *alone = false;
  for (const Head& h : heads_) {
    if (!h.At[0].test(b0)) continue;
    if (h.Len == 1) *alone = true;
    if (h.Len >= 2) out |= h.At[1];
  }
  return out;
}

Start Start::Union(const std::vector<const Start*>& starts) {
  Start out;
  out.any_ = false;
  out.first_.reset();
  std::array<ByteSet, 128> seconds{};
  for (const Start* s : starts) {
    if (s->any_) return Start();
    out.first_ |= s->first_;
    out.single_ |= s->single_;
    for (std::size_t b = 0; b < 128; ++b) {
      if (s->slot_[b] != 0) seconds[b] |= s->seconds_[s->slot_[b] - 1];
    }
    for (const Head& h : s->heads_) {
      if (h.Len == 1) out.single_ |= h.At[0];
      if (h.Len < 2) continue;
      for (std::size_t b = 0; b < 128; ++b) {
        if (h.At[0].test(b)) seconds[b] |= h.At[1];
      }
    }
  }
  for (std::size_t b = 0; b < 128; ++b) {
    if (seconds[b].none()) continue;
    out.seconds_.push_back(seconds[b]);
    out.slot_[b] = static_cast<std::uint8_t>(out.seconds_.size());
  }
  return out;  // by the first two bytes only
}

}  // namespace tagsift::lexers
