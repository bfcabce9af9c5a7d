#include "release/check.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/jobs.hpp"
#include "engine/pool.hpp"
#include "folders/walk.hpp"
#include "fs/list_dir.hpp"
#include "sfv/engine.hpp"
#include "sfv/parse.hpp"
#include "support/paths.hpp"
#include "text/case.hpp"
#include "validate/batch.hpp"
#include "validate/categories.hpp"
#include "zipcheck/engine.hpp"

namespace relvet::release {
namespace {

// Files that SFV files do not list by custom; the preset's rules say whether they must be
// there.
bool SetAside(std::string_view folderName) {
  const std::string name = text::ToLower(folderName);
  return name == "sample" || name == "proof";
}

bool NeverListed(const std::string& lowerExt) {
  return lowerExt == ".nfo" || lowerExt == ".sfv" || lowerExt == ".diz" || lowerExt == ".m3u" ||
         lowerExt == ".jpg";
}

bool IsToCheck(const std::string& name) {
  return sfv::HasSFVExtension(name) || zipcheck::HasZIPExtension(name) || IsVolumeName(name);
}

SFVCheck CheckSFV(const std::string& path, const engine::EngineOptions& engine,
                  engine::ProgressObserver& observer) {
  auto file = sfv::ParseSFVFile(path);
  if (!file) {
    return {path, std::unexpected(Wrap("failed to parse SFV file " + path, file.error()))};
  }
  auto result = sfv::ValidateSFV(std::move(*file), engine, observer);
  if (!result) return {path, std::unexpected(Wrap("failed to validate SFV", result.error()))};
  return {path, std::move(*result)};
}

zipcheck::ZIPValidationResult CheckZIP(const std::string& path, const engine::EngineOptions& engine,
                                       engine::ProgressObserver& observer) {
  auto listed = zipcheck::ListZIPFile(path);
  if (listed) {
    auto result = zipcheck::ValidateListedZIP(std::move(*listed), engine, observer);
    if (result) return std::move(*result);
    listed = std::unexpected(Wrap("failed to validate ZIP", result.error()));
  }
  // Reported the way the zip command reports an archive it cannot list.
  return zipcheck::UnlistedZIP(path, listed.error());
}

bool Passed(const SFVCheck& c) {
  return c.Outcome && c.Outcome->InvalidFiles == 0 && c.Outcome->MissingFiles == 0 &&
         c.Outcome->Errors.empty();
}

// The files that belong with what the SFV files list (a volume of a listed set, or a file of
// a listed extension) yet are listed by none of them.
std::vector<std::string> FindUnlisted(const std::vector<SFVCheck>& sfv,
                                      const std::vector<std::string>& files,
                                      const std::vector<VolumeSet>& sets) {
  std::unordered_set<std::string> listed;
  std::set<std::string> extensions;
  for (const auto& s : sfv) {
    if (!s.Outcome) continue;
    for (const auto& e : s.Outcome->SFVFile.Entries) {
      listed.insert(e.Path);
      // Names written on Windows are found in their sub-folders.
      std::string slashed = e.Path;
      std::replace(slashed.begin(), slashed.end(), '\\', '/');
      listed.insert(paths::Clean(slashed));
      extensions.insert(text::ToLower(paths::Ext(slashed)));
    }
  }
  std::vector<std::string> out;
  if (listed.empty()) return out;
  std::unordered_set<std::string> inListedSet;
  for (const auto& set : sets) {
    const bool isListed = std::any_of(set.Volumes.begin(), set.Volumes.end(),
                                      [&](const std::string& v) { return listed.contains(v); });
    if (isListed) inListedSet.insert(set.Volumes.begin(), set.Volumes.end());
  }
  for (const auto& f : files) {
    if (listed.contains(f)) continue;
    const std::string ext = text::ToLower(paths::Ext(f));
    if (NeverListed(ext)) continue;
    if (extensions.contains(ext) || inListedSet.contains(f)) out.push_back(f);
  }
  return out;
}

}  // namespace

bool UnlistedByCustom(std::string_view inside) {
  const std::string ext = text::ToLower(paths::Ext(inside));
  if (ext == ".sfv") return false;
  if (NeverListed(ext)) return true;
  for (std::string dir = paths::Dir(inside); dir != "."; dir = paths::Dir(dir)) {
    if (SetAside(paths::Base(dir))) return true;
  }
  return false;
}

ReleaseFolder ReadFolderName(const std::string& path) {
  return {path, validate::DetectCategory(path, {})};
}

namespace {

// Reads the names of a folder's sub-folders side by side, into categories by path, when there
// are enough of them to share out.
void ReadAhead(const std::string& folder, const std::vector<fs::DirEntry>& entries, size_t threads,
               std::unordered_map<std::string, std::string>& categories) {
  constexpr size_t kChunk = 64;  // names a thread takes at a time
  if (threads < 2) return;
  std::vector<ReleaseFolder> read;
  for (const auto& e : entries) {
    if (e.IsDir) read.push_back({paths::Join(folder, e.Name), {}});
  }
  if (read.size() < 2 * kChunk) return;
  engine::ShareOut((read.size() + kChunk - 1) / kChunk, threads, [&](size_t chunk) {
    const size_t end = std::min(read.size(), (chunk + 1) * kChunk);
    for (size_t i = chunk * kChunk; i < end; ++i) read[i] = ReadFolderName(read[i].Path);
  });
  for (auto& r : read) categories.emplace(std::move(r.Path), std::move(r.Category));
}

}  // namespace

ReleaseFiles FindReleaseFiles(const std::string& folder, fs::ListingCache* cache) {
  ReleaseFiles files;
  // Depth first in name order, like the sfv and zip searches; a sub-folder whose name reads
  // as a release of its own is that release's business.
  constexpr uint32_t kSetAside = 1;
  std::vector<std::vector<std::string>> names;  // the file names of each folder being walked
  folders::TreeWalk walk;
  walk.Folder = [&](const std::string& path, int depth, uint32_t& marks) {
    if (depth == 0) return folders::Descend::Yes;
    ReleaseFolder sub = ReadFolderName(path);
    if (!sub.Category.empty()) {
      files.Nested.push_back(std::move(sub));
      return folders::Descend::No;
    }
    if (SetAside(paths::Base(path))) marks |= kSetAside;
    return folders::Descend::Yes;
  };
  walk.Listed = [&](const std::string&, const std::vector<fs::DirEntry>& entries, uint32_t&) {
    std::vector<std::string>& own = names.emplace_back();
    for (const auto& e : entries) {
      if (!e.IsDir) own.push_back(e.Name);
    }
  };
  walk.File = [&](const std::string& path, const std::string& name, uint32_t marks) {
    if (sfv::HasSFVExtension(name)) {
      files.SFV.push_back(path);
    } else if (zipcheck::HasZIPExtension(name)) {
      files.ZIP.push_back(path);
    }
    if ((marks & kSetAside) == 0) files.Files.push_back(path);
  };
  // A folder's volume sets follow those of its sub-folders.
  walk.Left = [&](const std::string& path) {
    for (auto& set : FindVolumeSets(path, names.back())) files.VolumeSets.push_back(std::move(set));
    names.pop_back();
  };
  walk.Unread = [&](const std::string& path, const std::string& reason, uint32_t) {
    files.Unread.push_back({path, reason});
  };
  walk.Cache = cache;
  folders::Walk(folder, walk);
  return files;
}

ReleaseSearch SearchReleases(const std::string& root, size_t threads) {
  ReleaseSearch search;
  // Below a folder of no category found for its files, only the releases nested in it are
  // looked for: its other files are its own.
  constexpr uint32_t kInFound = 1;
  // Sub-folders whose names were read ahead, by path, until the walk comes to them.
  std::unordered_map<std::string, std::string> read;
  folders::TreeWalk walk;
  // The root's listing goes on while the parser its name needs is built.
  walk.ListRootFirst = true;
  walk.KeepFile = IsToCheck;
  walk.Folder = [&](const std::string& path, int, uint32_t&) {
    // Each name is read once: the category found here goes with the release to its check.
    ReleaseFolder folder;
    if (const auto it = read.find(path); it != read.end()) {
      folder = {path, std::move(it->second)};
      read.erase(it);
    } else {
      folder = ReadFolderName(path);
    }
    if (folder.Category.empty()) return folders::Descend::Yes;
    search.Found.push_back(std::move(folder));
    return folders::Descend::No;
  };
  walk.Listed = [&](const std::string& path, const std::vector<fs::DirEntry>& entries,
                    uint32_t& marks) {
    ReadAhead(path, entries, threads, read);
    if ((marks & kInFound) != 0) return;
    if (std::any_of(entries.begin(), entries.end(),
                    [](const fs::DirEntry& e) { return !e.IsDir; })) {
      search.Found.push_back({path, {}});
      marks |= kInFound;
    }
  };
  // Inside a found folder its own check names it.
  walk.Unread = [&](const std::string& path, const std::string& reason, uint32_t marks) {
    if ((marks & kInFound) == 0) search.Unread.push_back({path, reason});
  };
  folders::Walk(root, walk);
  return search;
}

ReleaseResult CheckRelease(const ReleaseFolder& folder, const preset::PresetConfig& config,
                           const ReleaseOptions& options, engine::ProgressObserver& observer,
                           fs::ListingCache* cache) {
  // The rules and the file search look at the same folders.
  fs::ListingCache own;
  if (cache == nullptr) cache = &own;
  ReleaseResult r;
  r.FolderPath = folder.Path;
  r.Category = options.ForcedCategory.empty() ? folder.Category : options.ForcedCategory;
  if (!r.Category.empty()) {
    r.Rules = validate::ValidateFolder(folder.Path, config, r.Category, cache);
  }
  ReleaseFiles files = FindReleaseFiles(folder.Path, cache);
  r.Unread = std::move(files.Unread);
  // The SFV files and archives are checked side by side (archives of one large entry each
  // would otherwise leave all but one processor idle), their results kept in walk order.
  const size_t sfvCount = files.SFV.size();
  std::vector<std::optional<SFVCheck>> sfv(sfvCount);
  std::vector<std::optional<zipcheck::ZIPValidationResult>> zip(files.ZIP.size());
  engine::RunSideBySide(
      sfvCount + zip.size(), engine::ItemsInFlight(options.Engine.Workers), [&](size_t i) {
        if (i < sfvCount) {
          sfv[i] = CheckSFV(files.SFV[i], options.Engine, observer);
        } else {
          zip[i - sfvCount] = CheckZIP(files.ZIP[i - sfvCount], options.Engine, observer);
        }
      });
  for (auto& s : sfv) r.SFV.push_back(std::move(*s));
  for (auto& z : zip) r.ZIP.push_back(std::move(*z));
  r.Unlisted = FindUnlisted(r.SFV, files.Files, files.VolumeSets);
  r.VolumeSets = std::move(files.VolumeSets);
  // A folder whose name reads as no category holds no releases of its own: -r finds those
  // in it (also when a category is forced), and without -r pointing at it beats a check of
  // everything below.
  if (!folder.Category.empty() || (!options.Recursive && !r.Category.empty())) {
    for (const auto& nested : files.Nested) {
      r.Nested.push_back(CheckRelease(nested, config, options, observer, cache));
    }
  } else if (!options.Recursive) {
    r.HoldsReleases = !files.Nested.empty();
  }
  r.Valid = r.Rules && r.Rules->Valid && r.Unread.empty() && r.Unlisted.empty();
  for (const auto& c : r.SFV) r.Valid = r.Valid && Passed(c);
  for (const auto& z : r.ZIP) r.Valid = r.Valid && z.InvalidEntries == 0 && z.Errors.empty();
  for (const auto& v : r.VolumeSets) r.Valid = r.Valid && v.Missing.empty();
  for (const auto& n : r.Nested) r.Valid = r.Valid && n.Valid;
  return r;
}

}  // namespace relvet::release
