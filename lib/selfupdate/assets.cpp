/*
 * Decides from a file name alone whether a release asset fits a platform, is the checksums list,
 * or is an archive and of which kind. Names are lower-cased before they are compared, so the
 * literals here must stay lower-case. MatchesPlatform strips an archive extension and then tests
 * both ends of the name, with ArchAliases supplying the processor spellings to try.
 */
#include "selfupdate/assets.hpp"

#include <array>
#include <cctype>
#include <vector>

namespace relvet::selfupdate {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

constexpr std::array<std::string_view, 3> kArchiveExts = {".tar.gz", ".tgz", ".zip"};

// The spellings release tools use for one processor.
std::vector<std::string> ArchAliases(std::string_view arch) {
  static const std::vector<std::vector<std::string>> kGroups = {
      {"amd64", "x86_64"}, {"arm64", "aarch64"}, {"386", "i386"}};
  std::string a = Lower(arch);
  for (const auto& group : kGroups) {
    for (const auto& name : group) {
      if (name == a) return group;
    }
  }
  // An arch outside the groups stands for itself alone.
  return {a};
}

}  // namespace

std::string_view CurrentOS() {
#if defined(__linux__)
  return "linux";
#elif defined(__APPLE__)
  return "darwin";
#elif defined(_WIN32)
  return "windows";
#else
  return "unknown";
#endif
}

std::string_view CurrentArch() {
#if defined(__x86_64__)
  return "amd64";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__i386__)
  return "386";
#elif defined(__arm__)
  return "arm";
#else
  return "unknown";
#endif
}

bool MatchesPlatform(std::string_view assetName, std::string_view exe, std::string_view os,
                     std::string_view arch) {
  std::string name = Lower(assetName);
  for (std::string_view ext : kArchiveExts) {
    // The strict size test keeps a name that is nothing but an extension from being cut to an
    // empty string.
    if (name.size() > ext.size() && name.ends_with(ext)) {
      name.resize(name.size() - ext.size());
      break;
    }
  }
  std::string prefix = Lower(exe) + "_";
  if (!name.starts_with(prefix)) return false;
  for (const std::string& a : ArchAliases(arch)) {
    // With exe relvet, os linux and arch x86_64, relvet_1.4.0_linux_amd64.tar.gz has lost its
    // extension by now, and the alias amd64 gives the suffix _linux_amd64, which leaves 1.4.0 in
    // between.
    std::string suffix = "_" + Lower(os) + "_" + a;
    // A non-empty version must sit between prefix and suffix.
    if (name.size() > prefix.size() + suffix.size() && name.ends_with(suffix)) return true;
  }
  return false;
}

bool IsChecksumsAsset(std::string_view assetName, std::string_view exe) {
  std::string name = Lower(assetName);
  if (name == "checksums.txt") return true;
  std::string prefix = Lower(exe) + "_";
  constexpr std::string_view kSuffix = "_checksums.txt";
  // relvet_checksums.txt has 20 characters against 7 + 14, so prefix and suffix would share an
  // underscore and the name is refused.
  return name.size() > prefix.size() + kSuffix.size() && name.starts_with(prefix) &&
         name.ends_with(kSuffix);
}

AssetKind KindOf(std::string_view assetName) {
  std::string name = Lower(assetName);
  if (name.ends_with(".zip")) return AssetKind::Zip;
  if (name.ends_with(".tar.gz") || name.ends_with(".tgz")) return AssetKind::TarGz;
  return AssetKind::Bare;
}

}  // namespace relvet::selfupdate
