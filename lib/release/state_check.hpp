#pragma once
// The release check with a memory (check --state): what a run reads is saved in the state
// file, one release per transaction; a release unchanged since it passed can be shown from
// the state without a read; a file read again that changed without any sign of a change
// (same size, time and inode, another CRC-32) fails its release as possible bit rot.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/lane.hpp"
#include "engine/observer.hpp"
#include "preset/preset.hpp"
#include "release/check.hpp"
#include "release/listing.hpp"
#include "state/store.hpp"
#include "support/error.hpp"
#include "validate/types.hpp"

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

  // Takes the releases of the run, all found before the first is checked, and its preset;
  // both outlive the run. Scrub: chooses those read again although unchanged: the share asked for,
  // least recently read first.
  void Plan(const std::vector<ReleaseFolder>& releases, const preset::PresetConfig& config,
            const ReleaseOptions& options);

  // Checks the run's release number index and hands what was found to the saves, which run
  // on a thread of their own while the next release is checked. Ctrl-C lets a save handed
  // over end before it ends the process: a release shown is a release saved.
  ReleaseResult Check(size_t index, const ReleaseFolder& folder, const preset::PresetConfig& config,
                      const ReleaseOptions& options, engine::ProgressObserver& observer);

  // Waits for the saves handed over and reports a failure among them; at the end of a run.
  void Finish();

 private:
  // What the lane reads and looks up for a release of a full run while it is checked.
  struct Prepared;
  struct Seen {
    // The folders as listed for Files, for the check that follows.
    std::unique_ptr<fs::ListingCache> Folders = std::make_unique<fs::ListingCache>();
    Listing Files;
    std::optional<state::ReleaseRecord> Record;
    std::shared_ptr<Prepared> Ready;  // a full run's, once ReadyTask has run
    std::uint64_t ReadyTask = 0;
    // Worked out by a lister, for the release shown unchanged that most of them will be: its
    // rules and, when there are rules, the releases nested in it (the first folder on each
    // branch whose name reads as one).
    std::optional<validate::ValidationResult> Rules;
    std::vector<ReleaseFolder> Inside;
    std::vector<std::optional<validate::ValidationResult>> InsideRules;  // Inside's, in order
    // --changed and --scrub runs: its record and those below its folder (a season pack's
    // episodes), looked up ahead by the lane in task FoundBy (0: not looked up ahead).
    Result<std::optional<state::ReleaseRecord>> Found = std::nullopt;
    std::vector<state::ReleaseRecord> FoundBelow;
    std::uint64_t FoundBy = 0;
  };

  // Lists the files of the run's release number index (listed ahead, on the lane or a lister,
  // when it was among the next ones) and lists the next ones ahead; with recall, also its
  // record (looked up ahead by the lane when it was among the next ones), otherwise (a full
  // run) hands the lane what Prepare does.
  Result<Seen> Look(size_t index, const ReleaseFolder& folder, bool recall,
                    const ReleaseOptions& options);
  // The listing of the run's release number index: listed ahead when it was among the next
  // ones, otherwise now; then the next ones are handed to the listing threads.
  Seen ListingOf(size_t index, const std::string& path);
  void LookAhead(size_t index);
  static void Foresee(Seen& seen, const ReleaseFolder& folder, const preset::PresetConfig& config);
  Status Recall(const std::string& path, Seen& seen);
  // Whether the release at path, or one holding it, was saved after the lane's task number.
  bool SavedSince(const std::string& path, std::uint64_t task) const;
  // Full runs: hands the lane the reads and look-ups a release needs besides its check.
  void Prepare(const std::string& path, Seen& seen, const ReleaseOptions& options);
  bool Unchanged(const Seen& seen, const ReleaseFolder& folder,
                 const ReleaseOptions& options) const;
  // The release at path, inside the release at root whose listing this is, as the state
  // file says it passed; nothing when a release nested in it was not saved as passing.
  std::optional<ReleaseResult> FromState(const std::string& root, const std::string& path,
                                         const std::string& category,
                                         const state::ReleaseRecord& record, Seen& seen,
                                         const preset::PresetConfig& config);
  Status ReadAndSave(ReleaseResult& result, Seen& seen, const ReleaseOptions& options,
                     engine::ProgressObserver& observer);
  // Waits for a task of a lane (the lane's or a lister's).
  static void WaitFor(engine::Lane& lane, std::uint64_t task);
  // The store, once every task handed to the lane that uses it has run: the two threads
  // never use it at once.
  state::Store& Settled();
  void SaveLater(state::SavedRelease saved);
  // A failure of the state file is reported once; the run goes on without it.
  void Broken(const Error& error);

  state::Store store_;
  StateSettings settings_;
  std::map<size_t, Seen> planned_;  // Scrub: what Plan looked at, by release number
  std::set<size_t> readAgain_;      // Scrub: unchanged, read again all the same
  bool broken_ = false;
  const std::vector<ReleaseFolder>* releases_ = nullptr;
  const preset::PresetConfig* foresee_ = nullptr;  // the listers work out the rules with it
  // The next releases, listed on a lane; Listed is filled there once Task has run on By.
  struct Ahead {
    size_t Index = 0;
    engine::Lane* By = nullptr;
    std::uint64_t Task = 0;
    std::unique_ptr<Seen> Listed;
  };
  std::deque<Ahead> ahead_;
  size_t aheadDepth_ = 0;                // how many releases are listed ahead
  size_t nextLister_ = 0;                // the lister the next listing goes to
  std::uint64_t lastStoreTask_ = 0;      // the lane's number of the last task using store_
  std::optional<Error> saveFailure_;     // the lane's, read once it has run the saves
  std::atomic<bool> saveFailed_{false};  // saveFailure_ is set: time to wait for the saves
  // The lane's number of the last save of each release saved in this run, by its path.
  std::unordered_map<std::string, std::uint64_t> savedAt_;
  std::vector<std::byte> laneBuffer_;  // the lane's reads
  // Runs that mostly show releases from the state: listing is most of their work, so the
  // next releases are listed on several threads side by side, none of which touches the
  // store. Declared after ahead_, whose listings they fill in, so that they end before it.
  std::vector<std::unique_ptr<engine::Lane>> listers_;
  // Last, so that it ends first: its end waits for the saves, listings and reads it was
  // given, which use store_, ahead_ and what Prepare hands it.
  engine::Lane lane_;
};

}  // namespace relvet::release
