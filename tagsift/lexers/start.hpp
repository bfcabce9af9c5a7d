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

// How many leading bytes of a match the analysis follows, and one beginning: the bytes
// each position can hold.
inline constexpr std::size_t kHeadLen = 5;
using Head = std::vector<ByteSet>;

// A superset of the first bytes of the pattern's non-empty matches when every match of the
// pattern starts with "^"; every byte otherwise, and for any syntax the analysis does not
// know, so that the set never rules out a real match.
ByteSet FirstBytes(std::string_view pattern);

// The number of capturing groups of a pattern; -1 when the analysis cannot read it.
int CaptureGroups(std::string_view pattern);

// Whether text[i] is in the set; false at or after the end.
inline bool StartsWith(const ByteSet& set, std::string_view text, std::size_t i) {
  return i < text.size() && set.test(static_cast<unsigned char>(text[i]));
}

// The beginnings of a pattern's matches, by their first two bytes. Like FirstBytes it
// rules out only what the pattern can never match.
class Start {
 public:
  static Start Of(std::string_view pattern);

  // Whether a match can begin at text[i] (text ends where the stretch ends).
  bool Possible(std::string_view text, std::size_t i) const {
    if (any_) return true;
    if (i >= text.size()) return false;
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (!first_.test(b0)) return false;
    // After a non-ASCII byte anything may follow.
    if (b0 >= 0x80) return true;
    const bool pair = single_.test(b0) ||
                      (i + 1 < text.size() && slot_[b0] != 0 &&
                       seconds_[slot_[b0] - 1].test(static_cast<unsigned char>(text[i + 1])));
    return pair && headPossible(text, i);
  }
  // Every byte that can begin a match.
  const ByteSet& First() const { return first_; }
  // False when nothing about the pattern's beginning is known.
  bool Known() const { return !any_; }
  // Whether some pattern of several can begin at text[i]: a quick first test for a list.
  static Start Union(const std::vector<const Start*>& starts);

 private:
  bool any_ = true;
  ByteSet first_ = ByteSet().set();
  ByteSet single_;                   // bytes that alone can be a whole match
  std::array<std::uint8_t, 128> slot_{};  // 1 + index into seconds_ by ASCII first byte
  std::vector<ByteSet> seconds_;     // the bytes that can follow
  bool headsKnown_ = false;
  std::vector<Head> heads_;          // the beginnings over ASCII text

  // Whether the text at i begins like one of the heads; text that is not ASCII there is
  // read by the engine in other bytes and always may.
  bool headPossible(std::string_view text, std::size_t i) const;
};

}  // namespace tagsift::lexers
