/*
 * Runs a tree of commands: finds the one a command line names, parses its flags, then runs its
 * body or prints its help. ExecuteCommand renews the built-in help command, lets Find walk down
 * the tree and Execute check and run the command found, and writes the resulting error and usage
 * itself. Parents own their subcommands, while a subcommand holds a plain pointer back to its
 * parent, from which paths and column widths are worked out.
 */
#include "cli/command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>

#include "fs/write.hpp"
#include "text/quote.hpp"

namespace relvet::cli {

using text::Quote;

namespace {

// Least width of the name column in command lists; NamePadding widens it for longer names.
constexpr size_t kMinNamePadding = 11;
// Most edits a typed word may be away from a command's name and still bring it up as a suggestion.
constexpr size_t kSuggestionDistance = 2;

// The cast matters: std::isspace is undefined for negative char values, which bytes above 127 can
// be.
std::string TrimRight(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Counts the insertions, deletions and replacements that turn a into b, keeping just two rows of
// the table. While row i is filled, prev[j] is the cost for the first i-1 characters of a and the
// first j of b. "flga" and "flag" are 2 apart, as swapped letters count as two replacements.
size_t EditDistance(std::string_view a, std::string_view b) {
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
  // The swap at the end of each round left the finished row in prev. With an empty a, prev still
  // holds the starting row, giving b.size().
  return prev[b.size()];
}

// The search resumes behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, or the loop would keep matching.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

// What goes to the error stream is never lost quietly: a failed write stays on the stream,
// and ExecuteCommand fails the run at its end.
void Write(const fs::Writer& stream, std::string_view text) { (void)stream.WriteAll(text); }

// Help that did not reach its reader fails the run, as a lost report does.
Status WriteHelp(const fs::Writer& out, const fs::Writer& err, std::string_view text) {
  if (const Status written = out.WriteAll(text); !written) {
    Write(err, "Error: " + Wrap("failed to output help", written.error()).Text() + "\n");
    // The reason is already on err, so the error returned has no text and only marks the run as
    // failed.
    return Fail("");
  }
  return {};
}

// True when arg names a flag of c that takes a value and the value is the next word:
// "--workers 4", "-w 4". Unknown flags are assumed to take one too.
bool ConsumesNextWord(const std::string& arg, const Command& c) {
  // "--workers=4" brings its own value, and a lone "-" is a plain word.
  if (arg.find('=') != std::string::npos || arg.size() < 2 || arg[0] != '-') return false;
  if (arg[1] == '-') {
    const Flag* flag = c.Flags.Lookup(std::string_view(arg).substr(2));
    return flag == nullptr || !flag->IsSwitch();
  }
  // Longer short forms such as "-w4" or "-vq" count as complete in themselves.
  if (arg.size() != 2) return false;
  const Flag* flag = c.Flags.LookupShort(arg[1]);
  return flag == nullptr || !flag->IsSwitch();
}

// The words of args that are neither flags nor (as far as c's flags tell) flag values:
// the candidates for subcommand names.
std::vector<std::string> StripFlags(const std::vector<std::string>& args, const Command& c) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < args.size()) {
    const std::string& arg = args[i++];
    if (arg == "--") break;
    if (ConsumesNextWord(arg, c)) {
      // With at most one word left, that word is the flag's value and no candidate can follow it.
      if (args.size() - i <= 1) break;
      ++i;
      continue;
    }
    if (!arg.empty() && arg[0] != '-') words.push_back(arg);
  }
  return words;
}

// args without the first plain word equal to name.
std::vector<std::string> WithoutWord(const std::vector<std::string>& args, const Command& c,
                                     const std::string& name) {
  // Skips flag values just as StripFlags does. Find depends on this: it removes the word
  // StripFlags gave it, and with different rules it could remove another. For "--name zip zip",
  // where --name takes a value, the second "zip" goes.
  for (size_t pos = 0; pos < args.size(); ++pos) {
    const std::string& arg = args[pos];
    if (arg == "--") break;
    if (ConsumesNextWord(arg, c)) {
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

// Ignores case and looks at available subcommands only: "chek" finds "check", one edit away, and
// "ver" finds "version" by its beginning. The text starts with a blank line so it can be appended
// to an error message, and is empty when nothing fits.
std::string SuggestionsFor(const Command& c, std::string_view typed) {
  const std::string lowered = ToLower(typed);
  std::string out;
  for (const Command* sub : c.Commands()) {
    if (!sub->IsAvailableCommand()) continue;
    const std::string name = ToLower(sub->Name());
    if (EditDistance(lowered, name) <= kSuggestionDistance || name.starts_with(lowered)) {
      out += "\t" + sub->Name() + "\n";
    }
  }
  return out.empty() ? out : "\n\nDid you mean this?\n" + out;
}

// Outcome of a walk down the tree. Command is set even beside an Error, since the hint printed
// after the error needs its path. Args keeps the flags and arguments but not the command names
// walked through.
struct Found {
  cli::Command* Command;
  std::vector<std::string> Args;
  std::optional<relvet::Error> Error;
};

// Walks down the tree along the plain words of args. A leftover word at the root, or at a
// command that only groups others, is an unknown command.
Found Find(Command& root, const std::vector<std::string>& args) {
  Command* c = &root;
  std::vector<std::string> rest = args;
  for (;;) {
    // Worked out anew at each level, because the flags of the command reached decide which words
    // are values.
    const std::vector<std::string> words = StripFlags(rest, *c);
    if (words.empty()) break;
    Command* sub = c->FindSubcommand(words[0]);
    if (sub == nullptr) break;
    rest = WithoutWord(rest, *c, words[0]);
    c = sub;
  }
  // A runnable subcommand keeps leftover words as its arguments, and so does a root without
  // subcommands.
  if ((c->Parent() == nullptr || !c->Runnable()) && !c->Commands().empty()) {
    const std::vector<std::string> words = StripFlags(rest, *c);
    if (!words.empty()) {
      return {c, rest,
              Error{"unknown command " + Quote(words[0]) + " for " + Quote(c->CommandPath()) +
                        SuggestionsFor(*c, words[0]),
                    0}};
    }
  }
  return {c, rest, std::nullopt};
}

// How a run ended when there is no error left to print: ShowHelp leaves the printing to
// ExecuteCommand, and FailedQuietly stands for a failure the body has reported itself.
enum class Outcome { Ran, ShowHelp, FailedQuietly };

Result<Outcome> Execute(Command& c, const std::vector<std::string>& args) {
  // With DisableFlagParsing set, the body gets these words untouched, and neither MinArgs nor the
  // flag groups are checked.
  std::vector<std::string> positional = args;
  if (!c.DisableFlagParsing) {
    // Has to come before parsing, or "--help" would be an unknown flag.
    c.InitDefaultHelpFlag();
    auto parsed = c.Flags.Parse(args);
    if (!parsed) return std::unexpected(parsed.error());
    // Help is answered before arguments and groups are checked, so "--help" works without the
    // required arguments. A flag that fails to parse is still reported first.
    if (c.HelpRequested() || !c.Runnable()) return Outcome::ShowHelp;
    if (parsed->size() < c.MinArgs) {
      return std::unexpected(Error{
          fmt::format("requires at least {} arg(s), only received {}", c.MinArgs, parsed->size()),
          0});
    }
    if (const Status st = c.ValidateFlagGroups(); !st) return std::unexpected(st.error());
    positional = std::move(*parsed);
  } else if (!c.Runnable()) {
    return Outcome::ShowHelp;
  }
  if (const Status st = c.Run(positional); !st) {
    if (c.SilenceErrors) return Outcome::FailedQuietly;
    return std::unexpected(st.error());
  }
  return Outcome::Ran;
}

std::unique_ptr<Command> NewHelpCommand(Command& root, fs::Writer out, fs::Writer err) {
  auto help = std::make_unique<Command>(
      "help [command]", "Help about any command",
      "Help provides help for any command in the application.\nSimply type " + root.Name() +
          " help [path to command] for full details.");
  // A help text it could not write is the one error it tells itself.
  help->SilenceErrors = true;
  // Holds root by reference, which is sound because root owns this command and can't be copied or
  // moved.
  help->Run = [&root, out, err](const std::vector<std::string>& args) -> Status {
    const Found found = Find(root, args);
    // An unknown topic gets the root's usage on err and does not by itself fail the run.
    if (found.Error) {
      Write(err, "Unknown help topic " + text::BackquoteList(args) + "\n");
      Write(err, root.UsageString());
      return {};
    }
    // The topic has not gone through Execute in this run, so its help flag may still be absent
    // from the usage.
    found.Command->InitDefaultHelpFlag();
    return WriteHelp(out, err, found.Command->HelpString());
  };
  return help;
}

}  // namespace

std::pair<Command*, std::vector<std::string>> FindCommand(Command& root,
                                                          const std::vector<std::string>& args) {
  Found found = Find(root, args);
  // The error of an unknown command is dropped: the caller gets the deepest command reached and
  // the words left there.
  return {found.Command, std::move(found.Args)};
}

Command::Command(std::string useLine, std::string shortText, std::string longText)
    : Use(std::move(useLine)), ShortHelp(std::move(shortText)), LongHelp(std::move(longText)) {}

// Takes ownership and returns the added subcommand, not this one. The reference survives later
// additions, since the vector holds pointers. sub must not be null.
Command& Command::AddCommand(std::unique_ptr<Command> sub) {
  if (sub.get() == this) throw std::logic_error("command can't be a child of itself");
  sub->parent_ = this;
  commands_.push_back(std::move(sub));
  return *commands_.back();
}

void Command::RemoveCommand(const Command* sub) {
  // Erasing destroys the subcommand, so pointers to it are dead afterwards.
  std::erase_if(commands_, [sub](const auto& c) { return c.get() == sub; });
}

void Command::MarkFlagsMutuallyExclusive(std::vector<std::string> names) {
  // Checked here because ValidateFlagGroups uses the lookup result without a test. Flags must
  // therefore be declared before they are grouped.
  for (const std::string& name : names) {
    if (Flags.Lookup(name) == nullptr) {
      throw std::logic_error("flag group refers to unknown flag: " + name);
    }
  }
  exclusiveGroups_.push_back(std::move(names));
}

void Command::InitDefaultHelpFlag() {
  if (Flags.Lookup("help") != nullptr) return;
  // A flag of the command that already uses -h keeps it.
  const char shorthand = Flags.LookupShort('h') == nullptr ? 'h' : 0;
  Flags.Bool(&help_, "help", shorthand, "help for " + Name());
}

// Without a blank, find returns npos and substr yields the whole of Use.
std::string Command::Name() const { return Use.substr(0, Use.find(' ')); }

std::string Command::CommandPath() const {
  return parent_ != nullptr ? parent_->CommandPath() + " " + Name() : Name();
}

std::string Command::UseLine() const {
  std::string line = parent_ != nullptr ? parent_->CommandPath() + " " + Use : Use;
  // A Use that places "[flags]" itself keeps it where it is.
  if (!DisableFlagsInUseLine && !Flags.Empty() && line.find("[flags]") == std::string::npos) {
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
  if (Hidden || (parent_ != nullptr && parent_->helpCommand_ == this)) return false;
  // Recursive: a command that only groups others counts as available once something below it can
  // be run and is not hidden.
  return Runnable() || HasAvailableSubCommands();
}

bool Command::HasAvailableSubCommands() const {
  return std::ranges::any_of(commands_, [](const auto& c) { return c->IsAvailableCommand(); });
}

size_t Command::NamePadding() const {
  size_t longest = kMinNamePadding;
  // Measures the siblings, hidden ones included, so lines that each ask for their own padding
  // still line up: names of 3 and 14 characters both get 14 columns.
  if (parent_ != nullptr) {
    for (const auto& c : parent_->commands_) longest = std::max(longest, c->Name().size());
  }
  return longest;
}

std::string Command::UsageString() const {
  const std::string flagUsages = TrimRight(Flags.Usages());
  if (!UsageTemplate.empty()) {
    std::string text = UsageTemplate;
    ReplaceAll(text, "{{.CommandPath}}", CommandPath());
    ReplaceAll(text, "{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}", flagUsages);
    return text;
  }
  const bool listsCommands = HasAvailableSubCommands();
  std::string text = "Usage:";
  if (Runnable()) text += "\n  " + UseLine();
  if (listsCommands) {
    text += "\n  " + CommandPath() + " [command]";
    text += "\n\nAvailable Commands:";
    for (const Command* c : Commands()) {
      // IsAvailableCommand turns the built-in help command down, so it is let into the list by its
      // name.
      if (!c->IsAvailableCommand() && c->Name() != "help") continue;
      text += fmt::format("\n  {:<{}} {}", c->Name(), c->NamePadding(), c->ShortHelp);
    }
  }
  if (!Flags.Empty()) text += "\n\nFlags:\n" + flagUsages;
  if (listsCommands) {
    text +=
        "\n\nUse \"" + CommandPath() + " [command] --help\" for more information about a command.";
  }
  return text + "\n";
}

std::string Command::HelpString() const {
  const std::string& about = LongHelp.empty() ? ShortHelp : LongHelp;
  std::string text = about.empty() ? "" : TrimRight(about) + "\n\n";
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
    // A group registered twice with the same names in the same order is kept once.
    groups.emplace(key, group);
  }
  for (const auto& [key, group] : groups) {
    std::vector<std::string> given;
    for (const std::string& name : group) {
      if (Flags.Lookup(name)->Changed) given.push_back(name);
    }
    // For a group marked as "quiet", "json" with both given, the message names the group [quiet
    // json] and the flags [json quiet]. Only the first offending group is reported.
    if (given.size() < 2) continue;
    std::ranges::sort(given);
    std::string list;
    for (const std::string& name : given) list += (list.empty() ? "" : " ") + name;
    return Fail("if any flags in the group [" + key + "] are set none of the others can be; [" +
                list + "] were all set");
  }
  return {};
}

Status ExecuteCommand(Command& root, const std::vector<std::string>& args, std::FILE* outStream,
                      std::FILE* errStream) {
  const fs::Writer out(outStream, "/dev/stdout");
  const fs::Writer err(errStream, "/dev/stderr");
  if (!root.commands_.empty()) {
    // A help command from an earlier call holds that call's writers, so it is replaced. This
    // happens before Find, which must be able to reach "help". RemoveCommand leaves helpCommand_
    // dangling until the next line sets it again.
    if (root.helpCommand_ != nullptr) root.RemoveCommand(root.helpCommand_);
    root.helpCommand_ = &root.AddCommand(NewHelpCommand(root, out, err));
  }

  const Found found = Find(root, args);
  if (found.Error) {
    Write(err, "Error: " + found.Error->Text() + "\n");
    Write(err, "Run '" + found.Command->CommandPath() + " --help' for usage.\n");
    return std::unexpected(*found.Error);
  }

  const auto outcome = Execute(*found.Command, found.Args);
  if (!outcome) {
    Write(err, "Error: " + outcome.error().Text() + "\n");
    Write(err, found.Command->UsageString() + "\n");
    return std::unexpected(outcome.error());
  }
  // Help that was written goes on to the flush checks below, so a failing flush still fails the
  // run.
  if (*outcome == Outcome::ShowHelp) {
    if (const Status written = WriteHelp(out, err, found.Command->HelpString()); !written) {
      return written;
    }
  }
  // Told already by the body; the empty error only fails the run.
  if (*outcome == Outcome::FailedQuietly) return Fail("");
  // A body that ignored a failed write still has not done its job; a lost error message
  // cannot be told to anyone, but fails the run all the same.
  if (const Status flushed = out.Flush(); !flushed) {
    Write(err, "Error: " + Wrap("failed to output result", flushed.error()).Text() + "\n");
    return Fail("");
  }
  if (!err.Flush()) return Fail("");
  return {};
}

}  // namespace relvet::cli
