/*
 * Carries out an installation: fetch the checksums, find the asset's digest, fetch the asset,
 * compare, unpack, replace. The order matters, since the downloaded bytes are not unpacked until
 * their digest matches, and the target is not touched until unpacking has succeeded.
 */
#include "selfupdate/update.hpp"

#include <fmt/format.h>

#include "selfupdate/assets.hpp"
#include "selfupdate/digest.hpp"
#include "selfupdate/replace.hpp"
#include "selfupdate/service.hpp"
#include "selfupdate/unpack.hpp"

namespace relvet::selfupdate {
namespace {

// Download limits in bytes: 512u << 20 is 536870912 for the asset, and 1u << 20 is 1048576 for the
// checksums file.
constexpr size_t kMaxAssetBytes = 512u << 20;
constexpr size_t kMaxChecksumsBytes = 1u << 20;

}  // namespace

Status UpdateTo(const Config& config, const Release& release, const std::string& exePath) {
  auto service = Service::Open(config);
  if (!service) return std::unexpected(service.error());
  if (release.ChecksumsURL.empty()) {
    return Fail(fmt::format("release {} publishes no checksums file", release.VersionText));
  }

  auto checksums = service->Download(release.ChecksumsURL, kMaxChecksumsBytes);
  if (!checksums) return std::unexpected(Wrap("failed to download checksums", checksums.error()));
  // Looked up before the asset is fetched, so a release without a digest for it fails without the
  // large download.
  auto expected = FindDigest(*checksums, release.AssetName);
  if (!expected) return std::unexpected(Wrap(release.ChecksumsName, expected.error()));

  auto asset = service->Download(release.AssetURL, kMaxAssetBytes);
  if (!asset) return std::unexpected(Wrap("failed to download asset", asset.error()));
  auto actual = Sha256Hex(*asset);
  if (!actual) return std::unexpected(actual.error());
  // Compares text, so both digests must use the same letter case. The digest covers the asset as
  // downloaded, not the executable inside it.
  if (*actual != *expected) {
    return Fail(fmt::format("checksum mismatch for {}: expected {}, got {}", release.AssetName,
                            *expected, *actual));
  }

  auto exe = ExtractExecutable(*asset, KindOf(release.AssetName), config.Executable);
  if (!exe)
    return std::unexpected(
        Wrap(fmt::format("failed to unpack {}", release.AssetName), exe.error()));
  if (auto ok = ReplaceFile(exePath, *exe); !ok) {
    return std::unexpected(Wrap("failed to replace executable", ok.error()));
  }
  return {};
}

}  // namespace relvet::selfupdate
