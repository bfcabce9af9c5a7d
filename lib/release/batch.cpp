#include "release/batch.hpp"

#include <optional>
#include <utility>

#include "engine/jobs.hpp"
#include "folders/driver.hpp"
#include "release/report.hpp"
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "report/run_line.hpp"
#include "validate/batch.hpp"
#include "validate/categories.hpp"

namespace relvet::release {
namespace {

// Every release shown counts: nested ones have lines of their own.
void Count(const ReleaseResult& r, report::Tally& tally) {
  tally.Add(report::VerdictOf(!r.Valid));
  for (const auto& n : r.Nested) Count(n, tally);
}

}  // namespace

Status CheckReleases(const std::vector<std::string>& folders, const ReleaseOptions& options,
                     const StateRun& state) {
  report::Diagnostics::Run().Begin();
  const std::jthread parser = validate::PrepareNameReading();
  validate::ValidateOptions presets;
  presets.PresetPath = options.PresetPath;
  presets.ForcedCategory = options.ForcedCategory;
  presets.Quiet = options.Quiet;
  presets.Format = options.Format;
  auto config = validate::LoadRunPresets(presets);
  if (!config) return std::unexpected(config.error());
  ReleaseOptions run = options;
  run.ForcedCategory = presets.ForcedCategory;
  std::optional<StateCheck> memory;
  if (!state.Path.empty()) {
    state::OpenOptions open;
    open.Wait = state.Wait;
    auto store = state::Store::Open(state.Path, open);
    if (!store) return std::unexpected(store.error());
    memory.emplace(std::move(*store), state.Settings);
    run.UsesState = true;
  }
  // The releases in the order the driver checks them, each name read once.
  std::vector<ReleaseFolder> releases;
  folders::FolderItems items;
  // A folder argument with nothing to check fails the run, as sfv -r and zip -r do.
  items.NothingFound = "No valid release folders found in ";
  items.FindInFolder = [&](const std::string& dir) -> Result<std::vector<std::string>> {
    releases.push_back(ReadFolderName(dir));
    return std::vector<std::string>{dir};
  };
  items.FindInTree = [&](const std::string& root) {
    ReleaseSearch search = SearchReleases(root, engine::MetadataThreads(options.Engine.Workers));
    folders::TreeSearch found{{}, std::move(search.Unread)};
    for (auto& release : search.Found) {
      found.Found.push_back(release.Path);
      releases.push_back(std::move(release));
    }
    return found;
  };
  // The live line counts the releases of all arguments, so their searches come first.
  items.NoticesFirst = true;
  std::optional<report::RunLine> line;
  items.Starting = [&](size_t total) {
    const bool live = !options.Quiet && !IsMachineReadable(options.Format);
    line.emplace(live, "releases", static_cast<int64_t>(total));
    if (memory) memory->Plan(releases, *config, run);
  };
  items.CheckInTurn = [&](const std::string&, size_t n, report::Tally& tally) {
    ReleaseResult result = memory ? memory->Check(n, releases[n], *config, run, *line)
                                  : CheckRelease(releases[n], *config, run, *line);
    // The last save ends, and a failure of it is told, before the run's tally.
    if (memory && n + 1 == releases.size()) memory->Finish();
    line->Clear();
    const report::Verdict verdict = DisplayRelease(result, run);
    Count(result, tally);
    if (report::OutputLost()) return verdict;
    line->ItemDone();
    if (n + 1 == releases.size()) line->Clear();
    return verdict;
  };
  if (report::WantsTally(options.Format, options.Quiet, options.Recursive, folders.size())) {
    items.TallyNoun = "releases";
  }
  items.Failure = "one or more releases failed";
  return folders::CheckFolders(folders, options.Recursive, items);
}

}  // namespace relvet::release
