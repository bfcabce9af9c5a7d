// The validate command: checks release folders against the preset rules of their category.
#include "cmd/check.hpp"
#include "cmd/completion.hpp"
#include "cmd/registry.hpp"
#include "validate/batch.hpp"

namespace relvet::cmd {
namespace {

// Builds the command that checks release folders and hands its builder to the command registry.
// Parsed flag values land in two heap objects, one for this command's own options and one for the
// report options. The run closure reads both and passes them, with the folder arguments, to the
// batch validator inside RunCheck. The completion closure reads the same preset value while a line
// is still being typed.
constexpr const char* kValidateLongHelp =
    "Validate scene release folders against category-specific rules.\n"
    "\n"
    "The command detects the release category from the folder name and validates\n"
    "the folder contents against the rules defined in the preset configuration file.\n"
    "\n"
    "When the recursive option (-r) is used, the command will search for valid\n"
    "release folders in all subdirectories of the specified folder(s).\n"
    "\n"
    "The --overwrite flag allows you to bypass automatic category detection and\n"
    "manually specify a category for validation.\n"
    "\n"
    "Examples:\n"
    "  # Validate a single folder\n"
    "  relvet validate /path/to/release\n"
    "\n"
    "  # Validate multiple folders\n"
    "  relvet validate /path/to/release1 /path/to/release2\n"
    "\n"
    "  # Validate recursively\n"
    "  relvet validate -r /path/to/releases\n"
    "\n"
    "  # Override category detection\n"
    "  relvet validate --overwrite app /path/to/release";

// Both fields are written through raw pointers held by the flag set, so an instance must stay at
// one address for as long as the command can parse flags.
struct ValidateFlags {
  std::string Preset;
  std::string Overwrite;
};

std::unique_ptr<Command> NewValidateCommand() {
  auto cmd = std::make_unique<Command>("validate [folder...]", "Validate scene release folders",
                                       kValidateLongHelp);
  cmd->MinArgs = 1;
  // Shared ownership keeps these values alive after this function returns: the flag set gets only
  // field addresses, while the closures below hold the owning pointers. A local struct would leave
  // those addresses dangling.
  auto flags = std::make_shared<ValidateFlags>();
  auto report = std::make_shared<ReportFlags>();
  FlagSet& f = cmd->Flags;
  f.String(&flags->Preset, "preset", 'p', "Path to preset YAML file (default: auto-detect)");
  f.String(&flags->Overwrite, "overwrite", 0,
           "Override category detection with specified category (bypasses automatic detection)");
  AddReportFlags(*cmd, *report, "Show detailed validation results for each rule",
                 "Recursively search for release folders in subdirectories");
  cmd->ArgsHint = cli::ValueHint::Folders;
  f.SetHint("preset", cli::ValueHint::Files);
  // Completed from the preset this line would use, so "-p other.yaml" changes the list.
  f.SetValues("overwrite", [flags] { return PresetCategories(flags->Preset); });
  cmd->Run = [flags, report](const std::vector<std::string>& folders) -> Status {
    return RunCheck(report->Cpuprofile, [&] {
      // The settings are filled by position. Verbose, Quiet and Recursive sit side by side, so
      // swapping two of them could still compile and would silently change what a flag does.
      return validate::ValidateFolders(
          folders, {flags->Preset, report->Verbose, report->Quiet, report->Recursive,
                    flags->Overwrite, report->Format()});
    });
  };
  return cmd;
}

// Nothing refers to this constant by name; constructing it during static initialization is what
// passes the builder to the registry.
const Registrar kRegisterValidate(NewValidateCommand);

}  // namespace
}  // namespace relvet::cmd
