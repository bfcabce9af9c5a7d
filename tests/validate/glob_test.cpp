/*
 * Checks pattern::GlobMatch in two ways: a table of hand-picked patterns and names, and a random
 * comparison with Reference, a slow matcher simple enough to check by reading. The table also
 * covers malformed patterns and stray bytes, which the random pairs leave out. Both hold to
 * matching by whole UTF-8 characters and to keeping * and ? from crossing a slash.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pattern/glob.hpp"

namespace relvet::validate {
namespace {

// Bad means an error instead of an answer, which is different from No.
enum Want { No, Yes, Bad };

struct GlobCase {
  std::string Pattern, Name;
  // Spelled out in full because the member takes the enum's own name, and GCC rejects a bare Want
  // that changes meaning within the struct.
  relvet::validate::Want Want;
};

TEST(Glob, Table) {
  // Against 60 a's, the pattern a*a*a*a*a*b has 455,126 ways to place its last four a's before
  // finding no b, so a matcher that tries them all shows up as slow.
  const GlobCase cases[] = {
      // Literals are exact and case-sensitive.
      {"file_id.diz", "file_id.diz", Yes},
      {"file_id.diz", "File_id.diz", No},
      {"*.nfo", "rel.nfo", Yes},
      {"*.nfo", "RELEASE.NFO", No},
      {"*.nfo", ".nfo", Yes},
      {"*.nfo", "rel.nfo.bak", No},
      {"*", "anything at all", Yes},
      {"", "", Yes},
      {"", "a", No},
      {"*a*b*c", "xaybzc", Yes},
      {"*a*b*c", "xaybzcd", No},
      {"*.r[0-9][0-9]", "rel.r00", Yes},
      {"a*a*a*a*a*b", std::string(60, 'a'), No},
      // `?` is one UTF-8 character.
      {"?", "a", Yes},
      {"?", "ab", No},
      {"?", "\xc3\xa9", Yes},
      {"??", "\xc3\xa9", No},
      {"?.txt", "\xe2\x82\xac.txt", Yes},
      {"?", "\xff", Yes},
      // A star covers whole characters only: a lone continuation byte never matches inside one.
      {"*.nfo", "caf\xc3\xa9.nfo", Yes},
      {"*\xa9", "caf\xc3\xa9", No},
      {"a*", "a\xff\xfe", Yes},
      // Neither `*` nor `?` crosses the separator; a literal one matches itself.
      {"*", "a/b", No},
      {"a*b", "a/b", No},
      {"a?b", "a/b", No},
      {"?", "/", No},
      {"*/*", "a/b", Yes},
      // Classes.
      {"[abc].txt", "b.txt", Yes},
      {"[abc].txt", "d.txt", No},
      {"[a-c]x", "bx", Yes},
      {"[a-c]x", "Bx", No},
      {"[^a-c]x", "dx", Yes},
      {"[^a-c]x", "ax", No},
      {"[-a]", "-", Yes},
      {"[a-z0-9_]", "_", Yes},
      {"[\xc3\xa0-\xc3\xbc]", "\xc3\xa9", Yes},
      {"[^a]", "\xc3\xa9", Yes},
      {"[z-a]", "m", No},
      {"]", "]", Yes},
      // Backslash is an ordinary character.
      {"a\\*", "a\\xyz", Yes},
      {"a\\*", "a*", No},
      {"\\[a]", "\\a", Yes},
      {"a\\?", "a\\b", Yes},
      // Malformed classes fail whatever the name.
      {"[", "[", Bad},
      {"[]", "x", Bad},
      {"[]a]", "a", Bad},
      {"[^]", "x", Bad},
      {"[abc", "a", Bad},
      {"[a-", "a", Bad},
      {"[a-]", "a", Bad},
      {"x[", "y", Bad},
  };
  for (const GlobCase& c : cases) {
    SCOPED_TRACE("pattern " + c.Pattern + " name " + c.Name);
    auto got = pattern::GlobMatch(c.Pattern, c.Name);
    if (c.Want == Bad) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().Text(), "syntax error in pattern");
    } else {
      ASSERT_TRUE(got) << got.error().Text();
      EXPECT_EQ(*got, c.Want == Yes);
    }
  }
}

// A plain recursive matcher over the same rules, for patterns made of a, b, /, é, *, ? and
// the classes [ab] and [^a].
bool Reference(std::string_view p, std::string_view s) {
  // Two bytes for any lead byte from 0xc0 up is enough because é is the only multi-byte character
  // used. The view must not be empty.
  auto charLen = [](std::string_view t) {
    return static_cast<unsigned char>(t[0]) >= 0xc0 ? 2 : 1;
  };
  if (p.empty()) return s.empty();
  if (p[0] == '*') {
    // Tries the rest of the pattern after the star has taken 0, 1, 2 and more characters. The
    // split is tried before the stop test, so the star can end right in front of a slash or at the
    // end of the name.
    for (size_t i = 0;; i += charLen(s.substr(i))) {
      if (Reference(p.substr(1), s.substr(i))) return true;
      if (i >= s.size() || s[i] == '/') return false;
    }
  }
  if (s.empty()) return false;
  size_t n = charLen(s);
  std::string_view ch = s.substr(0, n);
  if (p[0] == '?') return ch != "/" && Reference(p.substr(1), s.substr(n));
  // The classes are tested before the literal case, which would take the bracket as itself. Unlike
  // ?, [^a] does accept a slash.
  if (p.starts_with("[ab]")) return (ch == "a" || ch == "b") && Reference(p.substr(4), s.substr(n));
  if (p.starts_with("[^a]")) return ch != "a" && Reference(p.substr(4), s.substr(n));
  size_t pn = charLen(p);
  return p.substr(0, pn) == ch && Reference(p.substr(pn), s.substr(n));
}

TEST(Glob, AgreesWithAPlainRecursiveMatcher) {
  const std::string patternParts[] = {"a", "b", "/", "\xc3\xa9", "*", "?", "[ab]", "[^a]"};
  const std::string nameParts[] = {"a", "b", "/", "\xc3\xa9"};
  // A fixed seed gives the same pairs on each run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    std::string pattern, name;
    for (int i = static_cast<int>(rng() % 7); i > 0; --i) pattern += patternParts[rng() % 8];
    for (int i = static_cast<int>(rng() % 8); i > 0; --i) name += nameParts[rng() % 4];
    auto got = pattern::GlobMatch(pattern, name);
    // Brackets enter only as complete classes, so no generated pattern is malformed.
    ASSERT_TRUE(got);
    ASSERT_EQ(*got, Reference(pattern, name)) << "pattern " << pattern << " name " << name;
  }
}

}  // namespace
}  // namespace relvet::validate
