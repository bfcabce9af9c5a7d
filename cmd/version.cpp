// The version command: which build is running.
#include "cmd/buildinfo.hpp"
#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "selfupdate/version_report.hpp"

namespace relvet::cmd {
namespace {

struct VersionOptions {
  bool json = false;
  bool yaml = false;
};

std::unique_ptr<Command> newVersionCommand() {
  auto cmd = std::make_unique<Command>("version", "Print version information");
  cmd->disableFlagsInUseLine = true;
  cmd->usageTemplate =
      "Usage:\n  {{.CommandPath}}\n\nPrints the version and build time information for relvet.\n";
  auto opts = std::make_shared<VersionOptions>();
  cmd->flags.Bool(&opts->json, "json", 0, "Output version information in JSON format");
  cmd->flags.Bool(&opts->yaml, "yaml", 0, "Output version information in YAML format");
  cmd->MarkFlagsMutuallyExclusive({"json", "yaml"});
  cmd->silenceErrors = true;

  cmd->run = [opts](const std::vector<std::string>&) -> Status {
    const std::optional<BuildInfo> info = ReadBuildInfo();
    const OutputFormat format = OutputFormatFor(opts->json, opts->yaml);
    const int status = selfupdate::ShowVersion(selfupdate::ResolveVersion(VersionSetting(), info),
                                   selfupdate::ResolveBuildTime(BuildTimeSetting(), info), format, stdout,
                                   stderr);
    // A failed write was reported by ShowVersion itself.
    if (status != 0) return fail("");
    return {};
  };
  return cmd;
}

const Registrar registerVersion(newVersionCommand);

}  // namespace
}  // namespace relvet::cmd
