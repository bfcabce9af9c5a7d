#include "release/state_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/jobs.hpp"
#include "release/report.hpp"
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "report/interrupt.hpp"
#include "sfv/engine.hpp"
#include "support/paths.hpp"
#include "text/terminal.hpp"
#include "validate/batch.hpp"

namespace relvet::release {
namespace {

// Releases listed ahead of the one being checked: enough that the lane seldom sleeps between
// them, few enough that a change made meanwhile is seldom missed.
constexpr size_t kLookAhead = 8;
// Releases per lister listed ahead in runs that mostly show releases from the state: there the
// main thread takes a few microseconds for each, so the listers are handed many at a time and
// woken seldom (a wake-up costs it a system call, dearer than showing a release).
constexpr size_t kListerAhead = 64;

// Reads this small in all run on the calling thread: handing them to workers costs more.
constexpr uint64_t kInlineBytes = 1 << 20;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

bool IsBelow(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

std::string Join(const std::string& top, const std::string& inside) {
  return inside.empty() ? top : top + "/" + inside;
}

std::optional<CheckCount> CountOf(const std::optional<state::Counts>& c) {
  if (!c) return std::nullopt;
  return CheckCount{c->Passed, c->Total};
}

state::Counts CountsOf(CheckCount c) { return {c.Passed, c.Total}; }

// The release whose folder holds path most closely: a nested release's files are its own.
ReleaseResult& Owner(ReleaseResult& r, const std::string& path) {
  for (auto& n : r.Nested) {
    if (IsBelow(path, n.FolderPath)) return Owner(n, path);
  }
  return r;
}

// What the reads found after the check fails the release it belongs to and those holding it.
void Revalidate(ReleaseResult& r) {
  for (auto& n : r.Nested) {
    Revalidate(n);
    r.Valid = r.Valid && n.Valid;
  }
  r.Valid = r.Valid && r.Rotted.empty() && r.UnreadFiles.empty();
}

struct Computed {
  uint32_t CRC = 0;
  bool Passed = true;
};

std::optional<uint32_t> ParseCRC(std::string_view hex) {
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  if (ec != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
  return value;
}

// The checksums the SFV checks computed, by the path they read, and whether every entry
// naming that path matched; the SFV files' own, taken as they were read: those files need
// not be read again.
void CollectSFV(const ReleaseResult& r, std::unordered_map<std::string, Computed>& out) {
  for (const auto& s : r.SFV) {
    if (!s.Outcome) continue;
    out.try_emplace(paths::Clean(s.Path), Computed{s.Outcome->SFVFile.OwnCRC32, true});
    for (const auto& res : s.Outcome->Results) {
      const auto crc = ParseCRC(res.Computed);
      if (!crc) continue;
      auto [it, added] = out.try_emplace(paths::Clean(std::string(res.Entry.Path)));
      if (added) it->second.CRC = *crc;
      // A file listed twice with two checksums passes only when both match.
      it->second.Passed = it->second.Passed && res.Valid && it->second.CRC == *crc;
    }
  }
  for (const auto& n : r.Nested) CollectSFV(n, out);
}

void CollectFailedZIP(const ReleaseResult& r, std::unordered_set<std::string>& out) {
  for (const auto& z : r.ZIP) {
    if (z.InvalidEntries > 0 || !z.Errors.empty()) out.insert(z.ZIPFile.Path);
  }
  for (const auto& n : r.Nested) CollectFailedZIP(n, out);
}

struct FileRead {
  std::optional<uint32_t> CRC;
  bool Passed = true;  // and every check of the file passed
  std::string Error;
  uint64_t BytesRead = 0;
};

// Reads the files no SFV check read, side by side, for their checksums.
std::vector<FileRead> ReadFiles(const std::vector<std::string>& paths, uint64_t bytes,
                                const engine::EngineOptions& options,
                                engine::ProgressObserver& observer) {
  std::vector<FileRead> reads(paths.size());
  if (paths.empty()) return reads;
  const int64_t workers = engine::WorkerCountFor(options.Workers, std::ssize(paths));
  const size_t bufferSize = sfv::EffectiveBufferSize(options.BufferSize);
  engine::Schedule schedule;
  schedule.OthersRunBeside = bytes < kInlineBytes;
  const Status ran = engine::RunChecks(
      reads, workers, observer, schedule,
      [&] {
        return
            [&paths, buffer = std::make_shared<std::vector<std::byte>>(bufferSize)](size_t index) {
              FileRead read;
              auto crc = sfv::ComputeCRC32(paths[index], *buffer, &read.BytesRead);
              if (!crc) {
                read.Error = crc.error().Text();
              } else {
                read.CRC = ParseCRC(*crc);
              }
              return read;
            };
      },
      [](const FileRead&) {});
  if (!ran) {
    for (auto& read : reads) {
      if (!read.CRC && read.Error.empty()) read.Error = ran.error().Text();
    }
  }
  return reads;
}

// Every listed regular file's checksum, in listing order: those the SFV checks computed, the
// others read now. The state keeps every file's checksum, so that files no SFV file lists (an .nfo,
// a sample, an app's archives) are covered too.
std::vector<FileRead> ReadTheRest(const ReleaseResult& result, const Listing& listing,
                                  const std::vector<std::optional<FileRead>>& readBefore,
                                  const ReleaseOptions& options,
                                  engine::ProgressObserver& observer) {
  std::unordered_map<std::string, Computed> computed;
  CollectSFV(result, computed);
  std::unordered_set<std::string> failedZIP;
  CollectFailedZIP(result, failedZIP);
  std::vector<FileRead> out(listing.Files.size());
  std::vector<size_t> unread;  // listing index of each file to read
  std::vector<std::string> toRead;
  uint64_t bytes = 0;
  for (size_t i = 0; i < listing.Files.size(); ++i) {
    std::string path = Join(result.FolderPath, listing.Files[i].Path);
    out[i].Passed = !failedZIP.contains(path);
    if (!listing.Files[i].Regular) continue;
    if (const auto it = computed.find(path); it != computed.end()) {
      out[i].CRC = it->second.CRC;
      out[i].Passed = out[i].Passed && it->second.Passed;
      continue;
    }
    if (i < readBefore.size() && readBefore[i]) {
      const bool passed = out[i].Passed;
      out[i] = *readBefore[i];
      out[i].Passed = passed;
      continue;
    }
    unread.push_back(i);
    toRead.push_back(std::move(path));
    bytes += static_cast<uint64_t>(listing.Files[i].Size);
  }
  std::vector<FileRead> reads = ReadFiles(toRead, bytes, options.Engine, observer);
  for (size_t k = 0; k < unread.size(); ++k) {
    reads[k].Passed = out[unread[k]].Passed;
    out[unread[k]] = std::move(reads[k]);
  }
  return out;
}

// Whether records hold the files recorded before and nothing else, but for when they were read.
bool AsRecorded(const std::vector<state::FileRecord>& records,
                const std::unordered_map<std::string, state::FileRecord>& before) {
  if (records.size() != before.size()) return false;
  return std::all_of(records.begin(), records.end(), [&](const state::FileRecord& f) {
    const auto it = before.find(f.Path);
    if (it == before.end()) return false;
    const state::FileRecord& b = it->second;
    return b.Size == f.Size && b.ModifiedNs == f.ModifiedNs && b.Inode == f.Inode &&
           b.Device == f.Device && b.CRC32 == f.CRC32 && b.Passed == f.Passed;
  });
}

// The small files of a listing that no SFV file lists by custom, by listing index: the lane
// reads them while the release is checked, since a file that small costs its opening more
// than its bytes. A larger one (a real sample) is read after the check, unless an SFV file
// covered it after all.
std::vector<size_t> SmallUnlisted(const Listing& listing) {
  std::vector<size_t> out;
  for (size_t i = 0; i < listing.Files.size(); ++i) {
    const ListedFile& f = listing.Files[i];
    if (f.Regular && static_cast<uint64_t>(f.Size) < kInlineBytes && UnlistedByCustom(f.Path)) {
      out.push_back(i);
    }
  }
  return out;
}

// The releases nested in the release at path, inside the release at root whose listing this
// is: the first folder on each branch whose name reads as a release.
std::vector<ReleaseFolder> NestedIn(const std::string& root, const std::string& path,
                                    const Listing& listing) {
  std::vector<ReleaseFolder> out;
  for (const auto& inside : listing.Folders) {
    std::string folderPath = Join(root, inside);
    if (!IsBelow(folderPath, path)) continue;
    if (!out.empty() && IsBelow(folderPath, out.back().Path)) continue;
    ReleaseFolder sub = ReadFolderName(folderPath);
    if (!sub.Category.empty()) out.push_back(std::move(sub));
  }
  return out;
}

state::ReleaseRecord RecordOf(const ReleaseResult& r, int64_t now) {
  state::ReleaseRecord record;
  record.Path = r.FolderPath;
  record.Category = r.Category;
  record.Passed = r.Valid;
  if (!r.SFV.empty()) record.SFV = CountsOf(SFVCount(r));
  if (!r.ZIP.empty()) record.ZIP = CountsOf(ZIPCount(r));
  record.CheckedAt = now;
  return record;
}

void AddNested(const ReleaseResult& r, int64_t now, int64_t readAt,
               std::vector<state::ReleaseRecord>& out) {
  for (const auto& n : r.Nested) {
    state::ReleaseRecord record = RecordOf(n, now);
    record.FullReadAt = readAt;
    out.push_back(std::move(record));
    AddNested(n, now, readAt, out);
  }
}

}  // namespace

struct StateCheck::Prepared {
  std::vector<std::optional<FileRead>> Reads;  // by listing index
  Result<std::optional<state::ReleaseRecord>> Record = std::nullopt;
  Result<std::vector<state::FileRecord>> Files = std::vector<state::FileRecord>{};
};

StateCheck::StateCheck(state::Store store, StateSettings settings)
    : store_(std::move(store)), settings_(settings) {
  // A full run hands the lane a save and the next reads with every release, a few hundred
  // microseconds apart when releases are small: a lane asleep in between costs the main
  // thread a wake-up each time, a system call dearer than the save. With processors to spare
  // it watches that long instead.
  constexpr std::chrono::microseconds kFullRunWatch{500};
  if (settings_.Mode == StateMode::Full && engine::AvailableProcessors() >= 4) {
    lane_.WatchFor(kFullRunWatch);
  }
}

void StateCheck::Broken(const Error& error) {
  if (broken_) return;
  report::Diagnostics::Run().Error(fmt::format(
      "Error: {}\n",
      text::TerminalSafe(Wrap("failed to update state file " + store_.Path(), error).Text())));
  broken_ = true;
}

void StateCheck::WaitFor(engine::Lane& lane, std::uint64_t task) {
  // Lines held for the next ones are handed on before a wait that may be long.
  if (!lane.RanSoon(task)) report::HandOnHeldOutput();
  lane.WaitFor(task);
}

state::Store& StateCheck::Settled() {
  WaitFor(lane_, lastStoreTask_);
  if (saveFailure_) {
    Broken(*saveFailure_);
    saveFailure_.reset();
    saveFailed_ = false;
  }
  return store_;
}

void StateCheck::SaveLater(state::SavedRelease saved) {
  if (broken_) return;
  report::interrupt::HoldExit();
  const std::string path = saved.Release.Path;
  lastStoreTask_ = lane_.Submit([this, saved = std::move(saved)] {
    if (const Status s = store_.Save(saved); !s) {
      saveFailure_ = s.error();
      saveFailed_.store(true, std::memory_order_release);
    }
    report::interrupt::AllowExit();
  });
  savedAt_[path] = lastStoreTask_;
}

bool StateCheck::SavedSince(const std::string& path, std::uint64_t task) const {
  if (savedAt_.empty()) return false;
  // A save of a release replaces the records of those nested in it, whatever they were.
  for (size_t end = path.size(); end != std::string::npos && end > 0;
       end = path.rfind('/', end - 1)) {
    const auto it = savedAt_.find(path.substr(0, end));
    if (it != savedAt_.end() && it->second > task) return true;
  }
  return false;
}

void StateCheck::Finish() { Settled(); }

void StateCheck::LookAhead(size_t index) {
  if (releases_ == nullptr) return;
  // The listers are handed the next releases half their depth at a time, so that a lister
  // asleep is woken once for many of them.
  if (!listers_.empty() && ahead_.size() > aheadDepth_ / 2) return;
  const size_t end = std::min(releases_->size(), index + aheadDepth_);
  const size_t first = ahead_.size();
  for (size_t next = ahead_.empty() ? index : ahead_.back().Index + 1; next < end; ++next) {
    if (planned_.contains(next)) continue;
    engine::Lane* by = &lane_;
    if (!listers_.empty()) {
      by = listers_[nextLister_].get();
      nextLister_ = (nextLister_ + 1) % listers_.size();
    }
    auto seen = std::make_unique<Seen>();
    Seen* out = seen.get();
    const ReleaseFolder* folder = &(*releases_)[next];
    auto task = [out, folder, config = foresee_] {
      out->Files = ReadListing(folder->Path, out->Folders.get());
      if (config != nullptr) Foresee(*out, *folder, *config);
    };
    const std::uint64_t number =
        listers_.empty() ? by->Submit(std::move(task)) : by->SubmitQuietly(std::move(task));
    ahead_.push_back({next, by, number, std::move(seen)});
  }
  for (auto& lister : listers_) lister->Wake();
  if (listers_.empty() || first == ahead_.size()) return;
  // The records of the new ones, looked up by the lane after the saves handed to it so far,
  // a few to a task, so that the first are soon at hand. A save handed over after them makes
  // the main thread look again.
  constexpr size_t kLookUps = 32;
  for (size_t from = first; from < ahead_.size(); from += kLookUps) {
    const size_t to = std::min(ahead_.size(), from + kLookUps);
    std::vector<Seen*> seen;
    std::vector<const std::string*> paths;
    for (size_t k = from; k < to; ++k) {
      seen.push_back(ahead_[k].Listed.get());
      paths.push_back(&(*releases_)[ahead_[k].Index].Path);
    }
    const std::uint64_t found = lastStoreTask_ =
        lane_.SubmitQuietly([this, seen = std::move(seen), paths = std::move(paths)] {
          auto records = store_.FindWithin(paths);
          for (size_t k = 0; k < seen.size(); ++k) {
            if (!records[k]) {
              seen[k]->Found = std::unexpected(records[k].error());
              continue;
            }
            seen[k]->Found = std::move(records[k]->Release);
            seen[k]->FoundBelow = std::move(records[k]->Below);
          }
        });
    for (size_t k = from; k < to; ++k) ahead_[k].Listed->FoundBy = found;
  }
  lane_.Wake();
}

void StateCheck::Foresee(Seen& seen, const ReleaseFolder& folder,
                         const preset::PresetConfig& config) {
  if (folder.Category.empty() || !seen.Files.Complete) return;
  seen.Rules = validate::ValidateFolder(folder.Path, config, folder.Category, seen.Folders.get());
  seen.Inside = NestedIn(folder.Path, folder.Path, seen.Files);
  for (const ReleaseFolder& sub : seen.Inside) {
    seen.InsideRules.push_back(
        validate::ValidateFolder(sub.Path, config, sub.Category, seen.Folders.get()));
  }
  // Shown unchanged, as most are, a release with nothing nested in it needs its folders no
  // more: freed here, where they were made. A release read after all is listed again.
  if (seen.Inside.empty()) seen.Folders.reset();
}

StateCheck::Seen StateCheck::ListingOf(size_t index, const std::string& path) {
  Seen seen;
  // The first release is listed and looked up as those after it are: listed here, its record
  // would wait for the look-ups of all the others handed in meanwhile.
  if (ahead_.empty() && !listers_.empty()) LookAhead(index);
  // Listings of releases checked without them (the state failed meanwhile) are dropped once
  // their lane is done with them.
  while (!ahead_.empty() && ahead_.front().Index < index) {
    ahead_.front().By->WaitFor(ahead_.front().Task);
    lane_.WaitFor(ahead_.front().Listed->FoundBy);
    ahead_.pop_front();
  }
  if (!ahead_.empty() && ahead_.front().Index == index) {
    WaitFor(*ahead_.front().By, ahead_.front().Task);
    WaitFor(lane_, ahead_.front().Listed->FoundBy);
    seen = std::move(*ahead_.front().Listed);
    ahead_.pop_front();
  } else {
    seen.Files = ReadListing(path, seen.Folders.get());
  }
  LookAhead(index + 1);
  return seen;
}

Status StateCheck::Recall(const std::string& path, Seen& seen) {
  if (saveFailed_.load(std::memory_order_acquire)) Settled();
  if (seen.FoundBy != 0 && !SavedSince(path, seen.FoundBy)) {
    if (!seen.Found) return std::unexpected(seen.Found.error());
    seen.Record = std::move(*seen.Found);
    return {};
  }
  auto record = Settled().FindRelease(path);
  if (!record) return std::unexpected(record.error());
  seen.Record = std::move(*record);
  return {};
}

void StateCheck::Prepare(const std::string& path, Seen& seen, const ReleaseOptions& options) {
  auto ready = std::make_shared<Prepared>();
  ready->Reads.resize(seen.Files.Files.size());
  std::vector<std::pair<size_t, std::string>> small;
  for (const size_t i : SmallUnlisted(seen.Files)) {
    small.emplace_back(i, Join(path, seen.Files.Files[i].Path));
  }
  const size_t bufferSize = sfv::EffectiveBufferSize(options.Engine.BufferSize);
  // After the saves handed over before it, so that it finds what they saved.
  seen.ReadyTask = lastStoreTask_ =
      lane_.Submit([this, ready, path, small = std::move(small), bufferSize] {
        laneBuffer_.resize(bufferSize);
        for (const auto& [i, file] : small) {
          FileRead& read = ready->Reads[i].emplace();
          auto crc = sfv::ComputeCRC32(file, laneBuffer_, &read.BytesRead);
          if (!crc) {
            read.Error = crc.error().Text();
          } else {
            read.CRC = ParseCRC(*crc);
          }
        }
        ready->Record = store_.FindRelease(path);
        if (ready->Record && *ready->Record) ready->Files = store_.FilesOf(path);
      });
  seen.Ready = std::move(ready);
}

Result<StateCheck::Seen> StateCheck::Look(size_t index, const ReleaseFolder& folder, bool recall,
                                          const ReleaseOptions& options) {
  Seen seen = ListingOf(index, folder.Path);
  if (recall) {
    if (const Status st = Recall(folder.Path, seen); !st) return std::unexpected(st.error());
  } else {
    Prepare(folder.Path, seen, options);
  }
  return seen;
}

bool StateCheck::Unchanged(const Seen& seen, const ReleaseFolder& folder,
                           const ReleaseOptions& options) const {
  // A release that failed, or was never read whole, is always read again; so is one whose
  // category is forced or whose name reads otherwise than when it passed.
  const auto& record = seen.Record;
  return settings_.Mode != StateMode::Full && options.ForcedCategory.empty() &&
         !folder.Category.empty() && record && record->Passed && record->FullReadAt > 0 &&
         seen.Files.Complete && record->Listing == seen.Files.Fingerprint &&
         record->Category == folder.Category;
}

void StateCheck::Plan(const std::vector<ReleaseFolder>& releases,
                      const preset::PresetConfig& config, const ReleaseOptions& options) {
  releases_ = &releases;
  if (settings_.Mode == StateMode::Full) {
    aheadDepth_ = kLookAhead;
  } else {
    // A forced category is never shown from the state: nothing to work out ahead.
    if (options.ForcedCategory.empty()) foresee_ = &config;
    // Several listings side by side, and enough ahead that none of them waits for the next.
    // One processor fewer than the metadata work may take, when it may take three or more:
    // the lane, which looks the records up, must not wait for a processor while every
    // lister has one.
    const size_t metadata = engine::MetadataThreads(options.Engine.Workers);
    listers_.resize(metadata > 2 ? metadata - 1 : metadata);
    for (auto& lister : listers_) lister = std::make_unique<engine::Lane>();
    aheadDepth_ = kListerAhead * listers_.size();
  }
  if (settings_.Mode != StateMode::Scrub || broken_) return;
  std::vector<std::pair<int64_t, size_t>> unchanged;  // last full read, release number
  for (size_t i = 0; i < releases.size(); ++i) {
    Seen seen = ListingOf(i, releases[i].Path);
    if (const Status st = Recall(releases[i].Path, seen); !st) {
      Broken(st.error());
      return;
    }
    if (Unchanged(seen, releases[i], options)) unchanged.emplace_back(seen.Record->FullReadAt, i);
    planned_.emplace(i, std::move(seen));
  }
  std::stable_sort(unchanged.begin(), unchanged.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Rounded up, so that a small share of a small archive still reads something each run.
  const double share = static_cast<double>(unchanged.size()) * settings_.ScrubPercent / 100.0;
  const auto count = std::min(unchanged.size(), static_cast<size_t>(std::ceil(share - 1e-9)));
  for (size_t k = 0; k < count; ++k) readAgain_.insert(unchanged[k].second);
}

std::optional<ReleaseResult> StateCheck::FromState(const std::string& root, const std::string& path,
                                                   const std::string& category,
                                                   const state::ReleaseRecord& record, Seen& seen,
                                                   const preset::PresetConfig& config) {
  ReleaseResult r;
  r.FolderPath = path;
  r.Category = category;
  // The rules cost no read, and the preset may have changed since. A lister may have worked
  // them out already, for the release itself and those nested in it, in the categories they
  // read as.
  const bool foreseen = path == root && seen.Rules && seen.Rules->Category == category;
  if (foreseen) {
    r.Rules = std::move(*seen.Rules);
  } else {
    for (size_t k = 0; k < seen.Inside.size() && k < seen.InsideRules.size(); ++k) {
      auto& rules = seen.InsideRules[k];
      if (seen.Inside[k].Path == path && rules && rules->Category == category) {
        r.Rules = std::move(*rules);
        rules.reset();
        break;
      }
    }
    if (!r.Rules) r.Rules = validate::ValidateFolder(path, config, category, seen.Folders.get());
  }
  r.Unchanged = Remembered{CountOf(record.SFV), CountOf(record.ZIP), record.FullReadAt};
  // The releases nested in it, found as the check finds them. Each must have passed as what
  // it reads as now.
  std::vector<ReleaseFolder> found;
  if (!foreseen) found = NestedIn(root, path, seen.Files);
  const std::vector<ReleaseFolder>& inside = foreseen ? seen.Inside : found;
  // Their records: looked up ahead with the release's, unless one of them (or a release that
  // holds it) was saved since; otherwise read now, in one go.
  std::vector<const state::ReleaseRecord*> recorded(inside.size(), nullptr);
  std::vector<Result<std::optional<state::ReleaseRecord>>> read;
  const bool ahead =
      seen.FoundBy != 0 && std::none_of(inside.begin(), inside.end(), [&](const auto& sub) {
        return SavedSince(sub.Path, seen.FoundBy);
      });
  if (ahead) {
    const auto& below = seen.FoundBelow;  // in path order
    for (size_t k = 0; k < inside.size(); ++k) {
      const auto it = std::lower_bound(
          below.begin(), below.end(), inside[k].Path,
          [](const state::ReleaseRecord& a, const std::string& p) { return a.Path < p; });
      if (it != below.end() && it->Path == inside[k].Path) recorded[k] = &*it;
    }
  } else if (!inside.empty()) {
    std::vector<const std::string*> paths;
    for (const ReleaseFolder& sub : inside) paths.push_back(&sub.Path);
    read = Settled().FindReleases(paths);
    for (size_t k = 0; k < inside.size(); ++k) {
      if (!read[k]) {
        Broken(read[k].error());
        return std::nullopt;
      }
      if (*read[k]) recorded[k] = &**read[k];
    }
  }
  for (size_t k = 0; k < inside.size(); ++k) {
    const ReleaseFolder& sub = inside[k];
    const state::ReleaseRecord* nested = recorded[k];
    if (nested == nullptr || !nested->Passed || nested->Category != sub.Category)
      return std::nullopt;
    auto shown = FromState(root, sub.Path, sub.Category, *nested, seen, config);
    if (!shown) return std::nullopt;
    r.Nested.push_back(std::move(*shown));
  }
  r.Valid = r.Rules->Valid;
  for (const auto& n : r.Nested) r.Valid = r.Valid && n.Valid;
  return r;
}

Status StateCheck::ReadAndSave(ReleaseResult& result, Seen& seen, const ReleaseOptions& options,
                               engine::ProgressObserver& observer) {
  const std::string& top = result.FolderPath;
  const Listing& listing = seen.Files;
  std::vector<FileRead> reads;
  std::vector<state::FileRecord> files;
  if (seen.Ready) {
    // A full run: the lane has read the small files and looked the release up meanwhile.
    lane_.WaitFor(seen.ReadyTask);
    Prepared& ready = *seen.Ready;
    if (!ready.Record) return std::unexpected(ready.Record.error());
    if (!ready.Files) return std::unexpected(ready.Files.error());
    seen.Record = std::move(*ready.Record);
    files = std::move(*ready.Files);
    reads = ReadTheRest(result, listing, ready.Reads, options, observer);
  } else {
    // --changed and --scrub runs looked the record up before deciding to read.
    reads = ReadTheRest(result, listing, {}, options, observer);
    if (seen.Record) {
      auto recorded = Settled().FilesOf(top);
      if (!recorded) return std::unexpected(recorded.error());
      files = std::move(*recorded);
    }
  }
  std::unordered_map<std::string, state::FileRecord> before;
  for (auto& f : files) {
    std::string key = f.Path;
    before.emplace(std::move(key), std::move(f));
  }
  const int64_t now = Now();
  bool readWhole = listing.Complete;
  std::vector<state::FileRecord> records;
  records.reserve(listing.Files.size());
  for (size_t i = 0; i < listing.Files.size(); ++i) {
    const ListedFile& f = listing.Files[i];
    const std::string path = Join(top, f.Path);
    const auto old = before.find(f.Path);
    const state::FileRecord* last = old == before.end() ? nullptr : &old->second;
    const FileRead& read = reads[i];
    if (!f.Regular) continue;
    if (!read.CRC) {
      Owner(result, path).UnreadFiles.push_back({path, read.Error});
      readWhole = false;
      if (last != nullptr) records.push_back(*last);
      continue;
    }
    const bool looksTheSame = last != nullptr && last->Size == f.Size &&
                              last->ModifiedNs == f.ModifiedNs && last->Inode == f.Inode;
    if (looksTheSame && last->Passed && last->CRC32 != *read.CRC) {
      Owner(result, path).Rotted.push_back(path);
      // What it held when it passed stays the reference until the file is written again.
      records.push_back(*last);
      continue;
    }
    if (last != nullptr && (last->Size != f.Size || last->ModifiedNs != f.ModifiedNs)) {
      Owner(result, path).Changed.push_back({path, last->ReadAt});
    }
    records.push_back(
        {f.Path, f.Size, f.ModifiedNs, f.Inode, f.Device, *read.CRC, now, read.Passed});
  }
  Revalidate(result);

  state::SavedRelease saved;
  saved.Release = RecordOf(result, now);
  saved.Release.FullReadAt = readWhole ? now : (seen.Record ? seen.Record->FullReadAt : 0);
  // An incomplete listing must never match a later one.
  saved.Release.Listing = listing.Complete ? listing.Fingerprint : 0;
  AddNested(result, now, saved.Release.FullReadAt, saved.Nested);
  // A full read that found every file as recorded rewrites only the release's row.
  if (!readWhole || !AsRecorded(records, before)) saved.Files = std::move(records);
  SaveLater(std::move(saved));
  return {};
}

ReleaseResult StateCheck::Check(size_t index, const ReleaseFolder& folder,
                                const preset::PresetConfig& config, const ReleaseOptions& options,
                                engine::ProgressObserver& observer) {
  if (broken_) {
    report::HandOnHeldOutput();  // before the reads
    return CheckRelease(folder, config, options, observer);
  }
  std::optional<Seen> seen;
  if (auto it = planned_.find(index); it != planned_.end()) {
    seen = std::move(it->second);
    planned_.erase(it);
  } else {
    // A full run reads every release whatever its record says.
    auto looked = Look(index, folder, settings_.Mode != StateMode::Full, options);
    if (!looked) {
      Broken(looked.error());
      return CheckRelease(folder, config, options, observer);
    }
    seen = std::move(*looked);
  }
  if (!readAgain_.contains(index) && Unchanged(*seen, folder, options)) {
    auto shown = FromState(folder.Path, folder.Path, folder.Category, *seen->Record, *seen, config);
    if (shown) {
      if (!shown->Valid && !broken_) {
        // The rules fail where the files did not: the next run reads it again.
        state::SavedRelease saved;
        saved.Release = *seen->Record;
        saved.Release.Passed = false;
        saved.Release.CheckedAt = Now();
        SaveLater(std::move(saved));
      }
      return std::move(*shown);
    }
    if (broken_) {
      report::HandOnHeldOutput();  // before the reads
      return CheckRelease(folder, config, options, observer);
    }
  }
  report::HandOnHeldOutput();  // before the reads
  if (!seen->Folders) {
    // A lister let the folders go: the check and the save list them again, together.
    seen->Folders = std::make_unique<fs::ListingCache>();
    seen->Files = ReadListing(folder.Path, seen->Folders.get());
  }
  ReleaseResult result = CheckRelease(folder, config, options, observer, seen->Folders.get());
  if (const Status s = ReadAndSave(result, *seen, options, observer); !s) Broken(s.error());
  return result;
}

}  // namespace relvet::release
