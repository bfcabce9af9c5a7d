// The update command: replaces the running executable with the newest release.
#include "cmd/buildinfo.hpp"
#include "cmd/check.hpp"
#include "cmd/registry.hpp"
#include "selfupdate/replace.hpp"
#include "selfupdate/run.hpp"

namespace relvet::cmd {
namespace {

// Fills an UpdateRequest from the version recorded in the build and the format flags, then leaves
// the update to selfupdate::RunUpdate. Unlike the checking commands it does not go through
// RunCheck: it has no profile, and the resulting Status is returned with its text intact.
struct UpdateOptions {
  bool Json = false;
  bool Yaml = false;
};

std::unique_ptr<Command> NewUpdateCommand() {
  auto cmd =
      std::make_unique<Command>("update", "Update relvet", "Update relvet to latest version.");
  cmd->DisableFlagsInUseLine = true;
  cmd->UsageTemplate =
      "Usage:\n  {{.CommandPath}}\n\nFlags:\n"
      "{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}\n";
  auto opts = std::make_shared<UpdateOptions>();
  cmd->Flags.Bool(&opts->Json, "json", 0, "Output update information in JSON format");
  cmd->Flags.Bool(&opts->Yaml, "yaml", 0, "Output update information in YAML format");
  // Declared by hand because AddFormatFlags would also add --jsonl, which this command does not
  // offer.
  cmd->MarkFlagsMutuallyExclusive({"json", "yaml"});

  cmd->Run = [opts](const std::vector<std::string>&) -> Status {
    selfupdate::UpdateRequest request;
    // Empty when the build was configured without RELVET_VERSION.
    request.CurrentVersion = std::string(VersionSetting());
    request.Format = OutputFormatFor(opts->Json, opts->Yaml);
    request.Config = selfupdate::ServiceConfig();
    request.ExecutablePath = selfupdate::ExecutablePath;
    return selfupdate::RunUpdate(request, stdout);
  };
  return cmd;
}

const Registrar kRegisterUpdate(NewUpdateCommand);

}  // namespace
}  // namespace relvet::cmd
