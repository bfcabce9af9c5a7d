#pragma once
// A text with its invalid UTF-8 bytes replaced, and the way back to the original offsets.
// Private to the regular expressions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/text.hpp"
#include "text/utf8.hpp"

namespace tagsift::regex {

using relvet::text::kReplacement;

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

}  // namespace tagsift::regex
