#include "cli/flags.hpp"

#include <gtest/gtest.h>

#include "text/quote.hpp"

namespace relvet::cli {
namespace {

using text::Quote;

struct IntCase {
  std::string text;
  int64_t value;
  std::string error;  // empty: parses to value
};

TEST(ParseInt64, AcceptsGoIntegerSyntaxAndWordsErrorsLikeGo) {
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
    SCOPED_TRACE(c.text);
    const auto got = ParseInt64(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error().text();
      EXPECT_EQ(*got, c.value);
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().text(), "strconv.ParseInt: parsing " + Quote(c.text) + ": " + c.error);
    }
  }
}

TEST(ParseBool, AcceptsExactlyGoSpellings) {
  for (const char* yes : {"1", "t", "T", "true", "TRUE", "True"}) EXPECT_EQ(ParseBool(yes), true);
  for (const char* no : {"0", "f", "F", "false", "FALSE", "False"}) EXPECT_EQ(ParseBool(no), false);
  for (const char* bad : {"", "yes", "on", "tRUE", "2"}) {
    const auto got = ParseBool(bad);
    ASSERT_FALSE(got.has_value()) << bad;
    EXPECT_EQ(got.error().text(), "strconv.ParseBool: parsing " + Quote(bad) + ": invalid syntax");
  }
}

// A flag set like the checking commands have.
struct Values {
  int64_t workers = -1;
  std::string profile = "unset";
  bool quiet = true, recursive = true, json = true;
};

void define(FlagSet& f, Values& v) {
  f.Int64(&v.workers, "workers", 'w', "Number of parallel workers (0 = auto-detect)");
  f.String(&v.profile, "cpuprofile", 0, "Write CPU profile to file");
  f.Bool(&v.quiet, "quiet", 'q', "Quiet mode - only show errors");
  f.Bool(&v.recursive, "recursive", 'r', "Recursively search");
  f.Bool(&v.json, "json", 0, "Output results in JSON format");
}

struct ParseCase {
  std::vector<std::string> args;
  std::vector<std::string> positional;
  int64_t workers = 0;
  std::string profile = {};
  bool quiet = false, recursive = false, json = false;
};

TEST(FlagSetParse, StoresValuesAndKeepsPositionalsInOrder) {
  const ParseCase cases[] = {
      {.args = {}, .positional = {}},
      {.args = {"a", "-w", "4", "b"}, .positional = {"a", "b"}, .workers = 4},
      {.args = {"--workers=4"}, .positional = {}, .workers = 4},
      {.args = {"--workers", "4"}, .positional = {}, .workers = 4},
      {.args = {"-w4"}, .positional = {}, .workers = 4},
      {.args = {"-w=4"}, .positional = {}, .workers = 4},
      // A value may start with a dash.
      {.args = {"-w", "-3"}, .positional = {}, .workers = -3},
      // The last one wins.
      {.args = {"-w", "1", "--workers", "2", "-w3"}, .positional = {}, .workers = 3},
      {.args = {"dir", "-qr"}, .positional = {"dir"}, .quiet = true, .recursive = true},
      {.args = {"-qrw7", "x"}, .positional = {"x"}, .workers = 7, .quiet = true, .recursive = true},
      {.args = {"-q=false", "-r"}, .positional = {}, .recursive = true},
      {.args = {"--json=false"}, .positional = {}},
      {.args = {"--json", "false"}, .positional = {"false"}, .json = true},
      {.args = {"--cpuprofile", "--json"}, .positional = {}, .profile = "--json"},
      {.args = {"--cpuprofile="}, .positional = {}},
      {.args = {"-", "a"}, .positional = {"-", "a"}},
      {.args = {"", "a"}, .positional = {"", "a"}},
      {.args = {"a", "--", "-q", "--json", "--"}, .positional = {"a", "-q", "--json", "--"}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    FlagSet f;
    Values v;
    define(f, v);
    const auto got = f.Parse(c.args);
    ASSERT_TRUE(got.has_value()) << got.error().text();
    EXPECT_EQ(*got, c.positional);
    EXPECT_EQ(v.workers, c.workers);
    EXPECT_EQ(v.profile, c.profile);
    EXPECT_EQ(v.quiet, c.quiet);
    EXPECT_EQ(v.recursive, c.recursive);
    EXPECT_EQ(v.json, c.json);
  }
}

TEST(FlagSetParse, MarksFlagsGivenEvenWithFalseValue) {
  FlagSet f;
  Values v;
  define(f, v);
  ASSERT_TRUE(f.Parse({"--json=false", "dir"}).has_value());
  EXPECT_TRUE(f.Lookup("json")->changed);
  EXPECT_FALSE(f.Lookup("quiet")->changed);
}

TEST(FlagSetParse, StopsAtTheFirstProblemWithItsMessage) {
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
    define(f, v);
    const auto got = f.Parse(args);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().text(), message);
  }
}

TEST(FlagSetUsages, AlignsHelpTextsThreeBlanksAfterTheLongestFlag) {
  FlagSet f;
  Values v;
  define(f, v);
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
  multiline.String(&s, "name", 'n', "first line\nsecond line");
  EXPECT_EQ(multiline.Usages(),
            "  -n, --name string   first line\n                      second line\n");
}

TEST(FlagSetDefine, ResetsTargetsToZero) {
  FlagSet f;
  Values v;
  define(f, v);
  EXPECT_EQ(v.workers, 0);
  EXPECT_EQ(v.profile, "");
  EXPECT_FALSE(v.quiet || v.recursive || v.json);
}

}  // namespace
}  // namespace relvet::cli
