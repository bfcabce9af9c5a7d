/*
 * Tests shell completion from both ends: the values offered while a line is being typed, and the
 * scripts generated for bash, zsh and fish. The scripts call a hidden command of the program when
 * a flag's values have to be computed, and that command parses the rest of the line before it asks
 * the flag's callback. Both completion commands write through a function supplied by the test, so
 * their output lands in the tree and the captured streams should stay empty. Script checks look
 * for fragments, not whole texts.
 */
#include "cli/completion.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace relvet::cli {
namespace {

// A tree with what the scripts must tell apart: a group of commands, a hidden command,
// switches, flags with files, folders, plain values and values computed from the line.
struct Tree {
  // Flags write into these fields and the callbacks read them through this, so a Tree must not be
  // moved after construction.
  std::unique_ptr<Command> Root = std::make_unique<Command>("tool", "Tool", "Tool does things.");
  bool Quiet = false;
  int64_t Workers = 0;
  std::string Source, Kind, Out, Dir;
  std::string Written;

  Tree() {
    // The second line of the description is there to be dropped: a line break inside a script's
    // table entry would split it.
    auto check = std::make_unique<Command>("check [dir...]", "Check things\nmore words");
    check->ArgsHint = ValueHint::Folders;
    check->Flags.Bool(&Quiet, "quiet", 'q', "Quiet");
    check->Flags.Int64(&Workers, "workers", 'w', "Workers [0 = auto]");
    check->Flags.String(&Source, "source", 's', "Where kinds come from");
    // The colon and the two apostrophes are chosen to test quoting, as the brackets in the workers
    // text are.
    check->Flags.String(&Kind, "kind", 'k', "Kind: it's one of the source's");
    check->Flags.String(&Out, "out", 0, "Output file");
    check->Flags.String(&Dir, "dir", 0, "Work folder");
    check->Flags.SetHint("out", ValueHint::Files);
    check->Flags.SetHint("dir", ValueHint::Folders);
    // The callback reads Source when it is called, not when it is registered, so the flags of the
    // typed line must be parsed before it runs.
    check->Flags.SetValues("kind", [this] {
      if (Source == "other") return std::vector<std::string>{"other-a", "other-b"};
      // Values from a hostile file: only those a shell can show as one plain line remain.
      if (Source == "hostile") {
        // Shell metacharacters, quotes and well-formed non-ASCII text are kept. The entries with a
        // newline, escape, U+009B, a stray 0xFF byte, tab or delete must be dropped, and so must
        // the empty one.
        return std::vector<std::string>{
            "h$(touch${IFS}x)", "h'q\"", "hline\nbreak", "hesc\x1b[2J", "hc1\xc2\x9b",
            "hbad\xff", "htab\t", "hdel\x7f", "h\xc3\xa9t\xc3\xa9", ""};
      }
      return std::vector<std::string>{"alpha", "beta", "bravo"};
    });
    check->Run = [](const std::vector<std::string>&) -> Status { return {}; };
    Root->AddCommand(std::move(check));

    // Appends, so several writes in one run add up. Both commands below get a copy that refers to
    // the same Written.
    auto write = [this](std::string_view text) -> Status {
      Written += text;
      return {};
    };
    Root->AddCommand(NewCompletionCommand("tool", write));
    Root->AddCommand(NewCompleteCommand(write));
  }
};

// The last of Words is the word being typed, possibly empty, and the one before it is the flag
// whose values are wanted.
struct ValuesCase {
  std::vector<std::string> Words;
  std::vector<std::string> Values;
};

TEST(CompleteFlagValues, OffersTheFlagsValuesThatStartWithTheWord) {
  // Matching is by prefix: "b" keeps beta and bravo but not alpha. After the unknown "--nope" the
  // later "--source other" is not applied, so the default list comes back. No value to offer is an
  // empty result, not an error, even for an empty line.
  const ValuesCase cases[] = {
      {{"check", "--kind", ""}, {"alpha", "beta", "bravo"}},
      {{"check", "--kind", "b"}, {"beta", "bravo"}},
      {{"check", "-k", "br"}, {"bravo"}},
      {{"check", "d", "-q", "--kind", ""}, {"alpha", "beta", "bravo"}},
      // Values follow the other flags of the line, wherever they are.
      {{"check", "--source", "other", "--kind", ""}, {"other-a", "other-b"}},
      {{"check", "d", "-s", "other", "-q", "-k", "other-b"}, {"other-b"}},
      {{"check", "--source=other", "--kind", "x"}, {}},
      {{"check", "-s", "hostile", "--kind", ""}, {"h$(touch${IFS}x)", "h'q\"", "h\xc3\xa9t\xc3\xa9"}},
      // A mistake on the line leaves the flags after it unparsed, not the completion.
      {{"check", "--nope", "--source", "other", "--kind", ""}, {"alpha", "beta", "bravo"}},
      // Flags without values, unknown flags, flags of another command, too few words.
      {{"check", "--workers", ""}, {}},
      {{"check", "--out", ""}, {}},
      {{"check", "--nosuch", ""}, {}},
      {{"check", "-x", ""}, {}},
      {{"--kind", ""}, {}},
      {{"completion", "--kind", ""}, {}},
      {{""}, {}},
      {{}, {}},
  };
  for (const ValuesCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Words));
    Tree tree;
    EXPECT_EQ(CompleteFlagValues(*tree.Root, c.Words), c.Values);
  }
}

struct Output {
  relvet::Status Status;
  std::string Out, Err;
};

// Both streams are closed before their buffers are read, because the pointers and lengths are
// final just then; the buffers are freed after copying.
Output RunLine(Tree& tree, const std::vector<std::string>& args) {
  char *outBuf = nullptr, *errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  std::FILE* err = open_memstream(&errBuf, &errLen);
  Output result{ExecuteCommand(*tree.Root, args, out, err), "", ""};
  std::fclose(out);
  std::fclose(err);
  result.Out.assign(outBuf, outLen);
  result.Err.assign(errBuf, errLen);
  std::free(outBuf);
  std::free(errBuf);
  return result;
}

// The words after __complete include flags that belong to check. They have to be passed on
// untouched, since reading them as flags of __complete itself would fail on "-s".
TEST(CompleteCommand, WritesOneValuePerLineAndTakesFlagsAsWords) {
  Tree tree;
  const Output got = RunLine(tree, {"__complete", "check", "-s", "other", "--kind", ""});
  ASSERT_TRUE(got.Status.has_value()) << got.Err;
  EXPECT_EQ(tree.Written, "other-a\nother-b\n");
  EXPECT_EQ(got.Out + got.Err, "");
}

TEST(CompletionCommand, HiddenCommandIsNeitherListedNorSuggested) {
  Tree tree;
  const Output help = RunLine(tree, {"--help"});
  EXPECT_EQ(help.Out.find("__complete"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("\n  completion  Generate the autocompletion script for the specified "
                          "shell\n"),
            std::string::npos)
      << help.Out;
  // One letter short of the hidden name, close enough that a listed command would be suggested;
  // the expected text has no suggestion.
  const Output typo = RunLine(tree, {"__complet"});
  EXPECT_EQ(typo.Err,
            "Error: unknown command \"__complet\" for \"tool\"\n"
            "Run 'tool --help' for usage.\n");
}

TEST(CompletionCommand, UnknownShellIsAnUnknownCommand) {
  // "bsh" is one edit away from bash and zsh and two from fish, so all three are suggested, sorted
  // by name. The hint names the group, "tool completion", not the root.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"completion", "powershell"}, "unknown command \"powershell\" for \"tool completion\""},
      {{"completion", "bsh"},
       "unknown command \"bsh\" for \"tool completion\"\n\nDid you mean this?\n\tbash\n\tfish\n"
       "\tzsh\n"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Tree tree;
    const Output got = RunLine(tree, args);
    ASSERT_FALSE(got.Status.has_value());
    EXPECT_EQ(got.Status.error().Text(), message);
    EXPECT_EQ(got.Err, "Error: " + message + "\nRun 'tool completion --help' for usage.\n");
    EXPECT_EQ(got.Out + tree.Written, "");
  }
}

TEST(CompletionCommand, ListsTheShellsAndExplainsEach) {
  Tree tree;
  // The group has no action of its own, so calling it bare prints its help on standard output.
  const Output group = RunLine(tree, {"completion"});
  EXPECT_EQ(group.Out,
            "Generate the autocompletion script for tool for the specified shell.\n"
            "See each sub-command's help for details on how to use the generated script.\n\n"
            "Usage:\n  tool completion [command]\n\nAvailable Commands:\n"
            "  bash        Generate the autocompletion script for bash\n"
            "  fish        Generate the autocompletion script for fish\n"
            "  zsh         Generate the autocompletion script for zsh\n\n"
            "Flags:\n  -h, --help   help for completion\n\n"
            "Use \"tool completion [command] --help\" for more information about a command.\n");
  // Checks the beginning, one instruction and the end, which leaves the wording between them free
  // to change.
  const Output bash = RunLine(tree, {"help", "completion", "bash"});
  EXPECT_TRUE(bash.Out.starts_with("Generate the autocompletion script for the bash shell.\n"));
  EXPECT_NE(bash.Out.find("\tsource <(tool completion bash)\n"), std::string::npos) << bash.Out;
  EXPECT_TRUE(
      bash.Out.ends_with("\n\nUsage:\n  tool completion bash\n\nFlags:\n"
                         "  -h, --help   help for bash\n"))
      << bash.Out;
}

TEST(CompletionCommand, WritesTheScriptOfEachShell) {
  for (const std::string_view shell : CompletionShells()) {
    SCOPED_TRACE(shell);
    Tree tree;
    const Output got = RunLine(tree, {"completion", std::string(shell)});
    ASSERT_TRUE(got.Status.has_value()) << got.Err;
    EXPECT_EQ(got.Out + got.Err, "");
    // The expected script is built from the same tree after the run, so whatever a run adds to the
    // tree is present on both sides.
    EXPECT_EQ(tree.Written, CompletionScript(*tree.Root, shell).value());
  }
}

TEST(CompletionScript, NamesEveryCommandAndFlagButTheHiddenOne) {
  for (const std::string_view shell : CompletionShells()) {
    SCOPED_TRACE(shell);
    Tree tree;
    // A script that can't be built makes value() throw, which fails the test at once.
    const std::string script = CompletionScript(*tree.Root, shell).value();
    for (const char* word : {"check", "completion", "bash", "zsh", "fish", "quiet", "workers",
                             "source", "kind", "out", "dir", "help"}) {
      EXPECT_NE(script.find(word), std::string::npos) << word;
    }
    // Rules out the name at the end of a line. The bare name can't be ruled out, because the
    // scripts contain it where they call back.
    EXPECT_EQ(script.find("__complete\n"), std::string::npos);
    EXPECT_EQ(script.find("more words"), std::string::npos);  // descriptions are one line
    EXPECT_NE(script.find("__complete"), std::string::npos);  // called back for --kind
  }
  // An unsupported shell must come back as an error naming it, not as an empty script.
  Tree tree;
  EXPECT_EQ(CompletionScript(*tree.Root, "tcsh").error().Text(), "unsupported shell: tcsh");
}

// What the bash script's tables say about the tree, line by line.
TEST(CompletionScript, BashTablesFollowTheTree) {
  // Table keys are command paths below the program name, with the empty key for the root; a flag's
  // entry joins path and flag with "|". The valued list has the flags that take the next word, so
  // --help and --quiet are missing from it. The args=dirs line comes from the command's folder
  // hint.
  Tree tree;
  const std::string script = CompletionScript(*tree.Root, "bash").value();
  for (const char* line : {
           "    '')\n        commands='check completion'\n        flags='--help -h'\n",
           "    'check')\n        flags='--dir --help -h --kind -k --out --quiet -q --source -s "
           "--workers -w'\n        valued='--dir --kind -k --out --source -s --workers -w'\n"
           "        args=dirs\n",
           "    'completion')\n        commands='bash fish zsh'\n",
           "    'check|--dir') echo dirs ;;\n",
           "    'check|--kind') echo values ;;\n",
           "    'check|-k') echo values ;;\n",
           "    'check|--out') echo files ;;\n",
           "complete -F _tool tool\n",
       }) {
    EXPECT_NE(script.find(line), std::string::npos) << line;
  }
  // The workers flag takes a value but has neither hint nor callback, so it appears in the valued
  // list and gets no entry of its own.
  EXPECT_EQ(script.find("'check|--workers'"), std::string::npos);
}

TEST(CompletionScript, QuotesDescriptionsForZshAndFish) {
  Tree tree;
  const std::string zsh = CompletionScript(*tree.Root, "zsh").value();
  // Brackets delimit the description in a zsh option spec, so those inside the text need a
  // backslash. The leading group stops the other form of the flag from being offered again, and
  // the braces expand to one spec per form.
  EXPECT_NE(zsh.find("'(-w --workers)'{-w+,--workers=}'[Workers \\[0 = auto\\]]:value: '"),
            std::string::npos)
      << zsh;
  // An apostrophe can't be escaped inside single quotes in zsh, so the string is closed, a quoted
  // apostrophe added and the string opened again. Values come from the helper function, which is
  // given the flag's name.
  EXPECT_NE(zsh.find("'(-k --kind)'{-k+,--kind=}'[Kind: it'\\''s one of the source'\\''s]"
                     ":kind:__tool_values --kind'"),
            std::string::npos)
      << zsh;
  // The folder hint becomes _files -/, which offers directories; the next check expects the same
  // for positional arguments.
  EXPECT_NE(zsh.find("'--dir=[Work folder]:folder:_files -/'"), std::string::npos);
  EXPECT_NE(zsh.find("'*:folder:_files -/'"), std::string::npos);
  EXPECT_NE(zsh.find("_describe -t commands 'tool command' commands\n"), std::string::npos);
  EXPECT_NE(zsh.find("_describe -t commands 'tool completion command' commands\n"),
            std::string::npos);
  const std::string fish = CompletionScript(*tree.Root, "fish").value();
  // Fish does accept a backslash before an apostrophe inside single quotes, so the quoting differs
  // from zsh. The condition limits the flag to the check command, and -x demands a value while
  // turning file names off.
  EXPECT_NE(fish.find("complete -c tool -n '__tool_at \\'check\\'' -s k -l 'kind' -x -a "
                      "'(__tool_values --kind)' -d 'Kind: it\\'s one of the source\\'s'\n"),
            std::string::npos)
      << fish;
  // A file flag also needs a value (-r) but forces file names on with -F, where the computed
  // values of --kind must exclude them.
  EXPECT_NE(fish.find("complete -c tool -n '__tool_at \\'check\\'' -l 'out' -r -F -d "
                      "'Output file'\n"),
            std::string::npos);
}

}  // namespace
}  // namespace relvet::cli
