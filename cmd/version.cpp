// The version command: which build is running.
#include "cmd/buildinfo.hpp"
#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "selfupdate/version_report.hpp"

namespace relvet::cmd {
namespace {

// Builds the command that prints which build is running, as text, JSON or YAML. The two switches
// held here are filled by flag parsing and read when the command runs. The run step reads the
// embedded build information once, uses it to resolve both version and build time, and turns a
// nonzero status into a failed command.
struct VersionOptions {
  bool Json = false;
  bool Yaml = false;
};

std::unique_ptr<Command> NewVersionCommand() {
  auto cmd = std::make_unique<Command>("version", "Print version information");
  cmd->DisableFlagsInUseLine = true;
  cmd->UsageTemplate =
      "Usage:\n  {{.CommandPath}}\n\nPrints the version and build time information for relvet.\n";
  // The flag set stores the addresses of these two fields, and the run closure's copy of the
  // pointer keeps them valid after the builder returns.
  auto opts = std::make_shared<VersionOptions>();
  cmd->Flags.Bool(&opts->Json, "json", 0, "Output version information in JSON format");
  cmd->Flags.Bool(&opts->Yaml, "yaml", 0, "Output version information in YAML format");
  cmd->MarkFlagsMutuallyExclusive({"json", "yaml"});
  // Goes with the empty error text returned by the run step, which carries only the failure and
  // has nothing to print.
  cmd->SilenceErrors = true;

  cmd->Run = [opts](const std::vector<std::string>&) -> Status {
    const std::optional<BuildInfo> info = ReadBuildInfo();
    const OutputFormat format = OutputFormatFor(opts->Json, opts->Yaml);
    const int status = selfupdate::ShowVersion(
        selfupdate::ResolveVersion(VersionSetting(), info),
        selfupdate::ResolveBuildTime(BuildTimeSetting(), info), format, stdout, stderr);
    // A failed write was reported by ShowVersion itself.
    if (status != 0) return Fail("");
    return {};
  };
  return cmd;
}

const Registrar kRegisterVersion(NewVersionCommand);

}  // namespace
}  // namespace relvet::cmd
