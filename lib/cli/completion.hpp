#pragma once
// Shell completion: scripts for bash, zsh and fish made from the command tree itself, so
// they list exactly the commands and flags the program has, and the hidden command the
// scripts call back for flag values that depend on the rest of the line.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"
#include "support/error.hpp"

namespace relvet::cli {

// The name of the hidden command the scripts call back.
inline constexpr std::string_view kCompleteCommandName = "__complete";

// The shells a script can be made for, sorted.
std::span<const std::string_view> CompletionShells();

// The completion script of root's program for one of CompletionShells(). Adds the standard
// help flag to every command, as a run of that command would.
Result<std::string> CompletionScript(Command& root, std::string_view shell);

// The values to offer for a flag while the user types. words are the command line after the
// program name up to the word being completed, which is last; the word before it is the flag
// ("--name" or "-n"). The other words are parsed first, so values may depend on them. Returns
// the values that start with the last word; nothing when the flag has no values to offer.
std::vector<std::string> CompleteFlagValues(Command& root, const std::vector<std::string>& words);

// What the completion commands write with. It reports its own failure and returns an error
// with an empty text, which fails the run without more words.
using WriteFunc = std::function<Status(std::string_view text)>;

// "completion", with one subcommand per shell that writes the script; program names the
// program in the help texts. The commands find the root they belong to when they run.
std::unique_ptr<Command> NewCompletionCommand(std::string_view program, WriteFunc write);
// The hidden command the scripts call: the words after it go to CompleteFlagValues and the
// values are written one per line.
std::unique_ptr<Command> NewCompleteCommand(WriteFunc write);

}  // namespace relvet::cli
