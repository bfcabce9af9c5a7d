// The zip command: tests every entry of each folder's ZIP archives.
#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "zipcheck/batch.hpp"

namespace relvet::cmd {
namespace {

// Builds the command that tests ZIP archives in the given folders and registers it at static
// initialization. Engine options and report options live in two shared objects that flag parsing
// fills. When the command runs, SettingsFrom merges them into one settings value for the batch
// check, which runs inside RunCheck.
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

std::unique_ptr<Command> NewZipCommand() {
  auto cmd =
      std::make_unique<Command>("zip [folder...]", "Validate ZIP file integrity", kZipLongHelp);
  cmd->MinArgs = 1;
  cmd->ArgsHint = cli::ValueHint::Files;
  // Two objects, because the engine and report flags are added by separate helpers. Both must
  // outlive this function, so the run closure captures the owning pointers rather than references.
  auto engine = std::make_shared<EngineFlags>();
  auto report = std::make_shared<ReportFlags>();
  // -b is accepted for symmetry with sfv; archive tests do not use it, and the help says so.
  AddEngineFlags(*cmd, *engine,
                 "Buffer size for file reading in bytes (accepted for symmetry with sfv; "
                 "has no effect on archive tests)");
  AddReportFlags(*cmd, *report, "Show detailed validation results for each entry",
                 "Recursively search for ZIP files in subdirectories");
  cmd->Run = [engine, report](const std::vector<std::string>& folders) -> Status {
    return RunCheck(report->Cpuprofile, [&] {
      // The settings are merged here, at run time. Merging them while the command is being built
      // would capture the values from before the command line was parsed.
      return zipcheck::ValidateZIPFolders(folders, SettingsFrom(*engine, *report));
    });
  };
  return cmd;
}

const Registrar kRegisterZip(NewZipCommand);

}  // namespace
}  // namespace relvet::cmd
