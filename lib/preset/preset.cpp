#include "preset/preset.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "fs/open.hpp"
#include "support/paths.hpp"
#include "text/case.hpp"

namespace relvet::preset {
namespace {

// Presets are a few kilobytes; anything past this is not a preset file.
constexpr size_t kMaxPresetBytes = 1u << 20;

// Reads only a regular file: a FIFO, socket or device (or a link to one) would block or
// never end.
Result<std::string> ReadFile(const std::string& path) {
  auto refuse = [&](std::string_view reason) {
    return std::unexpected(Error{"read " + path + ": " + std::string(reason), 0});
  };
  auto opened = fs::OpenRegularFile(path, {.AllowDirectory = true, .NameSocket = false});
  if (!opened) {
    if (opened.error().SysErrno == 0) return refuse(opened.error().Text());
    return std::unexpected(opened.error());
  }
  // A folder keeps the system's own wording, as reading it would give.
  if (opened->IsDir) return std::unexpected(SysError("read", path, EISDIR));
  if (opened->Size > kMaxPresetBytes) return refuse("preset file too large");
  const fs::UniqueFd& fd = opened->Fd;
  std::string content;
  std::array<char, 65536> buf{};
  // The file may grow while it is read: one byte past the limit is enough to know.
  while (content.size() <= kMaxPresetBytes) {
    size_t want = std::min(buf.size(), kMaxPresetBytes + 1 - content.size());
    ssize_t n = read(fd.get(), buf.data(), want);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SysError("read", path, errno));
    }
    content.append(buf.data(), static_cast<size_t>(n));
  }
  if (content.size() > kMaxPresetBytes) return refuse("preset file too large");
  return content;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// The preset file to read: the given one, or the first default candidate that exists. An
// empty result means the default file could not be made: the built-in rules stand in, and
// *fallback says why.
Result<std::string> Locate(std::string_view presetPath, std::string* createdPath,
                           std::string& fallback) {
  if (!presetPath.empty()) return ExpandPath(presetPath);
  auto created = InitializeDefaultConfig();
  if (!created) {
    auto def = GetDefaultConfigPath();
    fallback = def ? "could not create default preset file " + *def + ": " + created.error().Text()
                   : "could not create default preset file: " + created.error().Text();
    return std::string();
  }
  auto def = GetDefaultConfigPath();
  if (!def) return std::unexpected(Wrap("failed to get default config path", def.error()));
  if (*created && createdPath != nullptr) *createdPath = *def;
  for (const std::string& candidate :
       {*def, std::string("presets.yaml"), std::string("./presets.yaml")}) {
    if (Exists(candidate)) return candidate;
  }
  return Fail("preset file not found in default locations");
}

}  // namespace

Result<PresetConfig> LoadPresets(std::string_view presetPath, std::string* createdPath,
                                 std::string* fallbackReason) {
  if (createdPath != nullptr) createdPath->clear();
  if (fallbackReason != nullptr) fallbackReason->clear();
  std::string fallback;
  auto path = Locate(presetPath, createdPath, fallback);
  if (!path) return std::unexpected(path.error());
  if (!fallback.empty()) {
    // A home that cannot be written to (a service account, a read-only container) is no
    // reason to check nothing: the rules the file would have held are built in.
    if (fallbackReason != nullptr) *fallbackReason = std::move(fallback);
    return ParsePresets(DefaultPresetContent());
  }
  auto abs = paths::Abs(*path);
  if (!abs) return std::unexpected(Wrap("failed to resolve preset path", abs.error()));
  auto content = ReadFile(*abs);
  if (!content) return std::unexpected(Wrap("failed to read preset file", content.error()));
  return ParsePresets(*content);
}

Result<std::span<const Rule>> PresetConfig::GetRulesForCategory(std::string_view category) const {
  auto it = Rules.find(category);
  if (it == Rules.end()) return Fail("no rules found for category: " + std::string(category));
  return std::span<const Rule>(it->second.Rules);
}

bool PresetConfig::GetDenyUnexpected(std::string_view category) const {
  auto it = Rules.find(category);
  return it != Rules.end() && it->second.DenyUnexpected;
}

std::vector<std::string> PresetConfig::CategoryNames() const {
  std::vector<std::string> names;
  names.reserve(Rules.size());
  for (const auto& entry : Rules) names.push_back(entry.first);
  return names;
}

std::optional<std::string> PresetConfig::FindCategory(std::string_view name) const {
  if (Rules.contains(name)) return std::string(name);
  std::optional<std::string> found;
  for (const auto& entry : Rules) {
    if (!text::EqualFold(entry.first, name)) continue;
    // "movie" and "MOVIE" both in one file: "Movie" could mean either.
    if (found) return std::nullopt;
    found = entry.first;
  }
  return found;
}

}  // namespace relvet::preset
