// The zsh completion script.
#include <fmt/format.h>

#include "cli/complete/tree.hpp"
#include "cli/completion.hpp"

namespace relvet::cli::complete {
namespace {

// A zsh _arguments description: inside [...], brackets are escaped.
std::string ZshDescription(std::string_view text) {
  std::string out;
  for (const char ch : FirstLine(text)) {
    // The backslash is escaped as well, or one in the help text would change the meaning of the
    // character after it. "path [opt]" becomes "path \[opt\]".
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
    // The blank action makes zsh show the message without offering matches, which suits a value
    // nothing is known about.
    std::string what = " ";
    // A Values function wins over a hint, as in the fish script.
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
  // "=" lets zsh accept the value after an equals sign or as the next word; the "+" on the short
  // form accepts it attached or as the next word.
  const std::string longForm = LongForm(flag) + (flag.IsSwitch() ? "" : "=");
  if (flag.Shorthand == 0) return ShQuote(longForm + "[" + description + "]" + action);
  const std::string shortForm = ShortForm(flag) + (flag.IsSwitch() ? "" : "+");
  // The braces stay outside the quotes so that zsh expands them into two entries, as in '(-o
  // --out)'{-o+,--out=}'[Target]:file:_files'. The list in parentheses stops one spelling from
  // being offered once the other is on the line.
  return ShQuote("(" + ShortForm(flag) + " " + LongForm(flag) + ")") + "{" + shortForm + "," +
         longForm + "}" + ShQuote("[" + description + "]" + action);
}

}  // namespace

// Makes one zsh function per command of the tree. A function with subcommands completes its own
// flags and then calls the function of the subcommand found on the line.
std::string ZshScript(Command& root) {
  const std::string prog = root.Name();
  const std::string id = Identifier("", prog);
  std::string functions;
  for (const auto& [path, c] : Tree(root)) {
    std::vector<std::string> entries;
    for (const Flag* flag : c->Flags.All()) entries.push_back(ZshFlagEntry(*flag, id));
    const std::vector<Command*> subs = Offered(*c);
    // Must give the same name as the dispatch lines below and the _{id} in the template. For
    // program "my-tool" the root gets _my_tool and "remote add" gets _my_tool_remote_add.
    const std::string name = Identifier("_" + id, path);
    std::string body;
    if (!subs.empty()) {
      entries.push_back("': :->command'");
      // The double colon narrows words to the remaining arguments, so $words[1] in the args state
      // is the subcommand's name.
      entries.push_back("'*:: :->args'");
      std::string described, dispatch;
      for (const Command* sub : subs) {
        std::string entry;
        for (const char ch : sub->Name()) {
          // _describe splits name and description at the first bare colon, so colons within the
          // name are escaped.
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
    // zsh locals are visible in the functions called from here, so only the root sets these two
    // and the values helper can still read them from a nested command.
    if (path.empty()) {
      // The whole line, before the words are shifted for the subcommands: the values
      // helper hands it to the program.
      body = "  local __" + id + "_prog=${words[1]}\n  local -a __" + id +
             "_before=(\"${(@Q)words[2,CURRENT-1]}\")\n" + body;
    }
    functions += name + "() {\n" + body + "}\n\n";
  }

  // Braces meant for zsh are doubled because fmt reads this text. The ending serves two uses:
  // autoloaded from fpath, the file runs as the body of _{id} and must call it at once; when
  // sourced, it registers the function with compdef.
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

}  // namespace relvet::cli::complete
