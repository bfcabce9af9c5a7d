/*
 * Checks Sha256Hex against published digests and FindDigest against small checksum lists. A lookup
 * succeeds only for a well-formed line whose whole file name matches; otherwise it returns an
 * error.
 */
#include <gtest/gtest.h>

#include "selfupdate/digest.hpp"

namespace relvet::selfupdate {
namespace {

TEST(DigestTest, Sha256OfKnownInputs) {
  // Empty input is valid and has a digest of its own.
  EXPECT_EQ(*Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(*Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DigestTest, FindsTheLineOfTheFile) {
  const std::string a(64, 'a');
  const std::string b(64, 'B');
  const std::string c(64, 'c');
  // The list holds a comment, a longer .sig name ahead of the archive it belongs to, a binary-mode
  // "*" with a CRLF ending, and a last line without a newline.
  const std::string sums = "# not a checksum line\n" +
                           a + "  relvet_1.0.0_linux_amd64.tar.gz.sig\n" +
                           b + " *relvet_1.0.0_linux_amd64.tar.gz\r\n" +
                           c + "  relvet_1.0.0_darwin_amd64.tar.gz";
  struct Case {
    const char* Name;
    std::string Want;  // empty: not found
  };
  // The upper-case digest must come back in lower case. The last two names are a prefix and a
  // suffix of listed names, so a substring search would wrongly find them.
  const Case cases[] = {
      {"relvet_1.0.0_linux_amd64.tar.gz", std::string(64, 'b')},
      {"relvet_1.0.0_darwin_amd64.tar.gz", c},
      {"relvet_1.0.0_linux_amd64.tar.gz.sig", a},
      {"relvet_1.0.0_linux_amd64", ""},
      {"linux_amd64.tar.gz", ""},
  };
  for (const Case& tc : cases) {
    auto got = FindDigest(sums, tc.Name);
    if (tc.Want.empty()) {
      EXPECT_FALSE(got.has_value()) << tc.Name;
    } else {
      ASSERT_TRUE(got.has_value()) << tc.Name << ": " << got.error().Text();
      EXPECT_EQ(*got, tc.Want) << tc.Name;
    }
  }
}

TEST(DigestTest, MalformedLinesNeverMatch) {
  const std::string name = "relvet_1_linux_amd64";
  const std::string lines[] = {
      std::string(63, 'a') + "  " + name,       // digest too short
      std::string(64, 'g') + "  " + name,       // not hexadecimal
      std::string(64, 'a') + "\t" + name,       // wrong separator
      std::string(64, 'a') + "  " + name + " ", // name differs
  };
  for (const std::string& line : lines) {
    EXPECT_FALSE(FindDigest(line + "\n", name).has_value()) << line;
  }
}

}  // namespace
}  // namespace relvet::selfupdate
