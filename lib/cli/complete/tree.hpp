#pragma once
// The parts the completion scripts of every shell share: the command tree as a user can type
// it, quoting and the flag spellings. Private to lib/cli.
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"
#include "cli/flags.hpp"

namespace relvet::cli::complete {

// A command of the tree with its path: the names after the program's, joined by blanks.
struct Node {
  std::string Path;
  cli::Command* Command;
};

// The commands a user can type: hidden ones are left out, the built-in help is not.
std::vector<Command*> Offered(const Command& c);

// Every command a user can type, root first, each with its standard help flag added.
std::vector<Node> Tree(Command& root);

// A shell function name made of the program's name and a command path.
std::string Identifier(std::string_view prefix, std::string_view path);

// A word in single quotes for bash and zsh.
std::string ShQuote(std::string_view text);

// A word in single quotes for fish, where \ and ' are escaped inside them.
std::string FishQuote(std::string_view text);

// The first line of a help text: descriptions are one line in every shell.
std::string FirstLine(std::string_view text);

std::string LongForm(const Flag& flag);
std::string ShortForm(const Flag& flag);

// Every spelling of the flag: long, then short.
std::vector<std::string> Spellings(const Flag& flag);

std::string Join(const std::vector<std::string>& words, std::string_view separator = " ");

// What a script does for a value: "files", "dirs", "values" (ask the program) or nothing.
std::string_view ValueKind(ValueHint hint, bool hasValues);

// The script of each shell.
std::string BashScript(Command& root);
std::string ZshScript(Command& root);
std::string FishScript(Command& root);

}  // namespace relvet::cli::complete
