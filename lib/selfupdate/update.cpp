#include "selfupdate/update.hpp"

#include <fmt/format.h>

#include "selfupdate/assets.hpp"
#include "selfupdate/digest.hpp"
#include "selfupdate/replace.hpp"
#include "selfupdate/service.hpp"
#include "selfupdate/unpack.hpp"

namespace relvet::selfupdate {
namespace {

constexpr size_t kMaxAssetBytes = 512u << 20;
constexpr size_t kMaxChecksumsBytes = 1u << 20;

}  // namespace

Status UpdateTo(const Config& config, const Release& release, const std::string& exePath) {
  auto service = Service::Open(config);
  if (!service) return std::unexpected(service.error());
  if (release.checksumsURL.empty()) {
    return fail(fmt::format("release {} publishes no checksums file", release.versionText));
  }

  auto checksums = service->Download(release.checksumsURL, kMaxChecksumsBytes);
  if (!checksums) return std::unexpected(wrap("failed to download checksums", checksums.error()));
  auto expected = FindDigest(*checksums, release.assetName);
  if (!expected) return std::unexpected(wrap(release.checksumsName, expected.error()));

  auto asset = service->Download(release.assetURL, kMaxAssetBytes);
  if (!asset) return std::unexpected(wrap("failed to download asset", asset.error()));
  auto actual = Sha256Hex(*asset);
  if (!actual) return std::unexpected(actual.error());
  if (*actual != *expected) {
    return fail(fmt::format("checksum mismatch for {}: expected {}, got {}", release.assetName,
                            *expected, *actual));
  }

  auto exe = ExtractExecutable(*asset, KindOf(release.assetName), config.executable);
  if (!exe) return std::unexpected(wrap(fmt::format("failed to unpack {}", release.assetName),
                                        exe.error()));
  if (auto ok = ReplaceFile(exePath, *exe); !ok) {
    return std::unexpected(wrap("failed to replace executable", ok.error()));
  }
  return {};
}

}  // namespace relvet::selfupdate
