// The bash completion script.
#include <fmt/format.h>

#include "cli/complete/tree.hpp"
#include "cli/completion.hpp"

namespace relvet::cli::complete {

// Builds the script in two steps: the loop turns the command tree into branches for two shell case
// statements, then fmt sets them into a fixed template. Commands and flags are thus frozen when
// the script is made, while values of the kind "values" are asked of the program as the user
// types. Shell braces are doubled in the template because fmt reads single ones as placeholders.
std::string BashScript(Command& root) {
  const std::string prog = root.Name();
  // Goes into the names of the shell functions, which keeps them apart from those of other
  // programs' scripts in the same shell.
  const std::string id = Identifier("", prog);
  const std::vector<Node> nodes = Tree(root);

  std::string commandCases, valueCases;
  for (const auto& [path, c] : nodes) {
    std::vector<std::string> commands, flags, valued;
    for (const Command* sub : Offered(*c)) commands.push_back(sub->Name());
    for (const Flag* flag : c->Flags.All()) {
      for (const std::string& spelling : Spellings(*flag)) {
        flags.push_back(spelling);
        // The script looks up whole words between blanks, so each spelling is listed in full:
        // "--work" does not match "--workers".
        if (!flag->IsSwitch()) valued.push_back(spelling);
        const std::string_view kind = ValueKind(flag->Hint, static_cast<bool>(flag->Values));
        // A flag without a kind gets no branch; the script then finds an empty kind and offers
        // nothing for its value.
        if (!flag->IsSwitch() && !kind.empty()) {
          // Path and flag form a single pattern, matched against "$1|$2". The quoting keeps the
          // bar literal, as a bare one would separate two patterns.
          valueCases += fmt::format("    {}) echo {} ;;\n", ShQuote(path + "|" + spelling), kind);
        }
      }
    }
    // Written even for a command with nothing to offer. Empty lists may be left out of a branch
    // because the script clears the variables before its case statement.
    commandCases += fmt::format("    {})\n", ShQuote(path));
    if (!commands.empty())
      commandCases += fmt::format("        commands={}\n", ShQuote(Join(commands)));
    if (!flags.empty()) commandCases += fmt::format("        flags={}\n", ShQuote(Join(flags)));
    if (!valued.empty()) commandCases += fmt::format("        valued={}\n", ShQuote(Join(valued)));
    // Arguments have a hint but no value source of their own, hence the false.
    if (const std::string_view kind = ValueKind(c->ArgsHint, false); !kind.empty()) {
      commandCases += fmt::format("        args={}\n", kind);
    }
    commandCases += "        ;;\n";
  }

  // The script finds the command by walking the words before the cursor. For "zip --workers 4 "
  // the path becomes "zip", the flag sets expect if it is in valued, and "4" clears it. A plain
  // word that is no command empties commands, so names are no longer offered after it.
  // "--preset=ab" is split into the flag, added to line, and "ab" in cur, so the program is asked
  // the same question as for "--preset ab". Text passed through fmt::arg is inserted as it is, so
  // braces in the branches need no doubling.
  return fmt::format(
      R"script(# bash completion for {prog}                                  -*- shell-script -*-
#
# Made by "{prog} completion bash" from {prog}'s own commands and flags. Flag values that
# depend on the rest of the line are asked of {prog} itself while you type.

# Sets commands, flags (every spelling), valued (the flags that take a value) and args (what
# the arguments are: files, dirs or nothing) for the command at path $1: the command names
# after {prog}, joined by blanks.
__{id}_command() {{
    commands='' flags='' valued='' args=''
    case $1 in
{commandCases}    esac
}}

# What a value of flag $2 of the command at path $1 is: files, dirs, values (asked of
# {prog}) or nothing.
__{id}_value_kind() {{
    case "$1|$2" in
{valueCases}    esac
}}

# Fills COMPREPLY with what starts with $cur, of kind $1.
__{id}_reply() {{
    case $1 in
    files | dirs)
        compopt -o filenames 2>/dev/null
        local flag=-f
        [[ $1 == dirs ]] && flag=-d
        mapfile -t COMPREPLY < <(compgen "$flag" -- "$cur")
        ;;
    values)
        # The values come from files such as the user's preset: each is inserted quoted, so
        # shell syntax in one is typed as text, never run.
        local value quoted
        while IFS= read -r value; do
            printf -v quoted '%q' "$value"
            COMPREPLY+=("$quoted")
        done < <("$prog" {complete} "${{line[@]}}" "$cur" 2>/dev/null)
        ;;
    esac
}}

_{id}() {{
    local prog=${{COMP_WORDS[0]}} cur path='' expect='' ended='' commands flags valued args w i n
    local -a words=() line=()
    COMPREPLY=()
    # The program as typed, to ask it for values; bash leaves "~/" unexpanded here.
    [[ $prog == "~/"* ]] && prog=$HOME/${{prog#"~/"}}
    # Bash cuts "--flag=value" into three words at "="; put them together again.
    for ((i = 1; i <= COMP_CWORD; i++)); do
        w=${{COMP_WORDS[i]}}
        n=${{#words[@]}}
        if ((n > 0)) && [[ $w == = && ${{words[n-1]}} == --* && ${{words[n-1]}} != *=* ]]; then
            words[n-1]+='='
        elif ((n > 0)) && [[ ${{COMP_WORDS[i-1]}} == = && ${{words[n-1]}} == --*= ]]; then
            words[n-1]+=$w
        else
            words+=("$w")
        fi
    done
    n=$((${{#words[@]}} - 1))
    cur=${{words[n]}}

    # Walk the words before the current one: command names, flags and their values.
    __{id}_command ''
    for ((i = 0; i < n; i++)); do
        w=${{words[i]}}
        if [[ -n $expect ]]; then
            expect=''
        elif [[ -n $ended ]]; then
            :
        elif [[ $w == -- ]]; then
            ended=1
        elif [[ $w == -?* ]]; then
            [[ " $valued " == *" $w "* ]] && expect=$w
        elif [[ " $commands " == *" $w "* ]]; then
            path+=${{path:+ }}$w
            __{id}_command "$path"
        else
            commands=''
        fi
    done

    line=("${{words[@]:0:n}}")
    if [[ -z $expect && -z $ended && $cur == --*=* ]]; then
        expect=${{cur%%=*}}
        cur=${{cur#*=}}
        line+=("$expect")
    fi
    if [[ -n $expect ]]; then
        __{id}_reply "$(__{id}_value_kind "$path" "$expect")"
    elif [[ -z $ended && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$flags" -- "$cur")
    elif [[ -n $commands ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    else
        __{id}_reply "$args"
    fi
    return 0
}}

complete -F _{id} {prog}
)script",
      fmt::arg("prog", prog), fmt::arg("id", id), fmt::arg("commandCases", commandCases),
      fmt::arg("valueCases", valueCases), fmt::arg("complete", kCompleteCommandName));
}

}  // namespace relvet::cli::complete
