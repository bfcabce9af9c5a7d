// The update command: replaces the running executable with the newest release.
#include "cmd/buildinfo.hpp"
#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "selfupdate/run.hpp"
#include "selfupdate/replace.hpp"

namespace relvet::cmd {
namespace {

struct UpdateOptions {
  bool json = false;
  bool yaml = false;
};

std::unique_ptr<Command> newUpdateCommand() {
  auto cmd =
      std::make_unique<Command>("update", "Update relvet", "Update relvet to latest version.");
  cmd->disableFlagsInUseLine = true;
  cmd->usageTemplate =
      "Usage:\n  {{.CommandPath}}\n\nFlags:\n"
      "{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}\n";
  auto opts = std::make_shared<UpdateOptions>();
  cmd->flags.Bool(&opts->json, "json", 0, "Output update information in JSON format");
  cmd->flags.Bool(&opts->yaml, "yaml", 0, "Output update information in YAML format");
  cmd->MarkFlagsMutuallyExclusive({"json", "yaml"});

  cmd->run = [opts](const std::vector<std::string>&) -> Status {
    selfupdate::UpdateRequest request;
    request.currentVersion = std::string(VersionSetting());
    request.format = OutputFormatFor(opts->json, opts->yaml);
    request.config = selfupdate::ServiceConfig();
    request.executablePath = selfupdate::ExecutablePath;
    return selfupdate::RunUpdate(request, stdout);
  };
  return cmd;
}

const Registrar registerUpdate(newUpdateCommand);

}  // namespace
}  // namespace relvet::cmd
