#include "cli/command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

#include "text/quote.hpp"

namespace relvet::cli {

using text::Quote;

namespace {

constexpr size_t kMinNamePadding = 11;
constexpr size_t kSuggestionDistance = 2;

std::string trimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      cur[j] =
          a[i - 1] == b[j - 1] ? prev[j - 1] : 1 + std::min({prev[j], cur[j - 1], prev[j - 1]});
    }
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

void write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// True when arg names a flag of c that takes a value and the value is the next word:
// "--workers 4", "-w 4". Unknown flags are assumed to take one too.
bool consumesNextWord(const std::string& arg, const Command& c) {
  if (arg.find('=') != std::string::npos || arg.size() < 2 || arg[0] != '-') return false;
  if (arg[1] == '-') {
    const Flag* flag = c.flags.Lookup(std::string_view(arg).substr(2));
    return flag == nullptr || !flag->IsSwitch();
  }
  if (arg.size() != 2) return false;
  const Flag* flag = c.flags.LookupShort(arg[1]);
  return flag == nullptr || !flag->IsSwitch();
}

// The words of args that are neither flags nor (as far as c's flags tell) flag values:
// the candidates for subcommand names.
std::vector<std::string> stripFlags(const std::vector<std::string>& args, const Command& c) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i++];
    if (arg == "--") break;
    if (consumesNextWord(arg, c)) {
      if (args.size() - i <= 1) break;
      ++i;
      continue;
    }
    if (!arg.empty() && arg[0] != '-') words.push_back(arg);
  }
  return words;
}

// args without the first plain word equal to name.
std::vector<std::string> withoutWord(const std::vector<std::string>& args, const Command& c,
                                     const std::string& name) {
  for (size_t pos = 0; pos < args.size(); ++pos) {
    const std::string& arg = args[pos];
    if (arg == "--") break;
    if (consumesNextWord(arg, c)) {
      ++pos;
      continue;
    }
    if (arg == name) {
      std::vector<std::string> rest(args.begin(), args.begin() + static_cast<ptrdiff_t>(pos));
      rest.insert(rest.end(), args.begin() + static_cast<ptrdiff_t>(pos) + 1, args.end());
      return rest;
    }
  }
  return args;
}

std::string suggestionsFor(const Command& c, std::string_view typed) {
  const std::string lowered = toLower(typed);
  std::string out;
  for (const Command* sub : c.Commands()) {
    if (!sub->IsAvailableCommand()) continue;
    const std::string name = toLower(sub->Name());
    if (editDistance(lowered, name) <= kSuggestionDistance || name.starts_with(lowered)) {
      out += "\t" + sub->Name() + "\n";
    }
  }
  return out.empty() ? out : "\n\nDid you mean this?\n" + out;
}

struct Found {
  Command* command;
  std::vector<std::string> args;
  std::optional<Error> error;
};

// Walks down the tree along the plain words of args. A leftover word at the root is an
// unknown command.
Found find(Command& root, const std::vector<std::string>& args) {
  Command* c = &root;
  std::vector<std::string> rest = args;
  for (;;) {
    const std::vector<std::string> words = stripFlags(rest, *c);
    if (words.empty()) break;
    Command* sub = c->FindSubcommand(words[0]);
    if (sub == nullptr) break;
    rest = withoutWord(rest, *c, words[0]);
    c = sub;
  }
  if (c->Parent() == nullptr && !c->Commands().empty()) {
    const std::vector<std::string> words = stripFlags(rest, *c);
    if (!words.empty()) {
      return {c, rest,
              Error{"unknown command " + Quote(words[0]) + " for " + Quote(c->CommandPath()) +
                        suggestionsFor(*c, words[0]),
                    0}};
    }
  }
  return {c, rest, std::nullopt};
}

enum class Outcome { Ran, ShowHelp, FailedQuietly };

Result<Outcome> execute(Command& c, const std::vector<std::string>& args) {
  c.InitDefaultHelpFlag();
  const auto positional = c.flags.Parse(args);
  if (!positional) return std::unexpected(positional.error());
  if (c.HelpRequested() || !c.Runnable()) return Outcome::ShowHelp;
  if (positional->size() < c.minArgs) {
    return std::unexpected(Error{
        fmt::format("requires at least {} arg(s), only received {}", c.minArgs, positional->size()),
        0});
  }
  if (const Status st = c.ValidateFlagGroups(); !st) return std::unexpected(st.error());
  if (const Status st = c.run(*positional); !st) {
    if (c.silenceErrors) return Outcome::FailedQuietly;
    return std::unexpected(st.error());
  }
  return Outcome::Ran;
}

std::unique_ptr<Command> newHelpCommand(Command& root, std::FILE* out, std::FILE* err) {
  auto help = std::make_unique<Command>(
      "help [command]", "Help about any command",
      "Help provides help for any command in the application.\nSimply type " + root.Name() +
          " help [path to command] for full details.");
  help->run = [&root, out, err](const std::vector<std::string>& args) -> Status {
    const Found found = find(root, args);
    if (found.error) {
      write(err, "Unknown help topic " + text::BackquoteList(args) + "\n");
      write(err, root.UsageString());
      return {};
    }
    found.command->InitDefaultHelpFlag();
    write(out, found.command->HelpString());
    return {};
  };
  return help;
}

}  // namespace

Command::Command(std::string useLine, std::string shortText, std::string longText)
    : use(std::move(useLine)), shortHelp(std::move(shortText)), longHelp(std::move(longText)) {}

Command& Command::AddCommand(std::unique_ptr<Command> sub) {
  if (sub.get() == this) throw std::logic_error("command can't be a child of itself");
  sub->parent_ = this;
  commands_.push_back(std::move(sub));
  return *commands_.back();
}

void Command::removeCommand(const Command* sub) {
  std::erase_if(commands_, [sub](const auto& c) { return c.get() == sub; });
}

void Command::MarkFlagsMutuallyExclusive(std::vector<std::string> names) {
  for (const std::string& name : names) {
    if (flags.Lookup(name) == nullptr) {
      throw std::logic_error("flag group refers to unknown flag: " + name);
    }
  }
  exclusiveGroups_.push_back(std::move(names));
}

void Command::InitDefaultHelpFlag() {
  if (flags.Lookup("help") != nullptr) return;
  const char shorthand = flags.LookupShort('h') == nullptr ? 'h' : 0;
  flags.Bool(&help_, "help", shorthand, "help for " + Name());
}

std::string Command::Name() const { return use.substr(0, use.find(' ')); }

std::string Command::CommandPath() const {
  return parent_ != nullptr ? parent_->CommandPath() + " " + Name() : Name();
}

std::string Command::UseLine() const {
  std::string line = parent_ != nullptr ? parent_->CommandPath() + " " + use : use;
  if (!disableFlagsInUseLine && !flags.Empty() && line.find("[flags]") == std::string::npos) {
    line += " [flags]";
  }
  return line;
}

std::vector<Command*> Command::Commands() const {
  std::vector<Command*> sorted;
  for (const auto& c : commands_) sorted.push_back(c.get());
  std::ranges::sort(sorted, {}, &Command::Name);
  return sorted;
}

Command* Command::FindSubcommand(std::string_view name) const {
  for (const auto& c : commands_) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

bool Command::IsAvailableCommand() const {
  if (parent_ != nullptr && parent_->helpCommand_ == this) return false;
  return Runnable() || HasAvailableSubCommands();
}

bool Command::HasAvailableSubCommands() const {
  return std::ranges::any_of(commands_, [](const auto& c) { return c->IsAvailableCommand(); });
}

size_t Command::namePadding() const {
  size_t longest = kMinNamePadding;
  if (parent_ != nullptr) {
    for (const auto& c : parent_->commands_) longest = std::max(longest, c->Name().size());
  }
  return longest;
}

std::string Command::UsageString() const {
  const std::string flagUsages = trimRight(flags.Usages());
  if (!usageTemplate.empty()) {
    std::string text = usageTemplate;
    replaceAll(text, "{{.CommandPath}}", CommandPath());
    replaceAll(text, "{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}", flagUsages);
    return text;
  }
  const bool listsCommands = HasAvailableSubCommands();
  std::string text = "Usage:";
  if (Runnable()) text += "\n  " + UseLine();
  if (listsCommands) {
    text += "\n  " + CommandPath() + " [command]";
    text += "\n\nAvailable Commands:";
    for (const Command* c : Commands()) {
      if (!c->IsAvailableCommand() && c->Name() != "help") continue;
      text += fmt::format("\n  {:<{}} {}", c->Name(), c->namePadding(), c->shortHelp);
    }
  }
  if (!flags.Empty()) text += "\n\nFlags:\n" + flagUsages;
  if (listsCommands) {
    text +=
        "\n\nUse \"" + CommandPath() + " [command] --help\" for more information about a command.";
  }
  return text + "\n";
}

std::string Command::HelpString() const {
  const std::string& about = longHelp.empty() ? shortHelp : longHelp;
  std::string text = about.empty() ? "" : trimRight(about) + "\n\n";
  if (Runnable() || !commands_.empty()) text += UsageString();
  return text;
}

Status Command::ValidateFlagGroups() const {
  // Groups are checked in the order of their names, the flags named in sorted order, so
  // the message does not depend on the command line's order.
  std::map<std::string, std::vector<std::string>> groups;
  for (const auto& group : exclusiveGroups_) {
    std::string key;
    for (const std::string& name : group) key += (key.empty() ? "" : " ") + name;
    groups.emplace(key, group);
  }
  for (const auto& [key, group] : groups) {
    std::vector<std::string> given;
    for (const std::string& name : group) {
      if (flags.Lookup(name)->changed) given.push_back(name);
    }
    if (given.size() < 2) continue;
    std::ranges::sort(given);
    std::string list;
    for (const std::string& name : given) list += (list.empty() ? "" : " ") + name;
    return fail("if any flags in the group [" + key + "] are set none of the others can be; [" +
                list + "] were all set");
  }
  return {};
}

Status ExecuteCommand(Command& root, const std::vector<std::string>& args, std::FILE* out,
                      std::FILE* err) {
  if (!root.commands_.empty()) {
    if (root.helpCommand_ != nullptr) root.removeCommand(root.helpCommand_);
    root.helpCommand_ = &root.AddCommand(newHelpCommand(root, out, err));
  }

  const Found found = find(root, args);
  if (found.error) {
    write(err, "Error: " + found.error->text() + "\n");
    write(err, "Run '" + found.command->CommandPath() + " --help' for usage.\n");
    return std::unexpected(*found.error);
  }

  const auto outcome = execute(*found.command, found.args);
  if (!outcome) {
    write(err, "Error: " + outcome.error().text() + "\n");
    write(err, found.command->UsageString() + "\n");
    return std::unexpected(outcome.error());
  }
  if (*outcome == Outcome::ShowHelp) write(out, found.command->HelpString());
  // Told already by the body; the empty error only fails the run.
  if (*outcome == Outcome::FailedQuietly) return fail("");
  return {};
}

}  // namespace relvet::cli
