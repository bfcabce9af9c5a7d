// The sfv command: checks the files listed in each folder's SFV files.
#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "sfv/batch.hpp"

namespace relvet::cmd {
namespace {

// Connects the command line to sfv::ValidateFolders. The factory binds the engine and report flags
// to two shared structs, and the Run closure turns them into one CheckSettings value when the
// command is executed. RunCheck wraps that work with the optional profile, prints its error line
// and flushes the output.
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

std::unique_ptr<Command> NewSfvCommand() {
  auto cmd =
      std::make_unique<Command>("sfv [folder...]", "Validate SFV CRC-32 checksums", kSfvLongHelp);
  cmd->MinArgs = 1;
  cmd->ArgsHint = cli::ValueHint::Files;
  // Held by shared pointers because the flags write into these fields after this function has
  // returned.
  auto engine = std::make_shared<EngineFlags>();
  auto report = std::make_shared<ReportFlags>();
  AddEngineFlags(*cmd, *engine, "Buffer size for file reading in bytes (0 = auto, default 64KB)");
  AddReportFlags(*cmd, *report, "Show detailed validation results for each file",
                 "Recursively search for SFV files in subdirectories");
  // The pointers are captured by value; references to the two locals would dangle by the time Run
  // is called.
  cmd->Run = [engine, report](const std::vector<std::string>& folders) -> Status {
    // SettingsFrom is called inside the work, so it sees the parsed flag values, and an exception
    // from it or from the validation becomes an ordinary error.
    return RunCheck(report->Cpuprofile,
                    [&] { return sfv::ValidateFolders(folders, SettingsFrom(*engine, *report)); });
  };
  return cmd;
}

const Registrar kRegisterSfv(NewSfvCommand);

}  // namespace
}  // namespace relvet::cmd
