#pragma once
// The release check with a memory (check --state): what a run reads is saved in the state
// file, one release per transaction; a release unchanged since it passed can be shown from
// the state without a read; a file read again that changed without any sign of a change
// (same size, time and inode, another CRC-32) fails its release as possible bit rot.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/observer.hpp"
#include "preset/preset.hpp"
#include "release/check.hpp"
#include "release/listing.hpp"
#include "state/store.hpp"
#include "support/error.hpp"

namespace relvet::release {

enum class StateMode {
  Full,     // read every release and save what was found
  Changed,  // show the releases unchanged since they passed from the state
  Scrub,    // as Changed, and read a share of the unchanged ones again
};

struct StateSettings {
  StateMode Mode = StateMode::Full;
  double ScrubPercent = 0;  // Scrub: the share of the unchanged releases read again
};

class StateCheck {
 public:
  StateCheck(state::Store store, StateSettings settings);

  // Scrub: chooses the releases of the run (all found before the first is checked) that
  // are read again although unchanged: the share asked for, least recently read first.
  void Plan(const std::vector<ReleaseFolder>& releases, const ReleaseOptions& options);

  // Checks the run's release number index and saves what was found.
  ReleaseResult Check(size_t index, const ReleaseFolder& folder, const preset::PresetConfig& config,
                      const ReleaseOptions& options, engine::ProgressObserver& observer);

 private:
  struct Seen {
    // The folders as listed for Files, for the check that follows.
    std::unique_ptr<fs::ListingCache> Folders = std::make_unique<fs::ListingCache>();
    Listing Files;
    std::optional<state::ReleaseRecord> Record;
  };

  Result<Seen> Look(const ReleaseFolder& folder);
  bool Unchanged(const Seen& seen, const ReleaseFolder& folder,
                 const ReleaseOptions& options) const;
  // The release at path, inside the release at root whose listing this is, as the state
  // file says it passed; nothing when a release nested in it was not saved as passing.
  std::optional<ReleaseResult> FromState(const std::string& root, const std::string& path,
                                         const std::string& category,
                                         const state::ReleaseRecord& record, const Seen& seen,
                                         const preset::PresetConfig& config);
  Status ReadAndSave(ReleaseResult& result, const Seen& seen, const ReleaseOptions& options,
                     engine::ProgressObserver& observer);
  // A failure of the state file is reported once; the run goes on without it.
  void Broken(const Error& error);

  state::Store store_;
  StateSettings settings_;
  std::map<size_t, Seen> planned_;  // Scrub: what Plan looked at, by release number
  std::set<size_t> readAgain_;      // Scrub: unchanged, read again all the same
  bool broken_ = false;
};

}  // namespace relvet::release
