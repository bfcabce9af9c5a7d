// The zip command: tests every entry of each folder's ZIP archives.
#include "checksum/zip_batch.hpp"
#include "cmd/check.hpp"
#include "cmd/registry.hpp"

namespace relvet::cmd {
namespace {

constexpr const char* kZipLongHelp =
    "Validate ZIP file integrity by testing all entries in ZIP files (equivalent to zip -T).\n"
    "\n"
    "The command will search for ZIP files (case insensitive) in each specified folder\n"
    "and validate all entries in each ZIP file by reading them and verifying their CRC-32 "
    "checksums.\n"
    "\n"
    "When the recursive option (-r) is used, the command will search for ZIP files in all\n"
    "subdirectories of the specified folder(s).\n"
    "\n"
    "Examples:\n"
    "  # Validate ZIP files in a single folder\n"
    "  relvet zip /path/to/release\n"
    "\n"
    "  # Validate ZIP files in multiple folders\n"
    "  relvet zip /path/to/release1 /path/to/release2\n"
    "\n"
    "  # Validate ZIP files recursively\n"
    "  relvet zip -r /path/to/releases";

struct ZipOptions {
  int64_t workers = 0;
  int64_t bufferSize = 0;  // accepted for symmetry with sfv; archive tests do not use it
  bool verbose = false;
  bool quiet = false;
  bool recursive = false;
  std::string cpuprofile;
  bool json = false;
  bool yaml = false;
};

std::unique_ptr<Command> newZipCommand() {
  auto cmd =
      std::make_unique<Command>("zip [folder...]", "Validate ZIP file integrity", kZipLongHelp);
  cmd->minArgs = 1;
  auto opts = std::make_shared<ZipOptions>();
  FlagSet& f = cmd->flags;
  f.Int64(&opts->workers, "workers", 'w', "Number of parallel workers (0 = auto-detect)");
  f.Int64(&opts->bufferSize, "buffer-size", 'b',
          "Buffer size for file reading in bytes (0 = auto, default 64KB)");
  f.Bool(&opts->verbose, "verbose", 'v', "Show detailed validation results for each entry");
  f.Bool(&opts->quiet, "quiet", 'q', "Quiet mode - only show errors");
  f.Bool(&opts->recursive, "recursive", 'r', "Recursively search for ZIP files in subdirectories");
  f.String(&opts->cpuprofile, "cpuprofile", 0, "Write CPU profile to file");
  f.Bool(&opts->json, "json", 0, "Output results in JSON format");
  f.Bool(&opts->yaml, "yaml", 0, "Output results in YAML format");
  cmd->MarkFlagsMutuallyExclusive({"json", "yaml"});

  cmd->run = [opts](const std::vector<std::string>& folders) -> Status {
    RunCheck(opts->cpuprofile, [&] {
      return checksum::ValidateZIPFolders(folders, opts->workers, opts->bufferSize,
                                          opts->verbose, opts->quiet, opts->recursive,
                                          OutputFormatFor(opts->json, opts->yaml));
    });
    return {};
  };
  return cmd;
}

const Registrar registerZip(newZipCommand);

}  // namespace
}  // namespace relvet::cmd
