/*
 * Feeds ExtractExecutable archives built in memory and checks which bytes or which error come
 * back. The parameterised cases go through Pack, so the same member lists are tried as a gzipped
 * tarball and as a zip, and both formats must give the same error texts. A bare asset has no
 * container and gets a plain test of its own.
 */
#include <gtest/gtest.h>

#include "archive_builder.hpp"
#include "selfupdate/unpack.hpp"

namespace relvet::selfupdate {
namespace {

using testing::MakeTarGz;
using testing::MakeZip;
using testing::Member;

// Anything but Zip becomes a tarball, Bare included.
std::string Pack(AssetKind kind, const std::vector<Member>& members) {
  return kind == AssetKind::Zip ? MakeZip(members) : MakeTarGz(members);
}

class UnpackTest : public ::testing::TestWithParam<AssetKind> {};

TEST_P(UnpackTest, TakesOnlyTheExecutable) {
  // The literal is split because E is a hex digit and would be read as part of \x7f. With the
  // padding the file has 70004 bytes, more than 64 KiB.
  const std::string exe = std::string("\x7f" "ELF", 4) + std::string(70000, '\x01');
  const std::string asset = Pack(GetParam(), {{"relvet_1.2.0/", "", true},
                                              {"relvet_1.2.0/README.md", "read me"},
                                              {"relvet_1.2.0/relvet.1", "man page"},
                                              {"relvet_1.2.0/relvet", exe},
                                              {"relvet_1.2.0/LICENSE", "license"}});
  auto got = ExtractExecutable(asset, GetParam(), "relvet");
  ASSERT_TRUE(got.has_value()) << got.error().Text();
  EXPECT_EQ(*got, exe);
}

TEST_P(UnpackTest, RefusesBadArchives) {
  // In the second case a good executable comes first, so extraction must still check the members
  // after it before it reports success.
  struct Case {
    const char* What;
    std::vector<Member> Members;
    const char* Error;
  };
  const Case cases[] = {
      {"parent traversal",
       {{"../relvet", "evil"}},
       "archive member \"../relvet\" has an unsafe path"},
      {"traversal after the executable",
       {{"relvet", "good"}, {"bin/../../x", "evil"}},
       "archive member \"bin/../../x\" has an unsafe path"},
      {"absolute path", {{"/usr/bin/relvet", "evil"}}, "has an unsafe path"},
      {"no executable", {{"README.md", "x"}, {"relvet-other", "y"}}, "relvet not found in archive"},
      {"only a folder of that name", {{"relvet/", "", true}}, "relvet not found in archive"},
      {"two executables", {{"a/relvet", "1"}, {"b/relvet", "2"}}, "more than one relvet"},
  };
  for (const Case& c : cases) {
    auto got = ExtractExecutable(Pack(GetParam(), c.Members), GetParam(), "relvet");
    ASSERT_FALSE(got.has_value()) << c.What;
    EXPECT_NE(got.error().Text().find(c.Error), std::string::npos)
        << c.What << ": " << got.error().Text();
  }
}

TEST_P(UnpackTest, RefusesCorruptData) {
  std::string asset = Pack(GetParam(), {{"relvet", std::string(5000, 'x')}});
  // Half an archive lacks its end, where zip keeps its directory and gzip its checksum and length.
  EXPECT_FALSE(ExtractExecutable(asset.substr(0, asset.size() / 2), GetParam(), "relvet"));
  EXPECT_FALSE(ExtractExecutable("not an archive at all", GetParam(), "relvet"));
}

INSTANTIATE_TEST_SUITE_P(Formats, UnpackTest,
                         ::testing::Values(AssetKind::TarGz, AssetKind::Zip),
                         [](const auto& testInfo) {
                           // Becomes the last part of the test name, so it must be unique and made
                           // of letters and digits.
                           return testInfo.param == AssetKind::Zip ? "Zip" : "TarGz";
                         });

TEST(UnpackBareTest, BareAssetIsTheExecutable) {
  EXPECT_EQ(*ExtractExecutable("binary bytes", AssetKind::Bare, "relvet"), "binary bytes");
}

}  // namespace
}  // namespace relvet::selfupdate
