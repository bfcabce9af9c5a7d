/*
 * Pins down how command-line arguments become values: first the integer and boolean parsers alone,
 * then a flag set built on the same rules. The flag-set tests bind a Values to a fresh FlagSet
 * through Define, then parse, look up or print. Parsed values arrive through the bound pointers,
 * while Parse itself returns the positional arguments or the first error. Error and help texts are
 * compared whole, so any change of wording or spacing in them fails here.
 */
#include "cli/flags.hpp"

#include <gtest/gtest.h>

#include "text/quote.hpp"

namespace relvet::cli {
namespace {

using text::Quote;

// In rows with an Error the Value is never compared; the 0 there only fills the field.
struct IntCase {
  std::string Text;
  int64_t Value;
  std::string Error;  // empty: parses to value
};

TEST(ParseInt64, AcceptsGoIntegerSyntaxAndWordsErrorsLikeGo) {
  // Only the tail of each message; the loop below puts the parser name and the quoted input in
  // front of it.
  const std::string syntax = "invalid syntax", range = "value out of range";
  const IntCase cases[] = {
      {"0", 0, ""},
      {"42", 42, ""},
      {"+42", 42, ""},
      {"-42", -42, ""},
      {"0x1F", 31, ""},
      {"0X1f", 31, ""},
      {"0o17", 15, ""},
      {"0b101", 5, ""},
      {"017", 15, ""},  // leading zero: octal
      {"-0x10", -16, ""},
      {"1_000", 1000, ""},
      {"0x_1F", 31, ""},
      {"0_17", 15, ""},
      {"9223372036854775807", INT64_MAX, ""},
      {"-9223372036854775808", INT64_MIN, ""},
      {"", 0, syntax},
      {"abc", 0, syntax},
      {"-", 0, syntax},
      {"+-1", 0, syntax},
      {"0x", 0, syntax},
      {"08", 0, syntax},
      {"0b2", 0, syntax},
      {"1_", 0, syntax},
      {"_1", 0, syntax},
      {"1__0", 0, syntax},
      {" 1", 0, syntax},
      {"1.5", 0, syntax},
      {"9223372036854775808", 0, range},
      {"-9223372036854775809", 0, range},
      {"99999999999999999999", 0, range},
      // The overflow is seen before the bad character, as in Go.
      {"99999999999999999999x", 0, range},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto got = ParseInt64(c.Text);
    if (c.Error.empty()) {
      // ASSERT rather than EXPECT, because the next line dereferences the result. It leaves the
      // whole test, so later rows do not run after such a failure.
      ASSERT_TRUE(got.has_value()) << got.error().Text();
      EXPECT_EQ(*got, c.Value);
    } else {
      ASSERT_FALSE(got.has_value());
      // For "08" this builds: strconv.ParseInt: parsing "08": invalid syntax. The input is quoted
      // back as typed, sign and prefix included.
      EXPECT_EQ(got.error().Text(), "strconv.ParseInt: parsing " + Quote(c.Text) + ": " + c.Error);
    }
  }
}

TEST(ParseBool, AcceptsExactlyGoSpellings) {
  for (const char* yes : {"1", "t", "T", "true", "TRUE", "True"}) EXPECT_EQ(ParseBool(yes), true);
  for (const char* no : {"0", "f", "F", "false", "FALSE", "False"}) EXPECT_EQ(ParseBool(no), false);
  // "tRUE" shows that case is not simply ignored, and "2" that a non-zero number does not count as
  // true. Each must give an error, not a parsed false.
  for (const char* bad : {"", "yes", "on", "tRUE", "2"}) {
    const auto got = ParseBool(bad);
    ASSERT_FALSE(got.has_value()) << bad;
    EXPECT_EQ(got.error().Text(), "strconv.ParseBool: parsing " + Quote(bad) + ": invalid syntax");
  }
}

// A flag set like the checking commands have.
struct Values {
  // Every starting value differs from the zero value of its type, so a target that Define failed
  // to reset would show up in the tests.
  int64_t Workers = -1;
  std::string Profile = "unset";
  bool Quiet = true, Recursive = true, Json = true;
};

// The set is given the addresses of v's fields, so v must stay alive and in place while f is
// parsed. A 0 in place of the letter means the flag has no short form, as the help text for --json
// shows.
void Define(FlagSet& f, Values& v) {
  f.Int64(&v.Workers, "workers", 'w', "Number of parallel workers (0 = auto-detect)");
  f.String(&v.Profile, "cpuprofile", 0, "Write CPU profile to file");
  f.Bool(&v.Quiet, "quiet", 'q', "Quiet mode - only show errors");
  f.Bool(&v.Recursive, "recursive", 'r', "Recursively search");
  f.Bool(&v.Json, "json", 0, "Output results in JSON format");
}

// The defaults equal what Define leaves behind, not the starting values in Values, so a row names
// only what its arguments change.
struct ParseCase {
  std::vector<std::string> Args;
  std::vector<std::string> Positional;
  int64_t Workers = 0;
  std::string Profile = {};
  bool Quiet = false, Recursive = false, Json = false;
};

TEST(FlagSetParse, StoresValuesAndKeepsPositionalsInOrder) {
  // In "-qrw7" the booleans q and r take no value, so reading moves on to the next letter, and w
  // takes the remaining "7". For the same reason "--json false" sets the flag and leaves "false"
  // as a positional, whereas "--cpuprofile --json" takes the next argument as its value. After
  // "--" everything is positional, a second "--" included.
  const ParseCase cases[] = {
      {.Args = {}, .Positional = {}},
      {.Args = {"a", "-w", "4", "b"}, .Positional = {"a", "b"}, .Workers = 4},
      {.Args = {"--workers=4"}, .Positional = {}, .Workers = 4},
      {.Args = {"--workers", "4"}, .Positional = {}, .Workers = 4},
      {.Args = {"-w4"}, .Positional = {}, .Workers = 4},
      {.Args = {"-w=4"}, .Positional = {}, .Workers = 4},
      // A value may start with a dash.
      {.Args = {"-w", "-3"}, .Positional = {}, .Workers = -3},
      // The last one wins.
      {.Args = {"-w", "1", "--workers", "2", "-w3"}, .Positional = {}, .Workers = 3},
      {.Args = {"dir", "-qr"}, .Positional = {"dir"}, .Quiet = true, .Recursive = true},
      {.Args = {"-qrw7", "x"}, .Positional = {"x"}, .Workers = 7, .Quiet = true, .Recursive = true},
      {.Args = {"-q=false", "-r"}, .Positional = {}, .Recursive = true},
      {.Args = {"--json=false"}, .Positional = {}},
      {.Args = {"--json", "false"}, .Positional = {"false"}, .Json = true},
      {.Args = {"--cpuprofile", "--json"}, .Positional = {}, .Profile = "--json"},
      {.Args = {"--cpuprofile="}, .Positional = {}},
      {.Args = {"-", "a"}, .Positional = {"-", "a"}},
      {.Args = {"", "a"}, .Positional = {"", "a"}},
      {.Args = {"a", "--", "-q", "--json", "--"}, .Positional = {"a", "-q", "--json", "--"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Args));
    // A new set and new values for each row, so that nothing stored by one row can satisfy the
    // next.
    FlagSet f;
    Values v;
    Define(f, v);
    const auto got = f.Parse(c.Args);
    ASSERT_TRUE(got.has_value()) << got.error().Text();
    EXPECT_EQ(*got, c.Positional);
    EXPECT_EQ(v.Workers, c.Workers);
    EXPECT_EQ(v.Profile, c.Profile);
    EXPECT_EQ(v.Quiet, c.Quiet);
    EXPECT_EQ(v.Recursive, c.Recursive);
    EXPECT_EQ(v.Json, c.Json);
  }
}

TEST(FlagSetParse, MarksFlagsGivenEvenWithFalseValue) {
  FlagSet f;
  Values v;
  Define(f, v);
  ASSERT_TRUE(f.Parse({"--json=false", "dir"}).has_value());
  // The value alone cannot tell "--json=false" from no flag at all, since both leave false;
  // Changed is what tells them apart. Lookup takes the name without dashes.
  EXPECT_TRUE(f.Lookup("json")->Changed);
  EXPECT_FALSE(f.Lookup("quiet")->Changed);
}

TEST(FlagSetParse, StopsAtTheFirstProblemWithItsMessage) {
  // In "-qx" the q is already consumed, so the message names "-x", while "-xq" fails at once and
  // names the whole group. "-w=" complains about "=", although "-w=4" parses as 4: the sign is
  // dropped only when something follows it. An invalid value names both forms of the flag, even if
  // only one was typed.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--foo"}, "unknown flag: --foo"},
      {{"--foo=1"}, "unknown flag: --foo"},
      {{"-x"}, "unknown shorthand flag: 'x' in -x"},
      {{"-qx"}, "unknown shorthand flag: 'x' in -x"},
      {{"-xq"}, "unknown shorthand flag: 'x' in -xq"},
      {{"--workers"}, "flag needs an argument: --workers"},
      {{"-w"}, "flag needs an argument: 'w' in -w"},
      {{"-qw"}, "flag needs an argument: 'w' in -w"},
      {{"--cpuprofile"}, "flag needs an argument: --cpuprofile"},
      {{"-w", "abc"},
       R"(invalid argument "abc" for "-w, --workers" flag: )"
       R"(strconv.ParseInt: parsing "abc": invalid syntax)"},
      {{"-w="},
       R"(invalid argument "=" for "-w, --workers" flag: )"
       R"(strconv.ParseInt: parsing "=": invalid syntax)"},
      {{"--workers=99999999999999999999"},
       R"(invalid argument "99999999999999999999" for "-w, --workers" flag: )"
       R"(strconv.ParseInt: parsing "99999999999999999999": value out of range)"},
      {{"--json=x"},
       R"(invalid argument "x" for "--json" flag: )"
       R"(strconv.ParseBool: parsing "x": invalid syntax)"},
      {{"-q=yes"},
       R"(invalid argument "yes" for "-q, --quiet" flag: )"
       R"(strconv.ParseBool: parsing "yes": invalid syntax)"},
      {{"---x"}, "bad flag syntax: ---x"},
      {{"--=x"}, "bad flag syntax: --=x"},
      // The earlier problem wins over a later one.
      {{"-w", "abc", "--foo"},
       R"(invalid argument "abc" for "-w, --workers" flag: )"
       R"(strconv.ParseInt: parsing "abc": invalid syntax)"},
      {{"--foo", "-w", "abc"}, "unknown flag: --foo"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    FlagSet f;
    Values v;
    Define(f, v);
    const auto got = f.Parse(args);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().Text(), message);
  }
}

TEST(FlagSetUsages, AlignsHelpTextsThreeBlanksAfterTheLongestFlag) {
  FlagSet f;
  Values v;
  Define(f, v);
  // The longest entry, "      --cpuprofile string", is 25 columns wide, so after three blanks
  // every help text starts after 28. Flags without a letter are indented as if they had one,
  // booleans show no type word, and the order is by name, not by definition.
  EXPECT_EQ(f.Usages(),
            "      --cpuprofile string   Write CPU profile to file\n"
            "      --json                Output results in JSON format\n"
            "  -q, --quiet               Quiet mode - only show errors\n"
            "  -r, --recursive           Recursively search\n"
            "  -w, --workers int         Number of parallel workers (0 = auto-detect)\n");

  FlagSet single;
  bool help = false;
  single.Bool(&help, "help", 'h', "help for relvet");
  EXPECT_EQ(single.Usages(), "  -h, --help   help for relvet\n");

  FlagSet multiline;
  std::string s;
  // "  -n, --name string" takes 19 columns and three blanks make 22, so the second line is
  // indented by 22 to stand under the first.
  multiline.String(&s, "name", 'n', "first line\nsecond line");
  EXPECT_EQ(multiline.Usages(),
            "  -n, --name string   first line\n                      second line\n");
}

TEST(FlagSetDefine, ResetsTargetsToZero) {
  FlagSet f;
  Values v;
  // No Parse follows: defining a flag already overwrites its target, so a default placed in the
  // variable beforehand would be lost.
  Define(f, v);
  EXPECT_EQ(v.Workers, 0);
  EXPECT_EQ(v.Profile, "");
  EXPECT_FALSE(v.Quiet || v.Recursive || v.Json);
}

}  // namespace
}  // namespace relvet::cli
