/*
 * Collects command factories while static objects are constructed, then builds the command tree
 * from them and runs it. Registrars only append a function pointer, so subcommands are created
 * when NewRootCommand calls the factories, in registration order.
 */
#include "cmd/root.hpp"

#include "cmd/registry.hpp"
#include "fs/write.hpp"

namespace relvet::cmd {
namespace {

// A function-local list, so registrars in other files may run before this file's statics.
std::vector<CommandFactory>& Factories() {
  static std::vector<CommandFactory> list;
  return list;
}

}  // namespace

Registrar::Registrar(CommandFactory factory) { Factories().push_back(factory); }

const std::vector<CommandFactory>& RegisteredCommands() { return Factories(); }

std::unique_ptr<Command> NewRootCommand() {
  auto root =
      std::make_unique<Command>("relvet", "Scene release validation tool",
                                "relvet is a high-performance scene release validation tool.");
  for (const CommandFactory factory : RegisteredCommands()) root->AddCommand(factory());
  return root;
}

int Execute(int argc, char** argv) {
  const std::unique_ptr<Command> root = NewRootCommand();
  // Skips the program name. With an argc of 0 both ends are argv, which gives an empty list and
  // not a reversed range.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const Status result = cli::ExecuteCommand(*root, args, stdout, stderr);
  if (!result) {
    // An empty text means the command has already reported its failure; the status is 1 either
    // way.
    if (!result.error().Text().empty()) (void)fs::WriteErr(result.error().Text() + "\n");
    return 1;
  }
  return 0;
}

}  // namespace relvet::cmd
