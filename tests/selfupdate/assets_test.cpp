/*
 * Checks how release asset names are classified: whether a name fits a program and platform, which
 * packaging its ending implies, and whether it is the checksum list. Each rule is shown by names
 * that pass next to near misses that fail.
 */
#include <gtest/gtest.h>

#include "selfupdate/assets.hpp"

namespace relvet::selfupdate {
namespace {

TEST(AssetsTest, PlatformMatching) {
  struct Case {
    const char* Name;
    const char* Os;
    const char* Arch;
    bool Want;
  };
  // Case is ignored, x86_64 counts as amd64, and arm64 and aarch64 stand for each other. The
  // x86_64 spelling itself contains the separator, so a plain split at underscores would cut it in
  // two. A missing version, hyphens as separators or a .sig or .deb ending rules a name out.
  const Case cases[] = {
      {"relvet_1.2.0_linux_amd64.tar.gz", "linux", "amd64", true},
      {"RELVET_1.2.0_Linux_X86_64.zip", "linux", "amd64", true},
      {"relvet_1.2.0_linux_x86_64.tgz", "linux", "x86_64", true},
      {"relvet_v1.2.0_linux_aarch64", "linux", "arm64", true},
      {"relvet_1.2.0_linux_arm64.tar.gz", "linux", "aarch64", true},
      {"relvet_1.2.0_darwin_amd64.tar.gz", "linux", "amd64", false},
      {"relvet_1.2.0_linux_arm64.tar.gz", "linux", "amd64", false},
      {"relvet_1.2.0_linux_386.tar.gz", "linux", "amd64", false},
      {"relvet_linux_amd64.tar.gz", "linux", "amd64", false},
      {"relvet_1.2.0_linux_amd64.tar.gz.sig", "linux", "amd64", false},
      {"relvet_1.2.0_linux_amd64.deb", "linux", "amd64", false},
      {"other_1.2.0_linux_amd64.tar.gz", "linux", "amd64", false},
      {"relvet-1.2.0-linux-amd64.tar.gz", "linux", "amd64", false},
      {"checksums.txt", "linux", "amd64", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPlatform(c.Name, "relvet", c.Os, c.Arch), c.Want)
        << c.Name << " for " << c.Os << "/" << c.Arch;
  }
}

TEST(AssetsTest, KindAndChecksumsNames) {
  EXPECT_EQ(KindOf("relvet_1_linux_amd64.tar.gz"), AssetKind::TarGz);
  EXPECT_EQ(KindOf("relvet_1_linux_amd64.TGZ"), AssetKind::TarGz);
  EXPECT_EQ(KindOf("relvet_1_linux_amd64.Zip"), AssetKind::Zip);
  // A name without an archive ending is taken as the bare kind.
  EXPECT_EQ(KindOf("relvet_1_linux_amd64"), AssetKind::Bare);

  EXPECT_TRUE(IsChecksumsAsset("checksums.txt", "relvet"));
  EXPECT_TRUE(IsChecksumsAsset("relvet_1.2.0_checksums.txt", "relvet"));
  // The prefixed form needs a version between the program name and "checksums.txt".
  EXPECT_FALSE(IsChecksumsAsset("relvet_checksums.txt", "relvet"));
  EXPECT_FALSE(IsChecksumsAsset("other_1.2.0_checksums.txt", "relvet"));
  EXPECT_FALSE(IsChecksumsAsset("checksums.txt.sig", "relvet"));
}

TEST(AssetsTest, BuildPlatformHasNames) {
  // This expectation ties the test to Linux builds.
  EXPECT_EQ(CurrentOS(), "linux");
  EXPECT_NE(CurrentArch(), "unknown");
}

}  // namespace
}  // namespace relvet::selfupdate
