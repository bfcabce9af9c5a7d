/*
 * Makes the completion scripts and answers the questions they ask while the user types. The
 * visible command has one subcommand per shell, which builds a script from the whole command tree
 * and passes it to the write function. Such a script later runs the hidden command with the words
 * of the line, and CompleteFlagValues finds the flag, parses the words before it and filters the
 * flag's values. Both commands look up the root when they run, so they must be part of the
 * finished tree by then.
 */
#include "cli/completion.hpp"

#include <fmt/format.h>

#include <array>

#include "cli/complete/tree.hpp"
#include "text/terminal.hpp"
#include "text/utf8.hpp"

namespace relvet::cli {
namespace {

// NewCompletionCommand pairs these by index with its help texts, so a change of order or a new
// shell must be made in both places.
constexpr std::array<std::string_view, 3> kShells = {"bash", "fish", "zsh"};

// A value the scripts can take as one line of text and a shell can show: no line break
// (which would split it in two), no control character (which would drive the terminal
// while the list is shown), valid UTF-8. Such a value can still be typed by hand.
bool Offerable(std::string_view value) {
  // Comparing with the result of TerminalSafe drops a value that would have to be altered, rather
  // than offering a text that differs from the real value.
  return !value.empty() && text::IsValidUTF8(value) && text::TerminalSafe(value) == value;
}

// Climbs until a command has no parent; a command that was not added to another is its own root.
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

// The doubled braces come out of the formatting as ${fpath[1]}, while {prog} is replaced.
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

// Shell names are matched exactly, so "Bash" is an error.
Result<std::string> CompletionScript(Command& root, std::string_view shell) {
  if (shell == "bash") return complete::BashScript(root);
  if (shell == "zsh") return complete::ZshScript(root);
  if (shell == "fish") return complete::FishScript(root);
  return Fail("unsupported shell: " + std::string(shell));
}

std::vector<std::string> CompleteFlagValues(Command& root, const std::vector<std::string>& words) {
  // Guards the index below, as size() - 2 would wrap around for fewer than two words.
  if (words.size() < 2) return {};
  const std::string& typed = words.back();
  const std::string& flagWord = words[words.size() - 2];
  // For the words "sub", "--out", "x" this leaves "sub" to find the command, with "--out" as the
  // flag and "x" as the typed start.
  const std::vector<std::string> before(words.begin(), words.end() - 2);
  auto [command, rest] = FindCommand(root, before);
  const Flag* flag = nullptr;
  if (flagWord.starts_with("--")) {
    // The flag is looked up on the command that was found, not on the root.
    flag = command->Flags.Lookup(std::string_view(flagWord).substr(2));
  } else if (flagWord.size() == 2 && flagWord[0] == '-') {
    flag = command->Flags.LookupShort(flagWord[1]);
  }
  // Leaves before the parse, so the flag targets stay untouched when there is nothing to offer.
  if (flag == nullptr || !flag->Values) return {};
  // The values may depend on other flags of the line; what cannot be parsed is left out.
  (void)command->Flags.Parse(rest);
  std::vector<std::string> out;
  // Called after the parse, because the function may read targets the parse has just filled.
  for (std::string& value : flag->Values()) {
    // The fish and zsh scripts pass an empty last word, which each value starts with, so the shell
    // does the narrowing there.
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
  // Same order as kShells.
  const std::string_view longs[] = {kBashLong, kFishLong, kZshLong};
  for (size_t i = 0; i < kShells.size(); ++i) {
    const std::string shell(kShells[i]);
    auto sub = std::make_unique<Command>(shell, "Generate the autocompletion script for " + shell);
    sub->DisableFlagsInUseLine = true;
    sub->SilenceErrors = true;
    // Moving the unique_ptr into the parent does not move the command itself, so this pointer
    // stays good for the lambda the command holds.
    Command* self = sub.get();
    // fmt::runtime is needed because the text is picked in a loop; a stray brace in it throws here
    // instead of failing the build.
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
  // Keeps the command out of Offered, and with that out of the scripts.
  complete->Hidden = true;
  // Words such as "--out" belong to the line being completed and must arrive here as plain words.
  complete->DisableFlagParsing = true;
  complete->SilenceErrors = true;
  Command* self = complete.get();
  complete->Run = [self, write](const std::vector<std::string>& words) -> Status {
    std::string text;
    // One value per line is unambiguous because Offerable has dropped values with line breaks.
    // With nothing to offer, an empty text is written.
    for (const std::string& value : CompleteFlagValues(RootOf(*self), words)) text += value + "\n";
    return write(text);
  };
  return complete;
}

}  // namespace relvet::cli
