#pragma once
// Decoding of HTML character references inside titles ("Tom &amp; Jerry").
#include <string>
#include <string_view>

namespace tagsift::builder {

// Every named (&amp;), decimal (&#38;) and hexadecimal (&#x26;) reference decoded the way
// an HTML5 parser does in text: names are matched greedily against the full HTML5 list,
// the legacy names that the list carries without ";" also match without it (and as a
// prefix of a longer word), numeric references need no ";", code points 0x80-0x9F are read
// as Windows-1252, and 0, surrogates and values above U+10FFFF give U+FFFD. Anything that
// is no reference stays as it is.
std::string UnescapeHTML(std::string_view s);

}  // namespace tagsift::builder
