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
using Rows = std::array<ByteSet, 128>;

struct Pairs {
  std::unique_ptr<Rows> rows;

  Rows& get() {
    if (!rows) rows = std::make_unique<Rows>();
    return *rows;
  }
  void add(Pairs&& o) {
    if (!o.rows) return;
    if (!rows) {
      rows = std::move(o.rows);
      return;
    }
    for (std::size_t k = 0; k < 128; ++k) (*rows)[k] |= (*o.rows)[k];
  }
  // Every pair (x, y) with x in a (ASCII) and y in b.
  void addProduct(const ByteSet& a, const ByteSet& b) {
    if (b.none()) return;
    for (std::size_t k = 0; k < 128; ++k) {
      if (a.test(k)) get()[k] |= b;
    }
  }
};

// The beginnings of matches (see Head). Unknown when there would be too many of them.
constexpr std::size_t kMaxHeads = 48;

struct Heads {
  bool known = true;
  std::vector<Head> list;

  static Heads unknown() { return Heads{false, {}}; }
  void add(const Head& h) {
    if (!known) return;
    if (std::find(list.begin(), list.end(), h) != list.end()) return;
    if (list.size() == kMaxHeads) {
      *this = unknown();
      return;
    }
    list.push_back(h);
  }
  void add(const Heads& o) {
    if (!o.known) {
      *this = unknown();
      return;
    }
    for (const Head& h : o.list) add(h);
  }
};

// Each beginning of a followed by each beginning of b, cut to kHeadLen.
Heads joined(const Heads& a, const Heads& b) {
  if (!a.known) return Heads::unknown();
  Heads out;
  for (const Head& x : a.list) {
    if (x.len == kHeadLen) {
      out.add(x);
      continue;
    }
    if (!b.known) return Heads::unknown();
    for (const Head& y : b.list) {
      Head h = x;
      for (std::size_t k = 0; k < y.len && h.len < kHeadLen; ++k) h.at[h.len++] = y.at[k];
      h.open = y.open;
      out.add(h);
      if (!out.known) return out;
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
  ByteSet first;
  ByteSet single;
  Heads heads;
  Pairs pairs;
  bool nullable = false;
  bool anchored = true;
  bool emptyAnchored = true;
};

ByteSet highBytes() {
  ByteSet s;
  for (int b = 0x80; b < 0x100; ++b) s.set(static_cast<std::size_t>(b));
  return s;
}

const ByteSet kHigh = highBytes();

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Case folding also reaches two non-ASCII characters: the Kelvin sign (E2 84 AA) folds
// with K and the long s (C5 BF) with S.
ByteSet folded(ByteSet s) {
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
Info consuming(ByteSet first) {
  Info out;
  out.first = first;
  out.single = first;
  Head ascii;
  ascii.at[0] = first & ~kHigh;
  ascii.len = 1;
  if (ascii.at[0].any()) out.heads.add(ascii);
  if ((first & kHigh).any()) {
    Head open;
    open.at.fill(ByteSet().set());
    open.at[0] = first & kHigh;
    open.len = kHeadLen;
    open.open = true;
    out.heads.add(open);
  }
  out.anchored = false;
  return out;
}

Info zeroWidth(bool isStartAnchor) {
  Info out;
  out.heads.add(Head{});
  out.nullable = true;
  out.emptyAnchored = isStartAnchor;
  return out;
}

// The operations below follow the pairs only when withPairs is set: the heads cover the
// first two bytes already, unless there are too many of them.
Info concat(Info&& a, Info&& b, bool withPairs) {
  Info out;
  out.first = a.first;
  if (a.nullable) out.first |= b.first;
  if (b.nullable) out.single |= a.single;
  if (a.nullable) out.single |= b.single;
  if (withPairs) {
    out.pairs = std::move(a.pairs);
    out.pairs.addProduct(a.single, b.first);
    if (a.nullable) out.pairs.add(std::move(b.pairs));
  }
  out.heads = joined(a.heads, b.heads);
  out.nullable = a.nullable && b.nullable;
  out.anchored = a.anchored && (!a.nullable || a.emptyAnchored || b.anchored);
  out.emptyAnchored = !out.nullable || a.emptyAnchored || b.emptyAnchored;
  return out;
}

Info alternate(Info&& a, Info&& b, bool withPairs) {
  Info out;
  out.first = a.first | b.first;
  out.single = a.single | b.single;
  if (withPairs) {
    out.pairs = std::move(a.pairs);
    out.pairs.add(std::move(b.pairs));
  }
  out.heads = std::move(a.heads);
  out.heads.add(b.heads);
  out.nullable = a.nullable || b.nullable;
  out.anchored = a.anchored && b.anchored;
  out.emptyAnchored = (!a.nullable || a.emptyAnchored) && (!b.nullable || b.emptyAnchored);
  return out;
}

// max < 0: no upper bound. A minimum above one only narrows, so one to max rounds are
// followed; beyond kHeadLen rounds nothing new begins.
Info repeat(Info&& a, int min, int max, bool withPairs) {
  Info out = std::move(a);
  if (withPairs && (max < 0 || max >= 2)) out.pairs.addProduct(out.single, out.first);
  const Heads once = out.heads;
  Heads round = once;
  const int rounds = max < 0 ? static_cast<int>(kHeadLen)
                             : std::min(max, static_cast<int>(kHeadLen));
  for (int r = 2; r <= rounds && out.heads.known; ++r) {
    round = joined(round, once);
    out.heads.add(round);
  }
  if (min == 0) {
    out.heads.add(Head{});
    out.nullable = true;
    out.emptyAnchored = false;
  }
  return out;
}

class Analyzer {
 public:
  Analyzer(std::string_view p, bool withPairs) : p_(p), pairs_(withPairs) {}

  int Groups() const { return groups_; }

  std::optional<Info> Run() {
    bool fold = false;
    Info top = alternation(fold);
    if (failed_ || pos_ != p_.size()) return std::nullopt;
    return std::optional<Info>(std::move(top));
  }

 private:
  bool more() const { return pos_ < p_.size(); }
  char peek() const { return p_[pos_]; }

  Info fail() {
    failed_ = true;
    return consuming(ByteSet().set());
  }

  Info alternation(bool& fold) {
    Info out = sequence(fold);
    while (!failed_ && more() && peek() == '|') {
      ++pos_;
      out = alternate(std::move(out), sequence(fold), pairs_);
    }
    return out;
  }

  Info sequence(bool& fold) {
    Info out = zeroWidth(false);
    while (!failed_ && more() && peek() != '|' && peek() != ')') {
      Info atom;
      if (!item(fold, &atom)) continue;  // a flag group: nothing to match
      out = concat(std::move(out), quantified(std::move(atom)), pairs_);
    }
    return out;
  }

  // Reads a repetition suffix, if any.
  Info quantified(Info&& atom) {
    while (!failed_ && more()) {
      const char c = peek();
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
        const std::optional<std::pair<int, int>> m = counted();
        if (!m) return std::move(atom);  // a literal "{" follows
        min = m->first;
        max = m->second;
      } else {
        return std::move(atom);
      }
      if (more() && peek() == '?') ++pos_;  // non-greedy
      atom = repeat(std::move(atom), min, max, pairs_);
    }
    return std::move(atom);
  }

  // "{n}", "{n,}" or "{n,m}" at pos_: the minimum and maximum (-1: none), and pos_ after it.
  std::optional<std::pair<int, int>> counted() {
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
  bool item(bool& fold, Info* out) {
    const char c = peek();
    switch (c) {
      case '(':
        return group(fold, out);
      case '.':
        ++pos_;
        *out = consuming(ByteSet().set());
        return true;
      case '[':
        *out = consuming(charClass(fold));
        return true;
      case '^':
        ++pos_;
        *out = zeroWidth(true);
        return true;
      case '$':
        ++pos_;
        *out = zeroWidth(false);
        return true;
      case '\\':
        *out = escape(fold);
        return true;
      case '*':
      case '+':
      case '?':
        *out = fail();  // a repetition of nothing does not compile
        return true;
      default:
        *out = consuming(literal(fold));
        return true;
    }
  }

  // A literal character at pos_ (any UTF-8 sequence), consumed.
  ByteSet literal(bool fold) {
    const unsigned char b = static_cast<unsigned char>(p_[pos_]);
    if (b >= 0x80) {
      ++pos_;
      while (more() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) ++pos_;
      return kHigh;
    }
    ++pos_;
    ByteSet s;
    s.set(b);
    return fold ? folded(s) : s;
  }

  bool group(bool& fold, Info* out) {
    ++pos_;  // "("
    bool inner = fold;
    if (!more() || peek() != '?') ++groups_;
    if (more() && peek() == '?') {
      ++pos_;
      if (p_.substr(pos_, 2) == "P<" || (more() && peek() == '<')) {
        ++groups_;
        const std::size_t close = p_.find('>', pos_);
        if (close == std::string_view::npos) {
          *out = fail();
          return true;
        }
        pos_ = close + 1;
      } else {
        // Flags: "(?i)", "(?-i:", "(?i:" ...
        bool on = true;
        bool setFold = fold;
        while (more() && peek() != ':' && peek() != ')') {
          const char f = peek();
          if (f == '-') {
            on = false;
          } else if (f == 'i') {
            setFold = on;
          } else if (f != 'm' && f != 's' && f != 'U') {
            *out = fail();
            return true;
          }
          ++pos_;
        }
        if (!more()) {
          *out = fail();
          return true;
        }
        if (peek() == ')') {
          ++pos_;
          fold = setFold;  // the rest of the enclosing group
          return false;
        }
        ++pos_;  // ":"
        inner = setFold;
      }
    }
    Info body = alternation(inner);
    if (!more() || peek() != ')') {
      *out = fail();
      return true;
    }
    ++pos_;
    *out = std::move(body);
    return true;
  }

  Info escape(bool fold) {
    ++pos_;  // "\"
    if (!more()) return fail();
    const char c = peek();
    ++pos_;
    switch (c) {
      case 'Q':
        return quoted(fold);
      case 'b':
      case 'B':
      case 'z':
        return zeroWidth(false);
      case 'A':
        return zeroWidth(true);
      default: {
        ByteSet s;
        if (!classEscape(c, &s)) return fail();
        return consuming(fold ? folded(s) : s);
      }
    }
  }

  // The text up to "\E" (or the end) taken literally.
  Info quoted(bool fold) {
    const std::size_t end = p_.find("\\E", pos_);
    const std::size_t stop = end == std::string_view::npos ? p_.size() : end;
    if (stop == pos_) {
      pos_ = end == std::string_view::npos ? stop : stop + 2;
      return zeroWidth(false);
    }
    Info out = zeroWidth(false);
    while (pos_ < stop) out = concat(std::move(out), consuming(literal(fold)), pairs_);
    pos_ = end == std::string_view::npos ? stop : stop + 2;
    return out;
  }

  // The bytes of an escape that stands for one character (outside or inside a class).
  bool classEscape(char c, ByteSet* out) {
    ByteSet s;
    switch (c) {
      case 'd':
        for (int d = '0'; d <= '9'; ++d) s.set(static_cast<std::size_t>(d));
        break;
      case 's':
        for (char w : {'\t', '\n', '\f', '\r', ' '}) s.set(static_cast<unsigned char>(w));
        break;
      case 'w':
        for (int d = 0; d < 128; ++d) {
          if (isLetter(d) || (d >= '0' && d <= '9') || d == '_') s.set(static_cast<std::size_t>(d));
        }
        break;
      case 'D':
      case 'S':
      case 'W': {
        ByteSet inner;
        classEscape(static_cast<char>(c - 'A' + 'a'), &inner);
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
        if (static_cast<unsigned char>(c) < 0x80 && !isLetter(c) && !(c >= '0' && c <= '9')) {
          s.set(static_cast<unsigned char>(c));  // escaped punctuation
          break;
        }
        return false;  // \p, \x, octal, \C ...: beyond the analysis
    }
    *out = s;
    return true;
  }

  ByteSet charClass(bool fold) {
    ++pos_;  // "["
    bool negated = false;
    if (more() && peek() == '^') {
      negated = true;
      ++pos_;
    }
    ByteSet s;
    bool firstItem = true;
    while (true) {
      if (!more()) return fail().first;
      if (peek() == ']' && !firstItem) break;
      firstItem = false;
      if (p_.substr(pos_, 2) == "[:") return fail().first;
      int lo = 0;
      if (!classChar(&s, &lo)) {
        if (failed_) return s;
        continue;  // a class escape such as \d
      }
      if (p_.substr(pos_, 1) == "-" && pos_ + 1 < p_.size() && p_[pos_ + 1] != ']') {
        ++pos_;
        int hi = 0;
        ByteSet ignored;
        if (!classChar(&ignored, &hi)) return fail().first;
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
    return fold ? folded(s) : s;
  }

  // One class member: a single character (added to *s, its value in *value, true) or a
  // class escape (added to *s, false).
  bool classChar(ByteSet* s, int* value) {
    const unsigned char b = static_cast<unsigned char>(peek());
    if (b == '\\') {
      ++pos_;
      if (!more()) {
        fail();
        return false;
      }
      const char c = peek();
      ++pos_;
      ByteSet e;
      if (!classEscape(c, &e)) {
        fail();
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
      while (more() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) ++pos_;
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
  if (!info || info->nullable || !info->anchored) return out;
  if (!info->heads.known) {
    // Too many beginnings: follow the first two bytes instead.
    Analyzer again(pattern, true);
    info = again.Run();
    if (!info) return out;
  }
  out.any_ = false;
  out.first_ = info->first;
  out.single_ = info->single;
  if (info->heads.known) {
    out.headsKnown_ = true;
    out.heads_ = std::move(info->heads.list);
  } else if (info->pairs.rows) {
    for (std::size_t b = 0; b < 128; ++b) {
      ByteSet row = (*info->pairs.rows)[b];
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

bool Start::headsMatch(std::string_view text, std::size_t i) const {
  const std::size_t room = text.size() - i;
  for (const Head& h : heads_) {
    if (h.len > room && !h.open) continue;
    const std::size_t len = std::min<std::size_t>(h.len, room);
    std::size_t k = 0;
    while (k < len && h.at[k].test(static_cast<unsigned char>(text[i + k]))) ++k;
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
    if (!h.at[0].test(b0)) continue;
    if (h.len == 1) *alone = true;
    if (h.len >= 2) out |= h.at[1];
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
      if (h.len == 1) out.single_ |= h.at[0];
      if (h.len < 2) continue;
      for (std::size_t b = 0; b < 128; ++b) {
        if (h.at[0].test(b)) seconds[b] |= h.at[1];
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
