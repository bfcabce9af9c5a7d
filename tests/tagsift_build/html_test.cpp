#include "tagsift/builder/html.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace tagsift::builder {
namespace {

// The generated table, read here too so every name can be checked against the decoder.
struct HTMLEntity {
  std::string_view Name;
  std::string_view Value;
};
#include "tagsift/builder/html_entities.inc"

TEST(UnescapeHTMLTest, References) {
  const struct {
    const char* In;
    std::string Want;
  } cases[] = {
      {"Tom &amp; Jerry", "Tom & Jerry"},
      {"no references", "no references"},
      {"", ""},
      // Named: with ";" any name of the list; two-character values.
      {"&notin;", "\u2209"},
      {"&NotEqualTilde;", "\u2242\u0338"},
      {"&amp;amp;", "&amp;"},  // decoded once only
      // Legacy names match without ";", also as the start of a longer word.
      {"&amp", "&"},
      {"&lt3", "<3"},
      {"&notit;", "\u00ACit;"},
      {"&copy2019", "\u00A92019"},
      // Names the list has only with ";" need it; unknown names stay.
      {"&hellip", "&hellip"},
      {"&hellip;", "\u2026"},
      {"&Amp;", "&Amp;"},
      {"&nosuch;", "&nosuch;"},
      {"& amp;", "& amp;"},
      {"&;", "&;"},
      {"a&", "a&"},
      {"&&amp;&", "&&&"},
      // Numeric: decimal and hexadecimal, ";" optional.
      {"&#65;&#x42;&#X43", "ABC"},
      {"&#9;", "\t"},
      {"&#x1F600;", "\U0001F600"},
      {"&#0065x", "Ax"},
      {"&#38;amp;", "&amp;"},
      // HTML5 remaps: Windows-1252 for 0x80-0x9F, U+FFFD for what is no character.
      {"&#128;", "\u20AC"},
      {"&#x99;", "\u2122"},
      {"&#x81;", "\u0081"},
      {"&#0;", "\uFFFD"},
      {"&#xD800;", "\uFFFD"},
      {"&#x110000;", "\uFFFD"},
      {"&#99999999999999999999999;", "\uFFFD"},
      {"&#x10FFFF;", "\U0010FFFF"},
      // No digits: not a reference.
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#xg;", "&#xg;"},
      {"&#", "&#"},
      {"&#a1;", "&#a1;"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeHTML(c.In), c.Want) << c.In;
}

TEST(UnescapeHTMLTest, EveryNameOfTheList) {
  // The full WHATWG list: 2231 names, the legacy ones also without ";".
  ASSERT_EQ(kHTMLEntities.size(), 2231u);
  int legacy = 0;
  for (const HTMLEntity& e : kHTMLEntities) {
    std::string ref = "&";
    ref += e.Name;
    EXPECT_EQ(UnescapeHTML(ref), e.Value) << e.Name;
    // Inside a word: a legacy name also ends where the list's name ends.
    std::string inWord = "x";
    inWord.append(ref).append("x");
    std::string want = "x";
    want.append(e.Value).append("x");
    EXPECT_EQ(UnescapeHTML(inWord), want) << e.Name;
    if (!e.Name.ends_with(';')) ++legacy;
  }
  EXPECT_EQ(legacy, 106);
}

}  // namespace
}  // namespace tagsift::builder
