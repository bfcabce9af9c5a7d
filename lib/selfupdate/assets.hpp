#pragma once
// How a release names its files. A release carries, per platform, one asset
//   <exe>_<version>_<os>_<arch>.tar.gz | .tgz | .zip | (no extension: the bare executable)
// e.g. relvet_1.4.0_linux_amd64.tar.gz, plus one checksums file in sha256sum format named
// checksums.txt or <exe>_<version>_checksums.txt. Names match case-insensitively; amd64 and
// x86_64, arm64 and aarch64, 386 and i386 are the same processor.
#include <string>
#include <string_view>

namespace relvet::selfupdate {

enum class AssetKind { Bare, TarGz, Zip };

// Names of the platform this program was built for, as release assets spell them.
std::string_view CurrentOS();
std::string_view CurrentArch();

// Whether assetName is the asset of executable exe for the given os and arch.
bool MatchesPlatform(std::string_view assetName, std::string_view exe, std::string_view os,
                     std::string_view arch);

bool IsChecksumsAsset(std::string_view assetName, std::string_view exe);

// Decided by the extension alone.
AssetKind KindOf(std::string_view assetName);

}  // namespace relvet::selfupdate
