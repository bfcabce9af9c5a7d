#include "release/batch.hpp"

#include <fmt/format.h>

#include "folders/driver.hpp"
#include "release/report.hpp"
#include "report/diagnostics.hpp"
#include "report/display.hpp"
#include "report/run_line.hpp"
#include "text/terminal.hpp"
#include "validate/batch.hpp"

namespace relvet::release {
namespace {

using text::TerminalSafe;

// The releases named by the arguments, with the warnings of the searches; never empty
// handed unless every argument failed, which has been reported.
std::vector<ReleaseFolder> CollectReleases(const std::vector<std::string>& folders,
                                           const ReleaseOptions& options) {
  checksum::Diagnostics& diag = checksum::Diagnostics::Run();
  std::vector<ReleaseFolder> out;
  for (const auto& folder : folders) {
    auto abs = checksum::CheckFolderArgument(folder);
    if (!abs) {
      diag.Error(abs.error().Text());
      continue;
    }
    if (!options.Recursive) {
      out.push_back(ReadFolderName(*abs));
      continue;
    }
    auto search = SearchReleases(*abs);
    // Even when quiet: it is the only word on why the run fails.
    for (const auto& unread : search.Unread) {
      diag.Unchecked(checksum::UnreadFolderWarning(unread.Path, unread.Reason));
    }
    // A folder argument with nothing to check fails the run, as sfv -r and zip -r do.
    if (search.Found.empty()) {
      diag.Unchecked(fmt::format("No valid release folders found in {}\n", TerminalSafe(folder)));
    }
    for (auto& release : search.Found) out.push_back(std::move(release));
  }
  return out;
}

// Every release shown counts: nested ones have lines of their own.
void Count(const ReleaseResult& r, checksum::Tally& tally) {
  tally.Add(checksum::VerdictOf(!r.Valid));
  for (const auto& n : r.Nested) Count(n, tally);
}

}  // namespace

Status CheckReleases(const std::vector<std::string>& folders, const ReleaseOptions& options) {
  checksum::Diagnostics& diag = checksum::Diagnostics::Run();
  diag.Begin();
  validate::ValidateOptions presets;
  presets.PresetPath = options.PresetPath;
  presets.ForcedCategory = options.ForcedCategory;
  presets.Quiet = options.Quiet;
  presets.Format = options.Format;
  auto config = validate::LoadRunPresets(presets);
  if (!config) return std::unexpected(config.error());
  ReleaseOptions run = options;
  run.ForcedCategory = presets.ForcedCategory;
  const std::vector<ReleaseFolder> releases = CollectReleases(folders, run);
  const bool live = !options.Quiet && !IsMachineReadable(options.Format);
  checksum::RunLine line(live, "releases", static_cast<int64_t>(releases.size()));
  checksum::Tally tally;
  for (const auto& release : releases) {
    ReleaseResult result = CheckRelease(release, *config, run, line);
    line.Clear();
    const checksum::Verdict verdict = DisplayRelease(result, run);
    Count(result, tally);
    if (verdict == checksum::Verdict::Failed) diag.ItemFailed();
    if (checksum::OutputLost()) return std::unexpected(checksum::OutputLostError());
    line.ItemDone();
  }
  line.Clear();
  if (checksum::WantsTally(options.Format, options.Quiet, options.Recursive, folders.size()) &&
      !tally.Empty()) {
    diag.Notice(tally.Line("releases"));
  }
  if (diag.Failed()) return Fail("one or more releases failed");
  return {};
}

}  // namespace relvet::release
