// The check command: one verdict per release from its preset rules, SFV files and archives.
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "cmd/check.hpp"
#include "cmd/completion.hpp"
#include "cmd/registry.hpp"
#include "release/batch.hpp"
#include "state/summary.hpp"

namespace relvet::cmd {
namespace {

// Builds the check command and turns its flags into one call of release::CheckReleases. The
// factory binds the flags to three structs held by shared pointers, and the Run closure reads them
// once the command line has been parsed. At run time StateRunFrom settles the state file, the mode
// and the wait first, and an error there ends the run before any release is looked at. All of this
// happens inside RunCheck, which prints the error line and completes the profile.
constexpr const char* kCheckLongHelp =
    "Check scene release folders completely in one pass.\n"
    "\n"
    "For each release folder the command detects the category from the folder name and\n"
    "checks the folder against the preset rules of that category (as validate does),\n"
    "verifies every SFV file found in the release (as sfv does) and tests every ZIP\n"
    "archive found in it (as zip does), sub-folders such as CD1/ or Subs/ included. Its\n"
    "archive volume sets must have no gap and their first volume, and a file that belongs\n"
    "with what its SFV files list must be listed. A sub-folder that is a release of its own\n"
    "(an episode in a season pack) is checked on a line of its own, and fails the release\n"
    "that holds it when it fails. A release passes when all of these pass.\n"
    "\n"
    "With -r, a folder of no category that holds SFV files, archives or volumes is checked\n"
    "as a release of unknown category (and fails as one).\n"
    "\n"
    "Each release gets one line; the failing items of a failing release are listed\n"
    "under it. With -v the full validate, sfv and zip reports follow.\n"
    "\n"
    "Examples:\n"
    "  # Check a single release\n"
    "  relvet check /path/to/release\n"
    "\n"
    "  # Check every release below a folder\n"
    "  relvet check -r /path/to/releases\n"
    "\n"
    "  # Print only the releases that fail\n"
    "  relvet check -r -q /path/to/releases\n"
    "\n"
    "With --state FILE (or RELVET_STATE) the run remembers, in a SQLite file, what it read:\n"
    "each file's size, time, inode and CRC-32, each release's verdict. With --changed a\n"
    "release whose files are unchanged since it passed is shown from the state without a\n"
    "read (its rules are checked again); --scrub PERCENT also reads that share of the\n"
    "unchanged releases again, least recently read first. A file read again with the same\n"
    "size, time and inode but another CRC-32 fails its release as possible bit rot.\n"
    "\n"
    "  # Every day: read only what changed\n"
    "  relvet check -r --state ~/relvet.state --changed /path/to/releases\n"
    "\n"
    "  # Every night: and a twentieth of the rest, oldest read first\n"
    "  relvet check -r --state ~/relvet.state --scrub 5 /path/to/releases";

struct CheckFlags {
  std::string Preset;
  std::string Overwrite;
  std::string State;
  bool Changed = false;
  // Kept as text so that StateRunFrom can tell a flag that was not given from a share of 0, and
  // can accept a percent sign.
  std::string Scrub;
};

// The state file and how it is used, from the flags and the environment.
Result<release::StateRun> StateRunFrom(const CheckFlags& flags) {
  release::StateRun run;
  run.Path = flags.State;
  // The flag wins over the environment. An empty RELVET_STATE leaves the path empty, which the
  // test further down treats as no state file.
  if (run.Path.empty()) {
    if (const char* env = std::getenv("RELVET_STATE"); env != nullptr) run.Path = env;
  }
  if (flags.Changed) run.Settings.Mode = release::StateMode::Changed;
  if (!flags.Scrub.empty()) {
    std::string_view text = flags.Scrub;
    // One percent sign is dropped: "5%" and "5" both give 5, while "5%%" still ends in a sign and
    // is refused by the end test below.
    if (text.ends_with('%')) text.remove_suffix(1);
    double percent = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), percent);
    // The comparison with the end refuses trailing text such as "5x", where from_chars itself
    // succeeds after the 5. The negated test also refuses NaN, which from_chars can parse and
    // which a plain percent < 0 would let through. Both 0 and 100 are accepted.
    if (ec != std::errc() || end != text.data() + text.size() || !(percent >= 0) || percent > 100) {
      return Fail("invalid argument \"" + flags.Scrub +
                  "\" for \"--scrub\" flag: a share from 0 to 100 (percent) is needed");
    }
    // Assigned after the --changed step, so --scrub decides the mode when both are given. A share
    // of 0 still selects Scrub.
    run.Settings.Mode = release::StateMode::Scrub;
    run.Settings.ScrubPercent = percent;
  }
  // With neither flag an empty path is no error; the run then goes on without a state file.
  if (run.Path.empty() && run.Settings.Mode != release::StateMode::Full) {
    return Fail("--changed and --scrub need a state file: --state FILE or RELVET_STATE");
  }
  // Read whether or not a state file is in use, so a wait setting that is refused here fails a
  // plain check as well.
  const auto wait = state::WaitFromEnvironment();
  if (!wait) return std::unexpected(wait.error());
  run.Wait = *wait;
  return run;
}

std::unique_ptr<Command> NewCheckCommand() {
  auto cmd = std::make_unique<Command>(
      "check [folder...]", "Check release folders: rules, SFV files and archives", kCheckLongHelp);
  cmd->MinArgs = 1;
  cmd->ArgsHint = cli::ValueHint::Folders;
  // The flags are bound to the addresses of these fields. The closures below copy the shared
  // pointers, which keeps the structs alive after this function returns.
  auto flags = std::make_shared<CheckFlags>();
  auto engine = std::make_shared<EngineFlags>();
  auto report = std::make_shared<ReportFlags>();
  AddEngineFlags(*cmd, *engine, "Buffer size for file reading in bytes (0 = auto, default 64KB)");
  FlagSet& f = cmd->Flags;
  f.String(&flags->Preset, "preset", 'p', "Path to preset YAML file (default: auto-detect)");
  f.String(&flags->Overwrite, "overwrite", 0,
           "Override category detection with specified category (bypasses automatic detection)");
  f.String(&flags->State, "state", 0,
           "Remember what was verified in this SQLite state file (default: $RELVET_STATE)");
  f.Bool(&flags->Changed, "changed", 0,
         "With a state file: show releases unchanged since they passed without reading them");
  f.String(&flags->Scrub, "scrub", 0,
           "With a state file: as --changed, and read this percentage of the unchanged "
           "releases again, least recently read first");
  f.SetHint("preset", cli::ValueHint::Files);
  f.SetHint("state", cli::ValueHint::Files);
  // A callback and not a fixed list: flags->Preset is still empty at this point, and reading it at
  // call time lets the categories follow the --preset value given.
  f.SetValues("overwrite", [flags] { return PresetCategories(flags->Preset); });
  AddReportFlags(*cmd, *report, "Show the full validate, sfv and zip reports of each release",
                 "Recursively search for release folders in subdirectories");
  cmd->Run = [flags, engine, report](const std::vector<std::string>& folders) -> Status {
    // The work may capture by reference because RunCheck calls it before returning, while folders
    // and the closure's pointers still exist.
    return RunCheck(report->Cpuprofile, [&]() -> Status {
      const auto state = StateRunFrom(*flags);
      if (!state) return std::unexpected(state.error());
      release::ReleaseOptions options;
      options.PresetPath = flags->Preset;
      options.ForcedCategory = flags->Overwrite;
      // Only the workers and buffer size are taken from SettingsFrom; the report settings it also
      // fills are copied one by one below, so a new report flag has to be added here too.
      options.Engine = SettingsFrom(*engine, *report).Engine;
      options.Verbose = report->Verbose;
      options.Quiet = report->Quiet;
      options.Recursive = report->Recursive;
      options.Format = report->Format();
      return release::CheckReleases(folders, options, *state);
    });
  };
  return cmd;
}

// The constructor puts the factory on the list that NewRootCommand walks; the command itself is
// not built until then.
const Registrar kRegisterCheck(NewCheckCommand);

}  // namespace
}  // namespace relvet::cmd
