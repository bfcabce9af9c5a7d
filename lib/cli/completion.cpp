#include "cli/completion.hpp"

#include <fmt/format.h>

#include <array>
#include <cctype>

#include "text/terminal.hpp"
#include "text/utf8.hpp"

namespace relvet::cli {
namespace {

constexpr std::array<std::string_view, 3> kShells = {"bash", "fish", "zsh"};

// A command of the tree with its path: the names after the program's, joined by blanks.
struct Node {
  std::string Path;
  cli::Command* Command;
};

// The commands a user can type: hidden ones are left out, the built-in help is not.
std::vector<Command*> Offered(const Command& c) {
  std::vector<Command*> out;
  for (Command* sub : c.Commands()) {
    if (!sub->Hidden && (sub->IsAvailableCommand() || sub->Name() == "help")) out.push_back(sub);
  }
  return out;
}

void Collect(Command& c, const std::string& path, std::vector<Node>& out) {
  c.InitDefaultHelpFlag();
  out.push_back({path, &c});
  for (Command* sub : Offered(c)) {
    Collect(*sub, path.empty() ? sub->Name() : path + " " + sub->Name(), out);
  }
}

std::vector<Node> Tree(Command& root) {
  std::vector<Node> nodes;
  Collect(root, "", nodes);
  return nodes;
}

// A shell function name made of the program's name and a command path.
std::string Identifier(std::string_view prefix, std::string_view path) {
  std::string out(prefix);
  if (!out.empty() && !path.empty()) out += "_";
  out += path;
  for (char& ch : out) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return out;
}

// A word in single quotes for bash and zsh.
std::string ShQuote(std::string_view text) {
  std::string out = "'";
  for (const char ch : text) {
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  return out + "'";
}

// A word in single quotes for fish, where \ and ' are escaped inside them.
std::string FishQuote(std::string_view text) {
  std::string out = "'";
  for (const char ch : text) {
    if (ch == '\'' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "'";
}

// The first line of a help text: descriptions are one line in every shell.
std::string FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

std::string LongForm(const Flag& flag) { return "--" + flag.Name; }
std::string ShortForm(const Flag& flag) { return std::string("-") + flag.Shorthand; }

// Every spelling of the flag: long, then short.
std::vector<std::string> Spellings(const Flag& flag) {
  std::vector<std::string> out{LongForm(flag)};
  if (flag.Shorthand != 0) out.push_back(ShortForm(flag));
  return out;
}

std::string Join(const std::vector<std::string>& words, std::string_view separator = " ") {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += separator;
    out += word;
  }
  return out;
}

// What a script does for a value: "files", "dirs", "values" (ask the program) or nothing.
std::string_view ValueKind(ValueHint hint, bool hasValues) {
  if (hasValues) return "values";
  switch (hint) {
    case ValueHint::Files:
      return "files";
    case ValueHint::Folders:
      return "dirs";
    case ValueHint::None:
      break;
  }
  return "";
}

std::string BashScript(Command& root) {
  const std::string prog = root.Name();
  const std::string id = Identifier("", prog);
  const std::vector<Node> nodes = Tree(root);

  std::string commandCases, valueCases;
  for (const auto& [path, c] : nodes) {
    std::vector<std::string> commands, flags, valued;
    for (const Command* sub : Offered(*c)) commands.push_back(sub->Name());
    for (const Flag* flag : c->Flags.All()) {
      for (const std::string& spelling : Spellings(*flag)) {
        flags.push_back(spelling);
        if (!flag->IsSwitch()) valued.push_back(spelling);
        const std::string_view kind = ValueKind(flag->Hint, static_cast<bool>(flag->Values));
        if (!flag->IsSwitch() && !kind.empty()) {
          valueCases += fmt::format("    {}) echo {} ;;\n", ShQuote(path + "|" + spelling), kind);
        }
      }
    }
    commandCases += fmt::format("    {})\n", ShQuote(path));
    if (!commands.empty())
      commandCases += fmt::format("        commands={}\n", ShQuote(Join(commands)));
    if (!flags.empty()) commandCases += fmt::format("        flags={}\n", ShQuote(Join(flags)));
    if (!valued.empty()) commandCases += fmt::format("        valued={}\n", ShQuote(Join(valued)));
    if (const std::string_view kind = ValueKind(c->ArgsHint, false); !kind.empty()) {
      commandCases += fmt::format("        args={}\n", kind);
    }
    commandCases += "        ;;\n";
  }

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

// A zsh _arguments description: inside [...], brackets are escaped.
std::string ZshDescription(std::string_view text) {
  std::string out;
  for (const char ch : FirstLine(text)) {
    if (ch == '[' || ch == ']' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

// One _arguments entry of a flag; id names the program's helper functions.
std::string ZshFlagEntry(const Flag& flag, std::string_view id) {
  const std::string description = ZshDescription(flag.Usage);
  std::string action;
  if (!flag.IsSwitch()) {
    std::string_view message = "value";
    std::string what = " ";
    if (flag.Values) {
      message = flag.Name;
      what = "__" + std::string(id) + "_values " + LongForm(flag);
    } else if (flag.Hint == ValueHint::Files) {
      message = "file";
      what = "_files";
    } else if (flag.Hint == ValueHint::Folders) {
      message = "folder";
      what = "_files -/";
    }
    action = ":" + std::string(message) + ":" + what;
  }
  const std::string longForm = LongForm(flag) + (flag.IsSwitch() ? "" : "=");
  if (flag.Shorthand == 0) return ShQuote(longForm + "[" + description + "]" + action);
  const std::string shortForm = ShortForm(flag) + (flag.IsSwitch() ? "" : "+");
  return ShQuote("(" + ShortForm(flag) + " " + LongForm(flag) + ")") + "{" + shortForm + "," +
         longForm + "}" + ShQuote("[" + description + "]" + action);
}

std::string ZshScript(Command& root) {
  const std::string prog = root.Name();
  const std::string id = Identifier("", prog);
  std::string functions;
  for (const auto& [path, c] : Tree(root)) {
    std::vector<std::string> entries;
    for (const Flag* flag : c->Flags.All()) entries.push_back(ZshFlagEntry(*flag, id));
    const std::vector<Command*> subs = Offered(*c);
    const std::string name = Identifier("_" + id, path);
    std::string body;
    if (!subs.empty()) {
      entries.push_back("': :->command'");
      entries.push_back("'*:: :->args'");
      std::string described, dispatch;
      for (const Command* sub : subs) {
        std::string entry;
        for (const char ch : sub->Name()) {
          if (ch == ':') entry += '\\';
          entry += ch;
        }
        described += "      " + ShQuote(entry + ":" + FirstLine(sub->ShortHelp)) + "\n";
        dispatch += fmt::format(
            "      {}) {} ;;\n", ShQuote(sub->Name()),
            Identifier("_" + id, path.empty() ? sub->Name() : path + " " + sub->Name()));
      }
      body = fmt::format(
          "  local curcontext=\"$curcontext\" state line\n"
          "  typeset -A opt_args\n"
          "  _arguments -C \\\n    {}\n"
          "  case $state in\n"
          "  command)\n"
          "    local -a commands=(\n{}    )\n"
          "    _describe -t commands {} commands\n"
          "    ;;\n"
          "  args)\n"
          "    case $words[1] in\n{}    esac\n"
          "    ;;\n"
          "  esac\n",
          Join(entries, " \\\n    "), described,
          ShQuote(Join({path.empty() ? prog : prog + " " + path, "command"})), dispatch);
    } else {
      if (c->ArgsHint == ValueHint::Files) entries.push_back("'*:file:_files'");
      if (c->ArgsHint == ValueHint::Folders) entries.push_back("'*:folder:_files -/'");
      body = "  _arguments \\\n    " + Join(entries, " \\\n    ") + "\n";
    }
    if (path.empty()) {
      // The whole line, before the words are shifted for the subcommands: the values
      // helper hands it to the program.
      body = "  local __" + id + "_prog=${words[1]}\n  local -a __" + id +
             "_before=(\"${(@Q)words[2,CURRENT-1]}\")\n" + body;
    }
    functions += name + "() {\n" + body + "}\n\n";
  }

  return fmt::format(
      R"script(#compdef {prog}
# zsh completion for {prog}
#
# Made by "{prog} completion zsh" from {prog}'s own commands and flags. Flag values that
# depend on the rest of the line are asked of {prog} itself while you type.

# The values of flag $1, asked of {prog} with the line typed so far.
__{id}_values() {{
  local -a before values
  before=("${{(@)__{id}_before}}")
  [[ ${{before[-1]}} == "$1" ]] && before[-1]=()
  values=("${{(@f)$("$__{id}_prog" {complete} "${{(@)before}}" "$1" '' 2>/dev/null)}}")
  values=("${{(@)values:#}}")
  compadd -a values
}}

{functions}if [[ "$funcstack[1]" == _{id} ]]; then
  _{id} "$@"
else
  compdef _{id} {prog}
fi
)script",
      fmt::arg("prog", prog), fmt::arg("id", id), fmt::arg("functions", functions),
      fmt::arg("complete", kCompleteCommandName));
}

std::string FishScript(Command& root) {
  const std::string prog = root.Name();
  const std::string id = Identifier("", prog);
  const std::vector<Node> nodes = Tree(root);

  std::string commandCases, valuedCases, lines;
  for (const auto& [path, c] : nodes) {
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
        for (const std::string& spelling : Spellings(*flag)) valued.push_back(spelling);
        if (flag->Values) {
          line += " -x -a " + FishQuote("(__" + id + "_values " + LongForm(*flag) + ")");
        } else if (flag->Hint == ValueHint::Files) {
          line += " -r -F";
        } else if (flag->Hint == ValueHint::Folders) {
          line += " -x -a '(__fish_complete_directories)'";
        } else {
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

// A value the scripts can take as one line of text and a shell can show: no line break
// (which would split it in two), no control character (which would drive the terminal
// while the list is shown), valid UTF-8. Such a value can still be typed by hand.
bool Offerable(std::string_view value) {
  return !value.empty() && text::IsValidUTF8(value) && text::TerminalSafe(value) == value;
}

Command& RootOf(Command& c) {
  Command* root = &c;
  while (root->Parent() != nullptr) root = root->Parent();
  return *root;
}

constexpr std::string_view kBashLong =
    R"script(Generate the autocompletion script for the bash shell.

To load completions in your current shell session:

	source <({prog} completion bash)

To load completions for every new session, execute once:

	mkdir -p ~/.local/share/bash-completion/completions
	{prog} completion bash > ~/.local/share/bash-completion/completions/{prog}

(this needs the bash-completion package; without it, add the first command to ~/.bashrc).
You will need to start a new shell for this setup to take effect.)script";

constexpr std::string_view kZshLong =
    R"script(Generate the autocompletion script for the zsh shell.

If shell completion is not already enabled in your environment you will need
to enable it.  You can execute the following once:

	echo "autoload -U compinit; compinit" >> ~/.zshrc

To load completions in your current shell session:

	source <({prog} completion zsh)

To load completions for every new session, write the script once to a folder of your
fpath, for example:

	{prog} completion zsh > "${{fpath[1]}}/_{prog}"

You will need to start a new shell for this setup to take effect.)script";

constexpr std::string_view kFishLong =
    R"script(Generate the autocompletion script for the fish shell.

To load completions in your current shell session:

	{prog} completion fish | source

To load completions for every new session, execute once:

	{prog} completion fish > ~/.config/fish/completions/{prog}.fish

You will need to start a new shell for this setup to take effect.)script";

}  // namespace

std::span<const std::string_view> CompletionShells() { return kShells; }

Result<std::string> CompletionScript(Command& root, std::string_view shell) {
  if (shell == "bash") return BashScript(root);
  if (shell == "zsh") return ZshScript(root);
  if (shell == "fish") return FishScript(root);
  return Fail("unsupported shell: " + std::string(shell));
}

std::vector<std::string> CompleteFlagValues(Command& root, const std::vector<std::string>& words) {
  if (words.size() < 2) return {};
  const std::string& typed = words.back();
  const std::string& flagWord = words[words.size() - 2];
  const std::vector<std::string> before(words.begin(), words.end() - 2);
  auto [command, rest] = FindCommand(root, before);
  const Flag* flag = nullptr;
  if (flagWord.starts_with("--")) {
    flag = command->Flags.Lookup(std::string_view(flagWord).substr(2));
  } else if (flagWord.size() == 2 && flagWord[0] == '-') {
    flag = command->Flags.LookupShort(flagWord[1]);
  }
  if (flag == nullptr || !flag->Values) return {};
  // The values may depend on other flags of the line; what cannot be parsed is left out.
  (void)command->Flags.Parse(rest);
  std::vector<std::string> out;
  for (std::string& value : flag->Values()) {
    if (value.starts_with(typed) && Offerable(value)) out.push_back(std::move(value));
  }
  return out;
}

std::unique_ptr<Command> NewCompletionCommand(std::string_view program, WriteFunc write) {
  auto completion = std::make_unique<Command>(
      "completion", "Generate the autocompletion script for the specified shell",
      fmt::format("Generate the autocompletion script for {} for the specified shell.\n"
                  "See each sub-command's help for details on how to use the generated script.",
                  program));
  completion->DisableFlagsInUseLine = true;
  const std::string_view longs[] = {kBashLong, kFishLong, kZshLong};
  for (size_t i = 0; i < kShells.size(); ++i) {
    const std::string shell(kShells[i]);
    auto sub = std::make_unique<Command>(shell, "Generate the autocompletion script for " + shell);
    sub->DisableFlagsInUseLine = true;
    sub->SilenceErrors = true;
    Command* self = sub.get();
    sub->LongHelp = fmt::format(fmt::runtime(longs[i]), fmt::arg("prog", program));
    sub->Run = [self, shell, write](const std::vector<std::string>&) -> Status {
      const Result<std::string> script = CompletionScript(RootOf(*self), shell);
      if (!script) return std::unexpected(script.error());
      return write(*script);
    };
    completion->AddCommand(std::move(sub));
  }
  return completion;
}

std::unique_ptr<Command> NewCompleteCommand(WriteFunc write) {
  auto complete = std::make_unique<Command>(std::string(kCompleteCommandName) + " [word...]",
                                            "Values for a flag, for the completion scripts");
  complete->Hidden = true;
  complete->DisableFlagParsing = true;
  complete->SilenceErrors = true;
  Command* self = complete.get();
  complete->Run = [self, write](const std::vector<std::string>& words) -> Status {
    std::string text;
    for (const std::string& value : CompleteFlagValues(RootOf(*self), words)) text += value + "\n";
    return write(text);
  };
  return complete;
}

}  // namespace relvet::cli
