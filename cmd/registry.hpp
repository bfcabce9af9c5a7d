#pragma once
// Each command file adds its command to the root with one static registrar:
//   const Registrar kRegisterSfv(NewSfvCommand);
// The executable is linked from the command object files, so every registrar runs.
#include <memory>
#include <vector>

#include "cli/command.hpp"

namespace relvet::cmd {

// The commands are written against the framework's types.
using cli::Command;
using cli::FlagSet;

using CommandFactory = std::unique_ptr<Command> (*)();

struct Registrar {
  explicit Registrar(CommandFactory factory);
};

// All registered factories, in registration order.
const std::vector<CommandFactory>& RegisteredCommands();

}  // namespace relvet::cmd
