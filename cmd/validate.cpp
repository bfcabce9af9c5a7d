// The validate command: checks release folders against the preset rules of their category.
#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "validate/batch.hpp"

namespace relvet::cmd {
namespace {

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

struct ValidateFlags {
  std::string preset;
  bool verbose = false;
  bool quiet = false;
  bool recursive = false;
  std::string overwrite;
  std::string cpuprofile;
  bool json = false;
  bool yaml = false;
};

std::unique_ptr<Command> newValidateCommand() {
  auto cmd = std::make_unique<Command>("validate [folder...]", "Validate scene release folders",
                                       kValidateLongHelp);
  cmd->minArgs = 1;
  auto opts = std::make_shared<ValidateFlags>();
  FlagSet& f = cmd->flags;
  f.String(&opts->preset, "preset", 'p', "Path to preset YAML file (default: auto-detect)");
  f.Bool(&opts->verbose, "verbose", 'v', "Show detailed validation results for each rule");
  f.Bool(&opts->quiet, "quiet", 'q', "Quiet mode - only show errors");
  f.Bool(&opts->recursive, "recursive", 'r',
         "Recursively search for release folders in subdirectories");
  f.String(&opts->overwrite, "overwrite", 0,
           "Override category detection with specified category (bypasses automatic detection)");
  f.String(&opts->cpuprofile, "cpuprofile", 0, "Write CPU profile to file");
  f.Bool(&opts->json, "json", 0, "Output results in JSON format");
  f.Bool(&opts->yaml, "yaml", 0, "Output results in YAML format");
  cmd->MarkFlagsMutuallyExclusive({"json", "yaml"});

  cmd->run = [opts](const std::vector<std::string>& folders) -> Status {
    RunCheck(opts->cpuprofile, [&] {
      return validate::ValidateFolders(folders, opts->preset, opts->verbose, opts->quiet,
                                       opts->recursive, opts->overwrite,
                                       OutputFormatFor(opts->json, opts->yaml));
    });
    return {};
  };
  return cmd;
}

const Registrar registerValidate(newValidateCommand);

}  // namespace
}  // namespace relvet::cmd
