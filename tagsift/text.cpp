/*
 * Reads decimal numbers, replaces substrings and tests prefixes and suffixes, without shared
 * state. A malformed number gives 0, so a caller can't tell it from a real zero.
 */
#include "tagsift/text.hpp"

#include <limits>

namespace tagsift {

std::int64_t Atoi(std::string_view s) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  // Accumulate as a negative number so that the most negative value fits.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    const int d = c - '0';
    // Tests the bound before multiplying, since signed overflow is undefined. For d = 8 the bound
    // is -922337203685477580, and that v still gives exactly kMin; for d = 9 the same v is
    // refused.
    if (v < (kMin + d) / 10) return 0;
    v = v * 10 - d;
  }
  if (!neg) {
    if (v == kMin) return 0;
    return -v;
  }
  return v;
}

std::string Replace(std::string_view s, std::string_view from, std::string_view to, int n) {
  std::string out;
  out.reserve(s.size());
  // Searching for an empty string would hit at the same place forever, so this case walks
  // characters instead: "ab" with to "-" and n = 2 gives "-a-b", with n < 0 "-a-b-".
  if (from.empty()) {
    std::size_t i = 0;
    int done = 0;
    while (n < 0 || done < n) {
      out.append(to);
      ++done;
      if (i >= s.size()) break;
      const std::size_t w = text::DecodeRune(s, i).Width;
      out.append(s.substr(i, w));
      i += w;
    }
    out.append(s.substr(i < s.size() ? i : s.size()));
    return out;
  }
  std::size_t start = 0;
  for (int done = 0; n < 0 || done < n; ++done) {
    const std::size_t hit = s.find(from, start);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(start, hit - start));
    out.append(to);
    start = hit + from.size();
  }
  out.append(s.substr(start));
  return out;
}

bool HasPrefix(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool HasSuffix(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace tagsift
