#pragma once
#include <memory>

#include "cmd/registry.hpp"

namespace relvet::cmd {

// The root command "relvet" with every registered subcommand.
std::unique_ptr<Command> NewRootCommand();

// Runs the process's command line; returns the exit status.
int Execute(int argc, char** argv);

}  // namespace relvet::cmd
