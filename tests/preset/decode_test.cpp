/*
 * Pins down how ParsePresets turns YAML text into a config, or into one exact error message. The
 * failing documents are tables of ErrorCase run through a single parameterized test, grouped by
 * the stage that refuses them: category shape, document structure, value types, key names and
 * patterns. Plain tests after them cover the parser's own syntax errors, the limits on aliases and
 * nesting, and the values that documents decode to. Messages are mostly compared whole, so a
 * change of wording or of a reported column shows up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "preset/preset.hpp"

namespace relvet::preset {
namespace {

// A movie category whose only rule is `rule`, written on line 5 from column 9.
std::string RuleDoc(const std::string& rule) {
  // Columns in the expected errors follow from this layout. With "min: abc" the key starts at
  // column 9 and the value at 9 + 5 = 14; inside "{pattern: ..." the key is at 10 and its value at
  // 19. A rule of several lines has to indent its further lines by 8 spaces, or their keys fall
  // out of the rule's mapping.
  return "rules:\n  movie:\n    deny_unexpected: true\n    rules:\n      - " + rule + "\n";
}

// Name becomes the last part of the test's name, so it must be unique within its table and made of
// letters and digits only, without spaces or dashes.
struct ErrorCase {
  const char* Name;
  std::string Yaml;
  std::string Error;  // the whole message
};

// One fixture serves all the tables below; the first argument of each INSTANTIATE_TEST_SUITE_P
// keeps their test names apart.
class DecodeError : public testing::TestWithParam<ErrorCase> {};

TEST_P(DecodeError, GivesTheMessage) {
  auto config = ParsePresets(GetParam().Yaml);
  // Has to stop the test here: error() may be read only from a result that failed.
  ASSERT_FALSE(config) << "decoded without error";
  EXPECT_EQ(config.error().Text(), GetParam().Error);
}

// A std::string, because + cannot join two plain literals. Most errors start with it, but those
// about the shape of a category do not: they name the category and give neither this prefix nor a
// position.
const std::string kParse = "failed to parse preset file: ";
const std::string kFormat =
    " has invalid format: expected map with 'deny_unexpected' and 'rules'";

// A category without a value and one set to ~ are both null and count as "no configuration"; an
// empty list, a scalar or even an empty quoted string is a value of the wrong kind and gets the
// format message. One integer key is enough to make a mapping the wrong shape. Field names are
// matched with their case, so "Deny_unexpected" leaves the required field missing. Names are
// printed with quotes and line breaks escaped, which keeps the message on one line.
INSTANTIATE_TEST_SUITE_P(
    Shape, DecodeError,
    testing::Values(
        ErrorCase{"NoValue", "rules:\n  movie:\n", R"(category "movie" has no configuration)"},
        ErrorCase{"TildeValue", "rules:\n  movie: ~\n",
                  R"(category "movie" has no configuration)"},
        ErrorCase{"EmptyList", "rules:\n  movie: []\n", R"(category "movie")" + kFormat},
        ErrorCase{"Scalar", "rules:\n  movie: strict\n", R"(category "movie")" + kFormat},
        ErrorCase{"QuotedEmpty", "rules:\n  movie: \"\"\n", R"(category "movie")" + kFormat},
        ErrorCase{"IntegerKey", "rules:\n  movie: {deny_unexpected: true, 1: x}\n",
                  R"(category "movie")" + kFormat},
        ErrorCase{"MissingDeny", "rules:\n  movie: {rules: []}\n",
                  R"(category "movie" is missing required field 'deny_unexpected')"},
        ErrorCase{"MisspelledDeny", "rules:\n  movie: {Deny_unexpected: true}\n",
                  R"(category "movie" is missing required field 'deny_unexpected')"},
        ErrorCase{"NameIsQuoted", "rules:\n  \"a\\\"b\\n\":\n",
                  R"(category "a\"b\n" has no configuration)"},
        // The shape of every category is checked before any value is decoded.
        ErrorCase{"ShapeBeforeTypes",
                  "rules:\n  a: {deny_unexpected: true, rules: [{min: abc}]}\n  b: []\n",
                  R"(category "b")" + kFormat}),
    [](const auto& testInfo) { return testInfo.param.Name; });

// Keys are compared by what they resolve to and not by spelling: 1 and 0x1 clash, and so do 1_000
// and 01750, as octal 1750 is 512 + 448 + 40 = 1000. The message shows the second spelling with
// both positions. Duplicates are refused even below a root key that is otherwise ignored, such as
// "extra". The integer 1 and the string "1" are different keys to YAML, so that pair is caught
// only later, when both become the category name "1", and its message has no position.
INSTANTIATE_TEST_SUITE_P(
    Document, DecodeError,
    testing::Values(
        ErrorCase{"DuplicateRoot", "rules: {}\nrules: {}\n",
                  kParse + "line 2, column 1: " +
                      R"(duplicate key "rules", first defined at line 1, column 1)"},
        ErrorCase{"DuplicateCategory",
                  "rules:\n  movie: {deny_unexpected: true}\n  movie: {deny_unexpected: false}\n",
                  kParse + "line 3, column 3: " +
                      R"(duplicate key "movie", first defined at line 2, column 3)"},
        ErrorCase{"DuplicateQuotedAndPlain",
                  "rules:\n  movie: {deny_unexpected: true}\n"
                  "  \"movie\": {deny_unexpected: true}\n",
                  kParse + "line 3, column 3: " +
                      R"(duplicate key "movie", first defined at line 2, column 3)"},
        ErrorCase{"DuplicateInRule", RuleDoc("{pattern: a, pattern: b}"),
                  kParse + "line 5, column 22: " +
                      R"(duplicate key "pattern", first defined at line 5, column 10)"},
        ErrorCase{"DuplicateInIgnoredKey", "extra:\n  a: 1\n  a: 2\n",
                  kParse + "line 3, column 3: " +
                      R"(duplicate key "a", first defined at line 2, column 3)"},
        ErrorCase{"DuplicateIntegerSpellings", "extra: {1: a, 0x1: b}\n",
                  kParse + "line 1, column 15: " +
                      R"(duplicate key "0x1", first defined at line 1, column 9)"},
        ErrorCase{"DuplicateUnderscoreAndOctal", "extra: {1_000: a, 01750: b}\n",
                  kParse + "line 1, column 19: " +
                      R"(duplicate key "01750", first defined at line 1, column 9)"},
        ErrorCase{"RulesIsList", "rules: []\n",
                  kParse + "line 1, column 8: cannot decode a list as a mapping"},
        ErrorCase{"RootIsList", "- a\n",
                  kParse + "line 1, column 1: cannot decode a list as a mapping"},
        ErrorCase{"RootIsString", "hello\n",
                  kParse + R"(line 1, column 1: cannot decode string "hello" as a mapping)"},
        ErrorCase{"SameNameTwoKeyTypes",
                  "rules:\n  1: {deny_unexpected: true}\n  \"1\": {deny_unexpected: true}\n",
                  kParse + R"(duplicate category "1")"}),
    [](const auto& testInfo) { return testInfo.param.Name; });

// The position is that of the value, not of its key: "regex: " is 7 characters long, so its value
// sits at 9 + 7 = 16. Text that fits no number form is reported as a string even when unquoted,
// while a real number of the wrong kind is named as a float or an integer. 9223372036854775808 is
// one more than INT64_MAX, so it is an integer, but out of range. A written schema_version of 0 is
// refused, although a document without the key loads and shows 0.
INSTANTIATE_TEST_SUITE_P(
    Types, DecodeError,
    testing::Values(
        ErrorCase{"MinWord", RuleDoc("min: abc"),
                  kParse + R"(line 5, column 14: cannot decode string "abc" as an integer)"},
        ErrorCase{"MinQuoted", RuleDoc("min: \"1\""),
                  kParse + R"(line 5, column 14: cannot decode string "1" as an integer)"},
        // Underscores only between digits; a quoted number is text.
        ErrorCase{"MinLeadingUnderscore", RuleDoc("min: _1"),
                  kParse + R"(line 5, column 14: cannot decode string "_1" as an integer)"},
        ErrorCase{"MinTrailingUnderscore", RuleDoc("min: 1_"),
                  kParse + R"(line 5, column 14: cannot decode string "1_" as an integer)"},
        ErrorCase{"MinUnderscoreAfterPrefix", RuleDoc("min: 0x_1"),
                  kParse + R"(line 5, column 14: cannot decode string "0x_1" as an integer)"},
        ErrorCase{"MinQuotedUnderscore", RuleDoc("min: \"1_000\""),
                  kParse + R"(line 5, column 14: cannot decode string "1_000" as an integer)"},
        // A leading zero means octal, where 8 is no digit.
        ErrorCase{"MinNotOctal", RuleDoc("min: 08"),
                  kParse + R"(line 5, column 14: cannot decode string "08" as an integer)"},
        ErrorCase{"MinNotBinary", RuleDoc("min: 0b102"),
                  kParse + R"(line 5, column 14: cannot decode string "0b102" as an integer)"},
        ErrorCase{"MinFloat", RuleDoc("min: 1.5"),
                  kParse + "line 5, column 14: cannot decode float 1.5 as an integer"},
        ErrorCase{"MaxTooLarge", RuleDoc("max: 9223372036854775808"),
                  kParse + "line 5, column 14: integer 9223372036854775808 is out of range"},
        ErrorCase{"MaxList", RuleDoc("max: [1]"),
                  kParse + "line 5, column 14: cannot decode a list as an integer"},
        ErrorCase{"RegexInteger", RuleDoc("regex: 1"),
                  kParse + "line 5, column 16: cannot decode integer 1 as a boolean"},
        // The YAML 1.1 words count only unquoted.
        ErrorCase{"DenyQuotedYes", "rules:\n  movie: {deny_unexpected: \"yes\"}\n",
                  kParse + R"(line 2, column 28: cannot decode string "yes" as a boolean)"},
        ErrorCase{"DenyTaggedString", "rules:\n  movie: {deny_unexpected: !!str on}\n",
                  kParse + R"(line 2, column 28: cannot decode string "on" as a boolean)"},
        ErrorCase{"DenyOtherWord", "rules:\n  movie: {deny_unexpected: yEs}\n",
                  kParse + R"(line 2, column 28: cannot decode string "yEs" as a boolean)"},
        ErrorCase{"PatternMapping", RuleDoc("pattern: {a: b}"),
                  kParse + "line 5, column 18: cannot decode a mapping as a string"},
        ErrorCase{"RuleIsString", RuleDoc("abc"),
                  kParse + R"(line 5, column 9: cannot decode string "abc" as a rule mapping)"},
        ErrorCase{"RulesIsString", "rules:\n  movie: {deny_unexpected: true, rules: x}\n",
                  kParse + R"(line 2, column 41: cannot decode string "x" as a list of rules)"},
        ErrorCase{"SchemaVersionWord", "schema_version: one\n",
                  kParse + R"(line 1, column 17: cannot decode string "one" as an integer)"},
        // A layout this build does not know could mean something else than it reads.
        ErrorCase{"SchemaVersionUnknown", "schema_version: 99\nrules: {}\n",
                  kParse + "line 1, column 17: unsupported preset schema_version 99"},
        ErrorCase{"SchemaVersionZero", "schema_version: 0\n",
                  kParse + "line 1, column 17: unsupported preset schema_version 0"},
        // Only the first document would be read: a second one is no silent override.
        ErrorCase{"SecondDocument", "rules: {}\n---\nrules: []\n",
                  kParse + "preset file holds more than one document"},
        ErrorCase{"SecondDocumentAfterEnd",
                  "---\nschema_version: 1\nrules: {}\n...\n---\nrules:\n  movie: {}\n",
                  kParse + "preset file holds more than one document"},
        ErrorCase{"SecondDocumentEmpty", "rules: {}\n---\n",
                  kParse + "preset file holds more than one document"}),
    [](const auto& testInfo) { return testInfo.param.Name; });

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodeError,
    testing::Values(
        // A misspelt key would leave a rule or a category that checks nothing.
        ErrorCase{"RuleKeyMisspelt", RuleDoc("{patern: '*.exe', max: 1}"),
                  kParse + R"(line 5, column 10: unknown key "patern" in a rule of category "movie")"},
        ErrorCase{"RuleKeyBlock", RuleDoc("pattern: '*.exe'\n        maxx: 1"),
                  kParse + R"(line 6, column 9: unknown key "maxx" in a rule of category "movie")"},
        ErrorCase{"RuleKeyCase", RuleDoc("{Pattern: x}"),
                  kParse + R"(line 5, column 10: unknown key "Pattern" in a rule of category "movie")"},
        ErrorCase{"RuleKeyInteger", RuleDoc("{1: x}"),
                  kParse + R"(line 5, column 10: unknown key "1" in a rule of category "movie")"},
        ErrorCase{"RuleKeyNull", RuleDoc("{~: x}"),
                  kParse + R"(line 5, column 10: unknown key null in a rule of category "movie")"},
        ErrorCase{"RuleKeyList", RuleDoc("{[a]: x}"),
                  kParse + R"(line 5, column 10: unknown key a list in a rule of category "movie")"},
        ErrorCase{"CategoryKey",
                  "rules:\n  movie:\n    deny_unexpected: true\n    rule:\n      - {pattern: x}\n",
                  kParse + R"(line 4, column 5: unknown key "rule" in category "movie")"},
        ErrorCase{"CategoryKeyAfterRules",
                  "rules:\n  app: {deny_unexpected: true, rules: [], descripton: x}\n",
                  kParse + R"(line 2, column 43: unknown key "descripton" in category "app")"}),
    [](const auto& testInfo) { return testInfo.param.Name; });

// The position is that of the pattern's value, wherever the other keys stand. The regex flag may
// follow the pattern, so the check has to wait until the whole rule is read: "a**" is refused as a
// regex only because of the line below it. The quoted pattern is escaped and shows two
// backslashes, while the regex engine's own text after it shows the pattern as written, with one.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DecodeError,
    testing::Values(
        // Patterns the matcher could never use: the rule would count nothing, so a `max`
        // meant to forbid files would pass.
        ErrorCase{"RegexUnbalanced", RuleDoc("{pattern: '(.*\\.exe', regex: true, max: 0}"),
                  kParse + R"(line 5, column 19: category "movie": pattern "(.*\\.exe": )"
                           "invalid regex pattern: missing ): (.*\\.exe"},
        ErrorCase{"RegexFlagAfterPattern", RuleDoc("pattern: a**\n        regex: yes"),
                  kParse + R"(line 5, column 18: category "movie": pattern "a**": )"
                           "invalid regex pattern: bad repetition operator: **"},
        ErrorCase{"GlobUnclosedClass", RuleDoc("{pattern: '*.[ex', max: 1}"),
                  kParse + R"(line 5, column 19: category "movie": pattern "*.[ex": )"
                           "syntax error in pattern"},
        ErrorCase{"GlobBadAlternative", RuleDoc("{pattern: 'Sample/*.{mkv,[mp4}'}"),
                  kParse + R"(line 5, column 19: category "movie": pattern "Sample/*.{mkv,[mp4}": )"
                           "syntax error in pattern"},
        ErrorCase{"GlobRangeWithoutEnd", "rules:\n  \"a b\":\n    deny_unexpected: false\n"
                                         "    rules: [{pattern: \"[a-]\"}]\n",
                  kParse + R"(line 4, column 23: category "a b": pattern "[a-]": )"
                           "syntax error in pattern"}),
    [](const auto& testInfo) { return testInfo.param.Name; });

TEST(DecodeSyntax, ReaderMessagesAreWrapped) {
  // Errors from the YAML parser carry "libyaml:" and, where there is one, the construct it was in;
  // the unknown anchor comes without that mark. Bad bytes are reported by offset, counted from 0:
  // "rules:" with its line break takes 7 bytes and the indent 2, so \xff is byte 9. The last
  // document is built with its length of 9, since a string made from the bare literal would end at
  // the zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"rules:\n  movie: {deny_unexpected: true\n",
       "libyaml: line 3, column 1: did not find expected ',' or '}' "
       "(while parsing a flow mapping at line 2, column 10)"},
      {"rules:\n  movie:\n    - a\n   b: c\n",
       "libyaml: line 4, column 4: did not find expected key "
       "(while parsing a block mapping at line 2, column 3)"},
      {"rules: *nowhere\n", "line 1, column 8: unknown anchor"},
      {"a: b: c\n", "libyaml: line 1, column 5: mapping values are not allowed in this context"},
      // An unterminated quoted scalar at the end of the file is no pattern with a trailing
      // blank.
      {RuleDoc("pattern: \"*.nfo"),
       "libyaml: line 6, column 1: found unexpected end of stream "
       "(while scanning a quoted scalar at line 5, column 18)"},
      {"a: 'b", "libyaml: line 1, column 6: found unexpected end of stream "
                "(while scanning a quoted scalar at line 1, column 4)"},
      // Bytes that are no UTF-8 text.
      {"rules:\n  \xff: {deny_unexpected: true}\n",
       "libyaml: byte 9: invalid leading UTF-8 octet (#FF)"},
      {std::string("a: \"b\0c\"\n", 9), "libyaml: byte 5: control characters are not allowed (#0)"},
  };
  for (const auto& [doc, error] : cases) {
    SCOPED_TRACE(doc);
    auto config = ParsePresets(doc);
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().Text(), kParse + error);
  }
}

// The aliases work in two layers: the list is made of aliases to one rule, and the categories
// after c0 are aliases to c0, which holds that list. A few kilobytes of text thus multiply into
// tens of thousands of rules, so the size of the file alone is no bound on the work.
TEST(DecodeLimits, AliasExpansionIsBounded) {
  // 300 categories sharing one list of 300 rules would decode to 90,000 rules.
  std::string doc = "base: &r {pattern: x}\nlist: &l [";
  for (int i = 0; i < 300; ++i) doc += "*r, ";
  doc += "*r]\nrules:\n  c0: &c {deny_unexpected: true, rules: *l}\n";
  for (int i = 1; i < 300; ++i) doc += "  c" + std::to_string(i) + ": *c\n";
  auto config = ParsePresets(doc);
  ASSERT_FALSE(config);
  // Only the start and the end of the message are fixed, which leaves open where in the document
  // the limit is noticed.
  EXPECT_TRUE(config.error().Text().starts_with(kParse)) << config.error().Text();
  EXPECT_TRUE(config.error().Text().ends_with("document contains excessive aliasing"))
      << config.error().Text();
}

// The lists are never closed, so this text is both too deep and incomplete. Only the prefix is
// checked, as either complaint would do; what counts is that 100,000 levels do not exhaust the
// stack.
TEST(DecodeLimits, DeepNestingIsAnErrorNotACrash) {
  std::string doc = "rules: " + std::string(100000, '[');
  auto config = ParsePresets(doc);
  ASSERT_FALSE(config);
  EXPECT_TRUE(config.error().Text().starts_with(kParse)) << config.error().Text();
}

TEST(DecodeLimits, NestingDepthLimit) {
  // The limit is 64 levels, with the root mapping as the first. After "x: " the list number n
  // opens at column 3 + n, so the 64th list, which is level 65, is reported at column 67. The same
  // count holds for braces.
  struct Case {
    std::string Doc;
    std::string Error;  // empty: loads
  } cases[] = {
      // The root mapping and 63 lists inside it: the deepest tree that loads.
      {"x: " + std::string(63, '[') + std::string(63, ']') + "\n", ""},
      {"x: " + std::string(64, '[') + std::string(64, ']') + "\n",
       kParse + "line 1, column 67: nesting too deep"},
      // Block style counts alike.
      {[] {
         std::string d;
         for (int i = 0; i < 100; ++i) d += std::string(2 * i, ' ') + "k:\n";
         return d;
       }(),
       kParse + "line 65, column 129: nesting too deep"},
      {"x: " + std::string(100000, '{') + std::string(100000, '}') + "\n",
       kParse + "line 1, column 67: nesting too deep"},
  };
  for (const auto& c : cases) {
    // Cut short, because the longest document has 200,000 brackets and a failure would print them
    // all.
    SCOPED_TRACE(c.Doc.substr(0, 80));
    auto config = ParsePresets(c.Doc);
    if (c.Error.empty()) {
      // The streamed text is evaluated only when the check fails, so error() is not called on a
      // config that loaded.
      EXPECT_TRUE(config) << config.error().Text();
    } else {
      ASSERT_FALSE(config);
      EXPECT_EQ(config.error().Text(), c.Error);
    }
  }
}

// Shows which spellings give which number. A leading 0 or 0o means octal, so 017, 0o17 and 0_17
// are all 1 * 8 + 7 = 15. Null in its three spellings leaves 0. The tag !!int makes quoted text a
// number, which quotes alone prevent. The lowest value needs care in a parser: its digits without
// the sign are one more than INT64_MAX, so reading them as int64_t and negating afterwards would
// overflow.
TEST(DecodeValues, ScalarsFollowTheCoreSchema) {
  struct Case {
    std::string Rule;
    int64_t Min;
  } cases[] = {
      {"min: 7", 7},        {"min: -3", -3},     {"min: +4", 4},
      {"min: 0o17", 15},    {"min: 0x1F", 31},   {"min: 017", 15},
      {"min: ~", 0},        {"min:", 0},         {"min: null", 0},
      {"min: !!int \"12\"", 12},
      {"min: -9223372036854775808", INT64_MIN},
      // YAML 1.1 forms: underscores between digits, binary, a sign before any prefix.
      {"min: 1_000", 1000}, {"min: 1__0_0", 100}, {"min: 0_17", 15},
      {"min: 0b1010", 10},  {"min: -0x1F", -31}, {"min: +0o17", 15},
      {"min: 0", 0},        {"min: -0", 0},      {"min: 00", 0},
      {"min: 0x7fff_ffff_ffff_ffff", INT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rule);
    auto config = ParsePresets(RuleDoc(c.Rule));
    ASSERT_TRUE(config) << config.error().Text();
    EXPECT_EQ(config->Rules.at("movie").Rules.at(0).Min, c.Min);
  }
}

// A scalar that looks like a number is still good as a string and keeps its text, so the pattern
// 2019 needs no quotes; the reverse, a quoted number for min, is an error. A null description
// becomes the empty string.
TEST(DecodeValues, StringsAndBooleans) {
  auto config = ParsePresets(RuleDoc(
      "{pattern: 2019, type: dir, description: ~, regex: True, min: 1, max: 2}"));
  ASSERT_TRUE(config) << config.error().Text();
  const Rule& rule = config->Rules.at("movie").Rules.at(0);
  EXPECT_EQ(rule.Pattern, "2019");
  EXPECT_EQ(rule.Type, "dir");
  EXPECT_EQ(rule.Description, "");
  EXPECT_TRUE(rule.Regex);
  EXPECT_EQ(rule.Min, 1);
  EXPECT_EQ(rule.Max, 2);
}

// Each word is put in both boolean places, in the category and in the rule, so the two must accept
// the same set. Case matters beyond the spellings listed: "yEs" is an error in the type table
// above. Null reads as false.
TEST(DecodeValues, BooleanWords) {
  const std::pair<std::string, bool> cases[] = {
      {"true", true},   {"True", true},   {"TRUE", true}, {"y", true},   {"Y", true},
      {"yes", true},    {"Yes", true},    {"YES", true},  {"on", true},  {"On", true},
      {"ON", true},     {"false", false}, {"False", false}, {"FALSE", false}, {"n", false},
      {"N", false},     {"no", false},    {"No", false},  {"NO", false}, {"off", false},
      {"Off", false},   {"OFF", false},   {"!!bool yes", true}, {"~", false},
  };
  for (const auto& [word, want] : cases) {
    SCOPED_TRACE(word);
    auto config = ParsePresets("rules:\n  movie:\n    deny_unexpected: " + word +
                               "\n    rules:\n      - {pattern: x, regex: " + word + "}\n");
    ASSERT_TRUE(config) << config.error().Text();
    EXPECT_EQ(config->Rules.at("movie").DenyUnexpected, want);
    EXPECT_EQ(config->Rules.at("movie").Rules.at(0).Regex, want);
  }
}

// Absence is no error at the root: a document that is empty, holds only comments or lacks "rules"
// gives a config without categories, and a missing schema_version shows as 0. A category needs the
// key deny_unexpected but not a value for it, and it may leave out its list of rules.
TEST(DecodeValues, DocumentsThatLoad) {
  struct Case {
    const char* Name;
    std::string Yaml;
    int64_t Schema;
    size_t Categories;
  } cases[] = {
      {"empty", "", 0, 0},
      {"only marker", "---\n", 0, 0},
      {"comment only", "# nothing\n", 0, 0},
      {"schema 1", "schema_version: 1\n", 1, 0},
      {"null rules", "rules:\n", 0, 0},
      {"no rules key", "other: {a: 1}\n", 0, 0},
      {"null deny counts as present", "rules:\n  movie: {deny_unexpected: ~}\n", 0, 1},
      {"no rules list", "rules:\n  movie: {deny_unexpected: false}\n", 0, 1},
      {"quoted keys", "\"rules\":\n  'movie': {'deny_unexpected': false}\n", 0, 1},
      {"one document ended", "---\nrules: {}\n...\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto config = ParsePresets(c.Yaml);
    ASSERT_TRUE(config) << config.error().Text();
    EXPECT_EQ(config->SchemaVersion, c.Schema);
    EXPECT_EQ(config->Rules.size(), c.Categories);
    // The documents above are chosen so that no category denies or has rules, which lets one loop
    // check the defaults for the whole table.
    for (const auto& [name, cat] : config->Rules) {
      EXPECT_FALSE(cat.DenyUnexpected);
      EXPECT_TRUE(cat.Rules.empty());
    }
  }
}

// An alias within the limit decodes to the full content under each name. The null entry keeps its
// place in the list, so there are two rules, not one.
TEST(DecodeValues, AliasesShareContent) {
  auto config = ParsePresets(
      "rules:\n"
      "  episode: &video\n"
      "    deny_unexpected: true\n"
      "    rules:\n"
      "      - {pattern: '*.rar', min: 1}\n"
      "      - ~\n"
      "  movie: *video\n");
  ASSERT_TRUE(config) << config.error().Text();
  ASSERT_EQ(config->Rules.size(), 2u);
  for (const char* name : {"episode", "movie"}) {
    const CategoryRules& cat = config->Rules.at(name);
    EXPECT_TRUE(cat.DenyUnexpected);
    ASSERT_EQ(cat.Rules.size(), 2u);
    EXPECT_EQ(cat.Rules[0].Pattern, "*.rar");
    EXPECT_EQ(cat.Rules[1].Pattern, "");  // a null rule is the zero rule
  }
}

}  // namespace
}  // namespace relvet::preset
