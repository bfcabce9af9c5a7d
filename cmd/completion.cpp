// The completion commands: scripts for bash, zsh and fish, and the hidden command the
// scripts call back for flag values.
#include "cmd/completion.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include "cli/completion.hpp"
#include "cmd/registry.hpp"
#include "fs/write.hpp"
#include "preset/preset.hpp"
#include "report/diagnostics.hpp"
#include "text/terminal.hpp"

namespace relvet::cmd {
namespace {

// Registers the two completion commands and supplies the category names offered for flag values.
// Both commands are given WriteScript as their way to print; it reports a failed write itself and
// returns an empty text, so that Execute fails the run without a second message. PresetCategories
// stands apart from them and is called back by the check command's --overwrite flag.
Status WriteScript(std::string_view text) {
  if (const Status written = fs::WriteOut(text); !written) {
    report::Diagnostics::Run().Error(
        fmt::format("Error: {}\n", text::TerminalSafe(written.error().Text())));
    return Fail("");
  }
  return {};
}

std::unique_ptr<Command> NewCompletionCommand() {
  return cli::NewCompletionCommand("relvet", WriteScript);
}

std::unique_ptr<Command> NewCompleteCommand() { return cli::NewCompleteCommand(WriteScript); }

const Registrar kRegisterCompletion(NewCompletionCommand);
const Registrar kRegisterComplete(NewCompleteCommand);

}  // namespace

std::vector<std::string> PresetCategories(const std::string& presetPath) {
  // Picks one source and stays with it: a given path that cannot be loaded does not fall back to
  // the default file or the built-in rules.
  Result<preset::PresetConfig> config = [&]() -> Result<preset::PresetConfig> {
    if (!presetPath.empty()) return preset::LoadPresets(presetPath);
    const Result<std::string> path = preset::GetDefaultConfigPath();
    // Only a missing default file leads on to the built-in rules; one that exists but does not
    // load ends as an empty list.
    if (path && access(path->c_str(), F_OK) == 0) return preset::LoadPresets(*path);
    return preset::ParsePresets(preset::DefaultPresetContent());
  }();
  std::vector<std::string> categories;
  if (!config) return categories;
  for (const auto& entry : config->Rules) categories.push_back(entry.first);
  return categories;
}

}  // namespace relvet::cmd
