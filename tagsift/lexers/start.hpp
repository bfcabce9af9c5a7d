#pragma once
// How a pattern anchored with "^" can begin. A scan lexer is tried at the first byte of
// every word; one whose patterns cannot begin with the word's first two bytes is skipped
// without running the regular-expression engine. The analysis reads the pattern syntax
// itself and errs on the side of "possible".
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tagsift::lexers {

using ByteSet = std::bitset<256>;

// One beginning of the matches: the bytes each of the first len positions can hold.
// Shorter than kHeadLen it is a whole match. An open head goes on past a non-ASCII byte,
// after which any bytes, or none, may follow.
inline constexpr std::size_t kHeadLen = 5;

struct Head {
  std::array<ByteSet, kHeadLen> At;
  std::uint8_t Len = 0;
  bool Open = false;

  bool operator==(const Head& o) const {
    if (Len != o.Len || Open != o.Open) return false;
    for (std::size_t k = 0; k < Len; ++k) {
      if (At[k] != o.At[k]) return false;
    }
    return true;
  }
};

// A superset of the first bytes of the pattern's non-empty matches when every match of the
// pattern starts with "^"; every byte otherwise, and for any syntax the analysis does not
// know, so that the set never rules out a real match.
ByteSet FirstBytes(std::string_view pattern);

// The number of capturing groups of a pattern; -1 when the analysis cannot read it.
int CaptureGroups(std::string_view pattern);

// The beginnings of a pattern's matches, by their first two bytes. Like FirstBytes it
// rules out only what the pattern can never match.
class Start {
 public:
  // groups, when given, receives the pattern's number of capturing groups (-1 when the
  // analysis cannot read the pattern).
  static Start Of(std::string_view pattern, int* groups = nullptr);
  // Whether some pattern of several can begin at text[i], by the first two bytes: a quick
  // first test for a list.
  static Start Union(const std::vector<const Start*>& starts);

  // Whether a match can begin at text[i] (text ends where the stretch ends).
  bool Possible(std::string_view text, std::size_t i) const {
    if (any_) return true;
    if (i >= text.size()) return false;
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (!first_.test(b0)) return false;
    if (headsKnown_) return HeadsMatch(text, i);
    // After a non-ASCII byte anything may follow.
    if (b0 >= 0x80 || single_.test(b0)) return true;
    return i + 1 < text.size() && slot_[b0] != 0 &&
           seconds_[slot_[b0] - 1].test(static_cast<unsigned char>(text[i + 1]));
  }
  // The bytes that can follow b0 (ASCII) at the beginning of a match; *alone tells
  // whether b0 can be a whole match by itself.
  ByteSet After(unsigned char b0, bool* alone) const;
  // Every byte that can begin a match.
  const ByteSet& First() const { return first_; }
  // False when nothing about the pattern's beginning is known.
  bool Known() const { return !any_; }

 private:
  bool any_ = true;
  ByteSet first_ = ByteSet().set();
  ByteSet single_;  // bytes that alone can be a whole match
  bool headsKnown_ = false;
  std::vector<Head> heads_;               // the beginnings
  std::array<std::uint8_t, 128> slot_{};  // else: 1 + index into seconds_ by first byte
  std::vector<ByteSet> seconds_;          // the bytes that can follow

  // Whether the text at i begins like one of the heads.
  bool HeadsMatch(std::string_view text, std::size_t i) const;
};

}  // namespace tagsift::lexers
