#pragma once
// A small command tree that behaves like the usual Go command-line framework users know:
// nested commands, per-command flags, the standard help and usage layout, and the same
// error wording ("Error: unknown flag: --foo" followed by the command's usage).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/flags.hpp"
#include "support/error.hpp"

namespace relvet::cli {

class Command {
 public:
  // Gets the positional arguments left after flag parsing. May end the process itself.
  using Body = std::function<Status(const std::vector<std::string>& args)>;

  Command(std::string use, std::string shortHelp, std::string longHelp = {});
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  std::string Use;  // the name, then what follows it: "sfv [folder...]"
  std::string ShortHelp;
  std::string LongHelp;
  // Replaces the standard usage layout. Understands "{{.CommandPath}}" and
  // "{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}".
  std::string UsageTemplate;
  bool DisableFlagsInUseLine = false;
  size_t MinArgs = 0;  // positional arguments required; 0 accepts any number
  // The body reports its own failures: an error it returns fails the run without the
  // framework's "Error:" line and usage.
  bool SilenceErrors = false;
  // Left out of help, suggestions and completion scripts.
  bool Hidden = false;
  // Every word after the command's name goes to the body as it is, flags included.
  bool DisableFlagParsing = false;
  ValueHint ArgsHint = ValueHint::None;  // what a shell offers for the arguments
  FlagSet Flags;
  Body Run;  // empty: the command only shows its help

  Command& AddCommand(std::unique_ptr<Command> sub);
  // Refuses a run in which more than one of these flags is given. The flags must exist.
  void MarkFlagsMutuallyExclusive(std::vector<std::string> names);
  // Adds "-h, --help" unless the command has its own "help" flag.
  void InitDefaultHelpFlag();

  std::string Name() const;
  std::string CommandPath() const;
  std::string UseLine() const;
  std::string UsageString() const;
  // Long help (or short help), a blank line, then the usage.
  std::string HelpString() const;

  bool Runnable() const { return static_cast<bool>(Run); }
  Command* Parent() const { return parent_; }
  // Subcommands sorted by name.
  std::vector<Command*> Commands() const;
  Command* FindSubcommand(std::string_view name) const;
  // Listed in help and offered as a suggestion.
  bool IsAvailableCommand() const;
  bool HasAvailableSubCommands() const;
  bool HelpRequested() const { return help_; }
  Status ValidateFlagGroups() const;

 private:
  friend Status ExecuteCommand(Command&, const std::vector<std::string>&, std::FILE*, std::FILE*);

  size_t NamePadding() const;
  void RemoveCommand(const Command* sub);

  Command* parent_ = nullptr;
  std::vector<std::unique_ptr<Command>> commands_;
  std::vector<std::vector<std::string>> exclusiveGroups_;
  bool help_ = false;
  Command* helpCommand_ = nullptr;  // the built-in "help" subcommand, once added
};

// The command a command line names, and the words left for it (its flags and arguments),
// found the way ExecuteCommand finds it.
std::pair<Command*, std::vector<std::string>> FindCommand(Command& root,
                                                          const std::vector<std::string>& args);

// Runs one command line (without the program name): picks the command, parses its flags,
// checks its arguments and flag groups and runs its body. Help goes to out; errors, with the
// failing command's usage, go to err. Returns the error that ended the run; its text is
// empty when a body with silenceErrors failed, and when a write to out or err failed (the
// failure on out is told on err).
Status ExecuteCommand(Command& root, const std::vector<std::string>& args, std::FILE* out,
                      std::FILE* err);

}  // namespace relvet::cli
