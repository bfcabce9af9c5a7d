// The state command: what a state file of check --state holds.
#include <cstdlib>

#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "state/summary.hpp"

namespace relvet::cmd {
namespace {

// Chooses the state file to show and passes it, with the output options, to state::ShowState. The
// path is the single argument or, without one, the value of RELVET_STATE; having neither is an
// error. These checks run inside the RunCheck work, so that their messages are printed in the same
// form as failures of ShowState itself.
constexpr const char* kStateEnv = "RELVET_STATE";

constexpr const char* kStateLongHelp =
    "Show what a state file of check --state holds.\n"
    "\n"
    "The summary names the host that wrote the file and its schema version, counts the\n"
    "releases recorded and how many of them passed, and lists the releases that failed,\n"
    "the ones never read in full, and the ones whose folders are gone. A release whose\n"
    "folder is missing together with the folder that held it (a disk that is not mounted)\n"
    "is listed as unreachable instead.\n"
    "\n"
    "With --json or --yaml the summary is one document; with --jsonl every release record is\n"
    "one line, so that the states of several hosts can be gathered into one view.\n"
    "\n"
    "With --forget-missing the records of releases whose folders are gone are removed first;\n"
    "unreachable ones are kept.\n"
    "\n"
    "The file defaults to the RELVET_STATE environment variable. A run that holds the file is\n"
    "waited for RELVET_STATE_WAIT seconds (default 10).\n"
    "\n"
    "Examples:\n"
    "  # Summarize a state file\n"
    "  relvet state ~/.local/state/relvet/state.db\n"
    "\n"
    "  # Forget the releases that were deleted since they were checked\n"
    "  relvet state --forget-missing ~/.local/state/relvet/state.db\n"
    "\n"
    "  # Every release record of two hosts, one JSON line each\n"
    "  relvet state --jsonl a.db; relvet state --jsonl b.db";

struct StateFlags {
  bool Json = false;
  bool Yaml = false;
  bool JsonLines = false;
  bool ForgetMissing = false;
};

std::unique_ptr<Command> NewStateCommand() {
  auto cmd =
      std::make_unique<Command>("state [file]", "Show what a state file holds", kStateLongHelp);
  cmd->ArgsHint = cli::ValueHint::Files;
  // Shared with the Run closure, since the flags are bound to its fields and are read after this
  // function has returned.
  auto flags = std::make_shared<StateFlags>();
  AddFormatFlags(*cmd, flags->Json, flags->Yaml, flags->JsonLines);
  cmd->Flags.Bool(&flags->ForgetMissing, "forget-missing", 0,
                  "Remove the records of releases whose folders no longer exist");
  // AddReportFlags sets this for the checking commands; this one takes only the format flags and
  // has to set it itself.
  cmd->SilenceErrors = true;
  cmd->Run = [flags](const std::vector<std::string>& args) -> Status {
    // There is no --cpuprofile flag here, so the profile path is empty. RunCheck is still wanted
    // for its error line, its exception guard and the final flush of standard output.
    return RunCheck("", [&]() -> Status {
      // No minimum is set on the command, because zero arguments is valid when the environment
      // names the file.
      if (args.size() > 1) {
        return Fail("accepts at most 1 arg(s), received " + std::to_string(args.size()));
      }
      std::string path;
      if (!args.empty()) {
        // An argument wins over RELVET_STATE, which is not even read in that case.
        path = args[0];
      } else if (const char* env = std::getenv(kStateEnv); env != nullptr && *env != '\0') {
        // A variable that is set but empty counts as unset and ends in the error below, not in an
        // attempt to open an empty path.
        path = env;
      } else {
        return Fail(std::string("no state file: give one or set ") + kStateEnv);
      }
      state::ShowOptions options;
      // AddFormatFlags made the three flags exclusive, so no more than one of them is expected to
      // be true here.
      options.Format = OutputFormatFor(flags->Json, flags->Yaml, flags->JsonLines);
      options.ForgetMissing = flags->ForgetMissing;
      return state::ShowState(path, options);
    });
  };
  return cmd;
}

const Registrar kRegisterState(NewStateCommand);

}  // namespace
}  // namespace relvet::cmd
