// Parses arbitrary bytes with the shared parser. Beyond not crashing or hanging, the tags
// must spell the input again (texts taken from the work text or upper-cased may differ in
// exactly that way), and every tag must print with every verb.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tagsift/normalize.hpp"
#include "tagsift/parse.hpp"
#include "tagsift/text.hpp"

namespace {

std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '_' || c == ',' || c == '+') c = ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

[[noreturn]] void fail(const char* what, std::string_view name) {
  std::fprintf(stderr, "%s: %s\n", what, tagsift::Quote(name).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const tagsift::Release r = tagsift::ParseString(name);
  std::size_t pos = 0;
  for (const tagsift::Tag& t : r.Tags) {
    if (t.Values().size() < 2) fail("tag with fewer than 2 values", name);
    const std::string& v0 = t.Values()[0];
    // Only the date a season marker carries covers nothing (the builder may re-type it).
    if (v0.empty() && !t.Is({tagsift::TagType::Date}) && !t.Was({tagsift::TagType::Date})) {
      fail("tag covering nothing", name);
    }
    const std::string_view here = name.substr(pos, v0.size());
    if (here != v0 && fold(here) != fold(v0)) fail("tags do not spell the name", name);
    pos += v0.size();
    for (char verb : {'o', 's', 'e', 'q', 'v'}) (void)t.Format(verb);
    (void)t.InfoType();
  }
  if (pos != size) fail("tags do not cover the name", name);
  if (r.End < 0 || static_cast<std::size_t>(r.End) > r.Tags.size()) fail("bad end", name);
  (void)tagsift::MustNormalize(name);
  return 0;
}
