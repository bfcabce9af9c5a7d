#include "release/check.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "engine/jobs.hpp"
#include "engine/pool.hpp"
#include "fs/list_dir.hpp"
#include "sfv/engine.hpp"
#include "sfv/parse.hpp"
#include "support/paths.hpp"
#include "validate/batch.hpp"
#include "validate/categories.hpp"
#include "zipcheck/engine.hpp"

namespace relvet::release {
namespace {

bool IsNestedRelease(const std::string& path) {
  return !validate::DetectCategory(path, {}).empty();
}

// Depth first in name order, like the sfv and zip searches; a sub-folder whose name reads as
// a release of its own is that release's business.
void Walk(const std::string& dir, ReleaseFiles& files) {
  auto entries = fs::ListDir(dir, [](const fs::DirEntry& e) {
    return e.IsDir || checksum::HasSFVExtension(e.Name) || checksum::HasZIPExtension(e.Name);
  });
  if (!entries) {
    const Error& e = entries.error();
    files.Unread.push_back({dir, e.SysErrno != 0 ? ErrnoText(e.SysErrno) : e.Text()});
    return;
  }
  for (const auto& e : *entries) {
    const std::string path = paths::Join(dir, e.Name);
    if (e.IsDir) {
      if (!IsNestedRelease(path)) Walk(path, files);
    } else if (checksum::HasSFVExtension(e.Name)) {
      files.SFV.push_back(path);
    } else {
      files.ZIP.push_back(path);
    }
  }
}

SFVCheck CheckSFV(const std::string& path, const checksum::EngineOptions& engine,
                  checksum::ProgressObserver& observer) {
  auto file = checksum::ParseSFVFile(path);
  if (!file) {
    return {path, std::unexpected(Wrap("failed to parse SFV file " + path, file.error()))};
  }
  auto result = checksum::ValidateSFV(std::move(*file), engine, observer);
  if (!result) return {path, std::unexpected(Wrap("failed to validate SFV", result.error()))};
  return {path, std::move(*result)};
}

checksum::ZIPValidationResult CheckZIP(const std::string& path,
                                       const checksum::EngineOptions& engine,
                                       checksum::ProgressObserver& observer) {
  auto listed = checksum::ListZIPFile(path);
  if (listed) {
    auto result = checksum::ValidateListedZIP(std::move(*listed), engine, observer);
    if (result) return std::move(*result);
    listed = std::unexpected(Wrap("failed to validate ZIP", result.error()));
  }
  // Reported the way the zip command reports an archive it cannot list.
  checksum::ZIPValidationResult unlisted;
  unlisted.ZIPFile.Path = path;
  unlisted.InvalidEntries = 1;
  unlisted.Errors.push_back(listed.error());
  return unlisted;
}

bool Passed(const SFVCheck& c) {
  return c.Outcome && c.Outcome->InvalidFiles == 0 && c.Outcome->MissingFiles == 0;
}

}  // namespace

ReleaseFiles FindReleaseFiles(const std::string& folder) {
  ReleaseFiles files;
  Walk(folder, files);
  return files;
}

ReleaseResult CheckRelease(const std::string& folder, const preset::PresetConfig& config,
                           const ReleaseOptions& options, checksum::ProgressObserver& observer) {
  ReleaseResult r;
  r.FolderPath = folder;
  r.Category = validate::DetectCategory(folder, options.ForcedCategory);
  if (!r.Category.empty()) r.Rules = validate::ValidateFolder(folder, config, r.Category);
  ReleaseFiles files = FindReleaseFiles(folder);
  r.Unread = std::move(files.Unread);
  // The SFV files and archives are checked side by side (archives of one large entry each
  // would otherwise leave all but one processor idle), their results kept in walk order.
  const size_t sfvCount = files.SFV.size();
  std::vector<std::optional<SFVCheck>> sfv(sfvCount);
  std::vector<std::optional<checksum::ZIPValidationResult>> zip(files.ZIP.size());
  checksum::RunSideBySide(
      sfvCount + zip.size(), checksum::ItemsInFlight(options.Engine.Workers), [&](size_t i) {
        if (i < sfvCount) {
          sfv[i] = CheckSFV(files.SFV[i], options.Engine, observer);
        } else {
          zip[i - sfvCount] = CheckZIP(files.ZIP[i - sfvCount], options.Engine, observer);
        }
      });
  for (auto& s : sfv) r.SFV.push_back(std::move(*s));
  for (auto& z : zip) r.ZIP.push_back(std::move(*z));
  r.Valid = r.Rules && r.Rules->Valid && r.Unread.empty();
  for (const auto& c : r.SFV) r.Valid = r.Valid && Passed(c);
  for (const auto& z : r.ZIP) r.Valid = r.Valid && z.InvalidEntries == 0;
  return r;
}

}  // namespace relvet::release
