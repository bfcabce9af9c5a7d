#pragma once
// Whole names read with the shared parser, and the kinds of chosen tags after building,
// written "covered text=Kind" ("French=Text"); "2019#2=Date" is the second tag that
// covers "2019".
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tagsift/parse.hpp"

namespace tagsift::testing {

// The kind of the n-th tag (1-based) whose covered text is text; "" when there is none.
inline std::string KindOf(const Release& r, std::string_view text, int n = 1) {
  for (const Tag& t : r.Tags) {
    if (t.Format('o') == text && --n == 0) return String(t.TagType());
  }
  return "";
}

// Checks every "text=Kind" or "text#n=Kind" entry against the release's tags.
inline void ExpectKinds(const Release& r, const std::vector<std::string>& kinds,
                        std::string_view name) {
  for (const std::string& want : kinds) {
    const std::size_t eq = want.rfind('=');
    std::string text = want.substr(0, eq);
    int n = 1;
    if (const std::size_t hash = text.rfind('#'); hash != std::string::npos && hash > 0) {
      n = std::stoi(text.substr(hash + 1));
      text.resize(hash);
    }
    EXPECT_EQ(KindOf(r, text, n), want.substr(eq + 1)) << name << ": " << want;
  }
}

// The covered texts of the tags at the release's date positions, in that order.
inline std::vector<std::string> DateTexts(const Release& r) {
  std::vector<std::string> out;
  for (const Tag& t : r.Dates()) out.push_back(t.Format('o'));
  return out;
}

}  // namespace tagsift::testing
