// The fish completion script.
#include <fmt/format.h>

#include "cli/complete/tree.hpp"
#include "cli/completion.hpp"

namespace relvet::cli::complete {

// Walks the command tree once and gathers three texts on the way: the case lines of the two lookup
// functions and the complete lines. The template at the end puts them together, so a subcommand or
// flag added to the tree reaches the script without a change here.
std::string FishScript(Command& root) {
  const std::string prog = root.Name();
  const std::string id = Identifier("", prog);
  const std::vector<Node> nodes = Tree(root);

  std::string commandCases, valuedCases, lines;
  for (const auto& [path, c] : nodes) {
    // Quoted twice because fish reads it twice: once as the argument of -n, and again when it runs
    // the condition. For path "remote add" and id "x" the result is '__x_at \'remote add\''. The
    // root has an empty path, which ShQuote keeps as an explicit '' argument.
    const std::string at = "-n " + FishQuote("__" + id + "_at " + ShQuote(path));
    std::vector<std::string> commands, valued;
    for (const Command* sub : Offered(*c)) {
      commands.push_back(sub->Name());
      lines += fmt::format("complete -c {} {} -a {} -d {}\n", prog, at, FishQuote(sub->Name()),
                           FishQuote(FirstLine(sub->ShortHelp)));
    }
    for (const Flag* flag : c->Flags.All()) {
      std::string line = fmt::format("complete -c {} {}", prog, at);
      if (flag->Shorthand != 0) line += fmt::format(" -s {}", flag->Shorthand);
      line += " -l " + FishQuote(flag->Name);
      if (!flag->IsSwitch()) {
        // The script must know both spellings to skip the word after such a flag; otherwise the
        // value would be taken for a subcommand or would end the path.
        for (const std::string& spelling : Spellings(*flag)) valued.push_back(spelling);
        if (flag->Values) {
          // Single quotes delay the substitution until the user asks for completions. The long
          // form is handed over even when the short one was typed.
          line += " -x -a " + FishQuote("(__" + id + "_values " + LongForm(*flag) + ")");
        } else if (flag->Hint == ValueHint::Files) {
          // -F brings files back for this flag, since the script turns them off for the whole
          // program with "complete -c ... -f".
          line += " -r -F";
        } else if (flag->Hint == ValueHint::Folders) {
          line += " -x -a '(__fish_complete_directories)'";
        } else {
          // A value is required but there is nothing to suggest, so -x also keeps file names away.
          line += " -x";
        }
      }
      lines += line + " -d " + FishQuote(FirstLine(flag->Usage)) + "\n";
    }
    if (c->ArgsHint == ValueHint::Files) {
      lines += fmt::format("complete -c {} {} -F\n", prog, at);
    } else if (c->ArgsHint == ValueHint::Folders) {
      lines += fmt::format("complete -c {} {} -x -a '(__fish_complete_directories)'\n", prog, at);
    }
    // Commands without subcommands get no case: printf without words would still print one empty
    // line.
    if (!commands.empty()) {
      std::vector<std::string> quoted;
      for (const std::string& name : commands) quoted.push_back(FishQuote(name));
      commandCases += fmt::format("        case {}\n            printf '%s\\n' {}\n",
                                  FishQuote(path), Join(quoted));
    }
    if (!valued.empty()) {
      valuedCases += fmt::format("        case {}\n            printf '%s\\n' {}\n",
                                 FishQuote(path), Join(valued));
    }
  }

  // With "--out x sub" typed and --out taking a value, __{id}_at skips x and reaches path "sub".
  // Inserted texts are not scanned for braces again, so help texts may contain them.
  return fmt::format(
      R"script(# fish completion for {prog}
#
# Made by "{prog} completion fish" from {prog}'s own commands and flags. Flag values that
# depend on the rest of the line are asked of {prog} itself while you type.

# The subcommands of the command at path $argv[1]: the command names after {prog}, joined
# by blanks.
function __{id}_commands
    switch $argv[1]
{commandCases}    end
end

# The flags of the command at path $argv[1] that take a value, every spelling.
function __{id}_valued
    switch $argv[1]
{valuedCases}    end
end

# True when the line typed so far is at the command with path $argv[1].
function __{id}_at
    set -l words (commandline -opc)
    set -e words[1]
    set -l path
    set -l expect 0
    for w in $words
        if test $expect = 1
            set expect 0
            continue
        end
        switch $w
            case --
                break
            case '-?*'
                if contains -- $w (__{id}_valued "$path")
                    set expect 1
                end
            case '*'
                if contains -- $w (__{id}_commands "$path")
                    set -a path $w
                else
                    break
                end
        end
    end
    test "$path" = "$argv[1]"
end

# The values of flag $argv[1], asked of {prog} with the line typed so far.
function __{id}_values
    set -l words (commandline -opc)
    set -l prog $words[1]
    set -e words[1]
    if test (count $words) -gt 0; and test "$words[-1]" = "$argv[1]"
        set -e words[-1]
    end
    $prog {complete} $words $argv[1] '' 2>/dev/null
end

complete -c {prog} -f
{lines})script",
      fmt::arg("prog", prog), fmt::arg("id", id), fmt::arg("commandCases", commandCases),
      fmt::arg("valuedCases", valuedCases), fmt::arg("lines", lines),
      fmt::arg("complete", kCompleteCommandName));
}

}  // namespace relvet::cli::complete
