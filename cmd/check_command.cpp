// The check command: one verdict per release from its preset rules, SFV files and archives.
#include "cmd/check.hpp"
#include "cmd/completion.hpp"
#include "cmd/registry.hpp"
#include "release/batch.hpp"

namespace relvet::cmd {
namespace {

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
    "  relvet check -r -q /path/to/releases";

struct CheckFlags {
  std::string Preset;
  std::string Overwrite;
};

std::unique_ptr<Command> NewCheckCommand() {
  auto cmd = std::make_unique<Command>(
      "check [folder...]", "Check release folders: rules, SFV files and archives", kCheckLongHelp);
  cmd->MinArgs = 1;
  cmd->ArgsHint = cli::ValueHint::Folders;
  auto flags = std::make_shared<CheckFlags>();
  auto engine = std::make_shared<EngineFlags>();
  auto report = std::make_shared<ReportFlags>();
  AddEngineFlags(*cmd, *engine, "Buffer size for file reading in bytes (0 = auto, default 64KB)");
  FlagSet& f = cmd->Flags;
  f.String(&flags->Preset, "preset", 'p', "Path to preset YAML file (default: auto-detect)");
  f.String(&flags->Overwrite, "overwrite", 0,
           "Override category detection with specified category (bypasses automatic detection)");
  f.SetHint("preset", cli::ValueHint::Files);
  f.SetValues("overwrite", [flags] { return PresetCategories(flags->Preset); });
  AddReportFlags(*cmd, *report, "Show the full validate, sfv and zip reports of each release",
                 "Recursively search for release folders in subdirectories");
  cmd->Run = [flags, engine, report](const std::vector<std::string>& folders) -> Status {
    return RunCheck(report->Cpuprofile, [&] {
      release::ReleaseOptions options;
      options.PresetPath = flags->Preset;
      options.ForcedCategory = flags->Overwrite;
      options.Engine = SettingsFrom(*engine, *report).Engine;
      options.Verbose = report->Verbose;
      options.Quiet = report->Quiet;
      options.Recursive = report->Recursive;
      options.Format = report->Format();
      return release::CheckReleases(folders, options);
    });
  };
  return cmd;
}

const Registrar kRegisterCheck(NewCheckCommand);

}  // namespace
}  // namespace relvet::cmd
