/*
 * Runs whole command lines through ExecuteCommand and compares the returned status and both output
 * streams with exact text. A small command tree stands in for a real program: its bodies and flags
 * write into fields of the tree, where the tests read what arrived. Execute captures the streams
 * in memory, and the usage constants are shared between the help and the error cases. A change of
 * spacing or wording in the usage output therefore shows up in several tests at once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "cli/command.hpp"

namespace relvet::cli {
namespace {

// What the "check" body saw.
struct Seen {
  // Set by the body itself, so it stays false when parsing fails or help is shown, and the tests
  // can prove that the body was not reached.
  bool Ran = false;
  std::vector<std::string> Args;
  int64_t Workers = 0;
  bool Quiet = false, Json = false, Yaml = false;
};

// A tree shaped like relvet's: a root without a body, a checking command, and a command
// with its own usage template.
struct Tree {
  // The flags and the check body hold pointers into this object, so a Tree must stay where it was
  // built. Flag values also survive a run, which is why the table tests build a new one per case.
  std::unique_ptr<Command> Root = std::make_unique<Command>("tool", "Tool", "Tool does things.");
  cli::Seen Seen;
  std::string FailWith;  // the check body fails with this message when set
  // Not owned: Root owns the command, and the pointer is valid as long as Root is.
  Command* CheckCommand = nullptr;
  bool InfoJson = false;

  Tree() {
    auto check =
        std::make_unique<Command>("check [dir...]", "Check things",
                                  "Check things thoroughly.\n\nExamples:\n  tool check d\n");
    check->MinArgs = 1;
    check->Flags.Int64(&Seen.Workers, "workers", 'w', "Workers");
    check->Flags.Bool(&Seen.Quiet, "quiet", 'q', "Quiet");
    check->Flags.Bool(&Seen.Json, "json", 0, "JSON output");
    check->Flags.Bool(&Seen.Yaml, "yaml", 0, "YAML output");
    check->MarkFlagsMutuallyExclusive({"json", "yaml"});
    // Taken before the move below, which leaves check null; the Command object itself stays at the
    // same address.
    CheckCommand = check.get();
    // Records the call before it fails, so a test can tell a body that failed from one that was
    // not run.
    check->Run = [this](const std::vector<std::string>& args) -> Status {
      Seen.Ran = true;
      Seen.Args = args;
      if (!FailWith.empty()) return Fail(FailWith);
      return {};
    };
    Root->AddCommand(std::move(check));

    auto info = std::make_unique<Command>("info", "Show information");
    // Together with the template this leaves a use line of just "tool info", without the "[flags]"
    // that check shows.
    info->DisableFlagsInUseLine = true;
    info->UsageTemplate =
        "Usage:\n  {{.CommandPath}}\n\nFlags:\n"
        "{{.LocalFlags.FlagUsages | trimTrailingWhitespaces}}\n";
    info->Flags.Bool(&InfoJson, "json", 0, "Info as JSON");
    info->Run = [](const std::vector<std::string>&) -> Status { return {}; };
    Root->AddCommand(std::move(info));
  }
};

struct Output {
  relvet::Status Status;
  std::string Out, Err;
};

// Closing comes first because a memory stream sets its buffer pointer and length on flush or
// close. Both are references for the same reason: copies taken at the call would still hold the
// old values. The buffer is allocated by the C library and belongs to the caller, hence free.
std::string Drain(std::FILE* f, char*& buf, size_t& len) {
  std::fclose(f);
  std::string text(buf, len);
  std::free(buf);
  return text;
}

Output Execute(Tree& tree, const std::vector<std::string>& args) {
  char *outBuf = nullptr, *errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  std::FILE* err = open_memstream(&errBuf, &errLen);
  // The command runs to its end while the result is being initialized; the two texts are filled in
  // afterwards, once nothing writes to the streams.
  Output result{ExecuteCommand(*tree.Root, args, out, err), "", ""};
  result.Out = Drain(out, outBuf, outLen);
  result.Err = Drain(err, errBuf, errLen);
  return result;
}

// Kept apart from the flags section because an unknown help topic prints this part without one.
// The help command is not in Tree; the framework adds it, and the list is sorted by name.
const std::string kRootUsageWithoutFlags =
    "Usage:\n"
    "  tool [command]\n"
    "\n"
    "Available Commands:\n"
    "  check       Check things\n"
    "  help        Help about any command\n"
    "  info        Show information\n";
const std::string kRootHint =
    "\nUse \"tool [command] --help\" for more information about a command.\n";
const std::string kRootHelp = "Tool does things.\n\n" + kRootUsageWithoutFlags +
                              "\nFlags:\n  -h, --help   help for tool\n" + kRootHint;
// Flags are sorted by long name, not in the order they were registered, and those without a short
// letter are indented so that the long names line up.
const std::string kCheckUsage =
    "Usage:\n"
    "  tool check [dir...] [flags]\n"
    "\n"
    "Flags:\n"
    "  -h, --help          help for check\n"
    "      --json          JSON output\n"
    "  -q, --quiet         Quiet\n"
    "  -w, --workers int   Workers\n"
    "      --yaml          YAML output\n";
const std::string kCheckHelp =
    "Check things thoroughly.\n\nExamples:\n  tool check d\n\n" + kCheckUsage;

// Workers and Quiet default to what an unset flag leaves behind, so a case names them just where
// its line sets them.
struct RunCase {
  std::vector<std::string> Args;
  std::vector<std::string> Positional;
  int64_t Workers = 0;
  bool Quiet = false;
};

TEST(ExecuteCommand, RunsTheBodyWithPositionalsAndFlagValues) {
  // When a flag is repeated the last value wins: "-w 1 --workers=2 -w3" leaves 3. After "--" words
  // that look like flags are positionals, a lone "-" is one too, and a second "check" is an
  // argument, not a command.
  const RunCase cases[] = {
      {{"check", "a", "-w", "2", "b"}, {"a", "b"}, 2},
      {{"check", "a", "-q"}, {"a"}, 0, true},
      {{"check", "-w", "1", "--workers=2", "-w3", "a"}, {"a"}, 3},
      {{"check", "--", "-q", "--json"}, {"-q", "--json"}},
      {{"check", "-", "check"}, {"-", "check"}},
      // Flags before the command name go to the command.
      {{"-w", "5", "check", "d"}, {"d"}, 5},
      {{"check", "--help=false", "d"}, {"d"}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    Tree tree;
    const Output got = Execute(tree, c.Args);
    ASSERT_TRUE(got.Status.has_value()) << got.Err;
    EXPECT_TRUE(tree.Seen.Ran);
    EXPECT_EQ(tree.Seen.Args, c.Positional);
    EXPECT_EQ(tree.Seen.Workers, c.Workers);
    EXPECT_EQ(tree.Seen.Quiet, c.Quiet);
    EXPECT_EQ(got.Out, "");
    EXPECT_EQ(got.Err, "");
  }
}

struct ErrorCase {
  std::vector<std::string> Args;
  std::string Message;
  std::string After;  // what follows the "Error: " line on the error stream
};

TEST(ExecuteCommand, ReportsErrorsWithUsageOrRunHint) {
  const std::string checkUsage = kCheckUsage + "\n";
  const std::string runHint = "Run 'tool --help' for usage.\n";
  // A failed command lookup ends with the short run hint, while a mistake found later prints the
  // usage of the command that was reached. Suggestions cover a misspelling ("chek") and a
  // beginning in other letter case ("CH"). In "-qz" the q is taken first, so the message quotes
  // just the rest, "-z". A flag set to false still counts as set for the exclusive group.
  const ErrorCase cases[] = {
      {{"nosuch"}, R"(unknown command "nosuch" for "tool")", runHint},
      {{"chek"}, "unknown command \"chek\" for \"tool\"\n\nDid you mean this?\n\tcheck\n", runHint},
      {{"CH"}, "unknown command \"CH\" for \"tool\"\n\nDid you mean this?\n\tcheck\n", runHint},
      // "help" is never suggested.
      {{"hel"}, R"(unknown command "hel" for "tool")", runHint},
      // A switch before the command name is taken to have a value: the name is eaten.
      {{"-q", "check", "d"}, R"(unknown command "d" for "tool")", runHint},
      {{"check"}, "requires at least 1 arg(s), only received 0", checkUsage},
      // The argument count is checked before the flag groups.
      {{"check", "--json", "--yaml"}, "requires at least 1 arg(s), only received 0", checkUsage},
      {{"check", "--yaml", "d", "--json"},
       "if any flags in the group [json yaml] are set none of the others can be; "
       "[json yaml] were all set",
       checkUsage},
      {{"check", "--json=false", "--yaml", "d"},
       "if any flags in the group [json yaml] are set none of the others can be; "
       "[json yaml] were all set",
       checkUsage},
      {{"check", "d", "--bad"}, "unknown flag: --bad", checkUsage},
      {{"check", "d", "-qz"}, "unknown shorthand flag: 'z' in -z", checkUsage},
      // A bad flag wins over a help request after it, not over one before it.
      {{"check", "--bad", "--help"}, "unknown flag: --bad", checkUsage},
      {{"--bad"},
       "unknown flag: --bad",
       kRootUsageWithoutFlags + "\nFlags:\n  -h, --help   help for tool\n" + kRootHint + "\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    Tree tree;
    const Output got = Execute(tree, c.Args);
    ASSERT_FALSE(got.Status.has_value());
    EXPECT_EQ(got.Status.error().Text(), c.Message);
    // Messages with suggestions end in a newline of their own, so the one added here leaves a
    // blank line before the hint.
    EXPECT_EQ(got.Err, "Error: " + c.Message + "\n" + c.After);
    EXPECT_EQ(got.Out, "");
    EXPECT_FALSE(tree.Seen.Ran);
  }
}

// An error from the body gets the same treatment as a parsing mistake: message first, then the
// usage of the command.
TEST(ExecuteCommand, BodyErrorIsReportedWithUsage) {
  Tree tree;
  tree.FailWith = "boom";
  const Output got = Execute(tree, {"check", "d"});
  ASSERT_FALSE(got.Status.has_value());
  EXPECT_EQ(got.Status.error().Text(), "boom");
  EXPECT_EQ(got.Err, "Error: boom\n" + kCheckUsage + "\n");
}

TEST(ExecuteCommand, BodyThatReportsItsOwnErrorsFailsSilently) {
  Tree tree;
  // Covers errors returned by the body. The caller still gets a failed status, but with empty
  // text, so nothing is printed a second time.
  tree.CheckCommand->SilenceErrors = true;
  tree.FailWith = "told already";
  const Output failed = Execute(tree, {"check", "d"});
  ASSERT_FALSE(failed.Status.has_value());
  EXPECT_EQ(failed.Status.error().Text(), "");
  EXPECT_EQ(failed.Err, "");
  // Flag mistakes are the framework's to report, with the usage.
  const Output badFlag = Execute(tree, {"check", "--nope", "d"});
  ASSERT_FALSE(badFlag.Status.has_value());
  EXPECT_EQ(badFlag.Err, "Error: unknown flag: --nope\n" + kCheckUsage + "\n");
}

TEST(ExecuteCommand, HelpGoesToStandardOutput) {
  // A request for help counts as success. In "--help check" the name is taken as the flag's value,
  // and after "--" no command is looked up, so both end at the root. The root has no body and
  // shows its help even for an empty line. For "help check extra" the deepest command found is
  // explained and the surplus word ignored.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, kRootHelp},
      {{"-h"}, kRootHelp},
      {{"--help"}, kRootHelp},
      {{"help"}, kRootHelp},
      {{"--help", "check"}, kRootHelp},
      {{"--", "check"}, kRootHelp},
      {{"check", "-h"}, kCheckHelp},
      {{"check", "d", "--help"}, kCheckHelp},
      {{"check", "-qh"}, kCheckHelp},
      {{"help", "check"}, kCheckHelp},
      {{"help", "check", "extra"}, kCheckHelp},
      {{"info", "--help"},
       "Show information\n\nUsage:\n  tool info\n\nFlags:\n"
       "  -h, --help   help for info\n      --json   Info as JSON\n"},
      {{"help", "help"},
       "Help provides help for any command in the application.\n"
       "Simply type tool help [path to command] for full details.\n\n"
       "Usage:\n  tool help [command] [flags]\n\nFlags:\n  -h, --help   help for help\n"},
  };
  for (const auto& [args, help] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Tree tree;
    const Output got = Execute(tree, args);
    ASSERT_TRUE(got.Status.has_value()) << got.Err;
    EXPECT_EQ(got.Out, help);
    EXPECT_EQ(got.Err, "");
    EXPECT_FALSE(tree.Seen.Ran);
  }
}

// An unknown topic still returns success, though the text goes to the error stream. Topics are put
// in backquotes, except that a word containing a backquote gets double quotes.
TEST(ExecuteCommand, UnknownHelpTopicShowsRootUsageOnErrorStream) {
  Tree tree;
  const Output got = Execute(tree, {"help", "nosuch", "x`y"});
  ASSERT_TRUE(got.Status.has_value());
  EXPECT_EQ(got.Out, "");
  // The root's own help flag is only added when the root runs, so no "Flags:" here.
  EXPECT_EQ(got.Err,
            "Unknown help topic [`nosuch` \"x`y\"]\n" + kRootUsageWithoutFlags + kRootHint);
}

// The first run adds the help command to the tree. The second must not add it again, or the list
// would show it twice and differ from kRootHelp.
TEST(ExecuteCommand, CanRunTwiceOnOneTree) {
  Tree tree;
  ASSERT_TRUE(Execute(tree, {"help"}).Status.has_value());
  const Output got = Execute(tree, {"--help"});
  EXPECT_EQ(got.Out, kRootHelp);
}

// The longest name has 18 characters, so the column is 18 wide plus one space. In
// kRootUsageWithoutFlags the names are shorter and the minimum of 11 applies.
TEST(CommandUsage, PadsCommandNamesToTheLongestButAtLeastEleven) {
  Command root("tool", "Tool");
  for (const char* use : {"a", "a-rather-long-name", "b"}) {
    auto sub = std::make_unique<Command>(use, std::string("About ") + use);
    sub->Run = [](const std::vector<std::string>&) -> Status { return {}; };
    root.AddCommand(std::move(sub));
  }
  auto hidden = std::make_unique<Command>("nobody", "Has no body");  // not listed
  root.AddCommand(std::move(hidden));
  // Asks the command directly instead of running it, so the text has neither a help command nor a
  // help flag.
  EXPECT_EQ(root.UsageString(),
            "Usage:\n  tool [command]\n\nAvailable Commands:\n"
            "  a                  About a\n"
            "  a-rather-long-name About a-rather-long-name\n"
            "  b                  About b\n"
            "\nUse \"tool [command] --help\" for more information about a command.\n");
}

}  // namespace
}  // namespace relvet::cli
