// The sfv command: checks the files listed in each folder's SFV files.
#include "checksum/batch.hpp"
#include "cmd/check.hpp"
#include "cmd/registry.hpp"

namespace relvet::cmd {
namespace {

constexpr const char* kSfvLongHelp =
    "Validate SFV (Simple File Verification) CRC-32 checksums for files in the specified "
    "folder(s).\n"
    "\n"
    "The command will search for an SFV file (case insensitive) in each specified folder\n"
    "and validate all files listed in the SFV file against their CRC-32 checksums.\n"
    "\n"
    "When the recursive option (-r) is used, the command will search for SFV files in all\n"
    "subdirectories of the specified folder(s).\n"
    "\n"
    "Examples:\n"
    "  # Validate a single folder\n"
    "  relvet sfv /path/to/release\n"
    "\n"
    "  # Validate multiple folders\n"
    "  relvet sfv /path/to/release1 /path/to/release2\n"
    "\n"
    "  # Validate recursively\n"
    "  relvet sfv -r /path/to/releases";

struct SfvOptions {
  int64_t workers = 0;
  int64_t bufferSize = 0;
  bool verbose = false;
  bool quiet = false;
  bool recursive = false;
  std::string cpuprofile;
  bool json = false;
  bool yaml = false;
};

std::unique_ptr<Command> newSfvCommand() {
  auto cmd =
      std::make_unique<Command>("sfv [folder...]", "Validate SFV CRC-32 checksums", kSfvLongHelp);
  cmd->minArgs = 1;
  auto opts = std::make_shared<SfvOptions>();
  FlagSet& f = cmd->flags;
  f.Int64(&opts->workers, "workers", 'w', "Number of parallel workers (0 = auto-detect)");
  f.Int64(&opts->bufferSize, "buffer-size", 'b',
          "Buffer size for file reading in bytes (0 = auto, default 64KB)");
  f.Bool(&opts->verbose, "verbose", 'v', "Show detailed validation results for each file");
  f.Bool(&opts->quiet, "quiet", 'q', "Quiet mode - only show errors");
  f.Bool(&opts->recursive, "recursive", 'r', "Recursively search for SFV files in subdirectories");
  f.String(&opts->cpuprofile, "cpuprofile", 0, "Write CPU profile to file");
  f.Bool(&opts->json, "json", 0, "Output results in JSON format");
  f.Bool(&opts->yaml, "yaml", 0, "Output results in YAML format");
  cmd->MarkFlagsMutuallyExclusive({"json", "yaml"});

  cmd->run = [opts](const std::vector<std::string>& folders) -> Status {
    RunCheck(opts->cpuprofile, [&] {
      return checksum::ValidateFolders(folders, opts->workers, opts->bufferSize, opts->verbose,
                                       opts->quiet, opts->recursive,
                                       OutputFormatFor(opts->json, opts->yaml));
    });
    return {};
  };
  return cmd;
}

const Registrar registerSfv(newSfvCommand);

}  // namespace
}  // namespace relvet::cmd
