/*
 * Checks the text written for YAML strings and floats. Five tables of QuoteCase feed one
 * parameterised test, which compares the output of FormatYamlString and works out from the same
 * pair what NeedsQuoting has to answer. The tables go from text that stays plain, through text
 * that needs double quotes to remain a string and text that needs single quotes for its syntax, to
 * escapes and invalid UTF-8. CaseName and PrintTo make names and listings from inputs that may
 * hold any byte. The last tests look at the chosen quote style directly and at floats.
 */
#include "report/yaml_scalar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace relvet::report {
namespace {

struct QuoteCase {
  // A std::string and not a char pointer, because one input ends in a NUL that has to count as
  // part of the text.
  std::string Input;
  std::string Want;  // the scalar as written
};

// Listings and failure messages stay ASCII on one line whatever the input bytes are.
void PrintTo(const QuoteCase& c, std::ostream* os) {
  // GoogleTest finds PrintTo by the type of its argument, so it has to stay in the namespace of
  // QuoteCase.
  static constexpr char kHex[] = "0123456789ABCDEF";
  *os << '[';
  // The bytes are taken as unsigned: a negative char would index kHex out of range. 0xC3 gives 12
  // and 3 and is written as \xC3.
  for (unsigned char ch : c.Input) {
    // The backslash is escaped as well, as \x5C, so that an input holding the four characters \x41
    // cannot be mistaken for an escaped byte.
    if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
      *os << ch;
    } else {
      *os << "\\x" << kHex[ch >> 4] << kHex[ch & 0xF];
    }
  }
  *os << ']';
}

// A test name made of the input: letters and digits as they are, anything else '_', and then,
// so that inputs that differ only there get names of their own, a hash of the whole input.
std::string CaseName(const testing::TestParamInfo<QuoteCase>& info) {
  const std::string& input = info.param.Input;
  // GoogleTest accepts no empty test name, and the empty string is one of the inputs.
  if (input.empty()) return "Empty";
  std::string name;
  bool replaced = false;
  for (const unsigned char ch : input) {
    // The ranges are spelled out so that the result does not depend on the locale and bytes from
    // 0x80 up are always replaced.
    const bool keep =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    name += keep ? static_cast<char>(ch) : '_';
    // An underscore in the input counts as replaced too. A name without a hash therefore holds no
    // underscore and cannot equal one that has a hash.
    replaced = replaced || !keep;
  }
  // Past this point names can clash: "a-b", "a:b" and "a#b" have all become "a_b", and only the
  // hash tells them apart.
  if (!replaced) return name;
  std::uint32_t hash = 2166136261u;  // FNV-1a
  // Each byte is mixed in before the multiplication, which wraps modulo 2^32 as unsigned
  // arithmetic does. The hash depends on the input alone, so a test keeps its name from run to
  // run.
  for (const unsigned char ch : input) hash = (hash ^ ch) * 16777619u;
  static constexpr char kHex[] = "0123456789abcdef";
  name += '_';
  // Takes four bits at a time from the top, with shifts 28, 24 and so on down to 0. This gives
  // eight digits with leading zeros kept. The shift is signed, so it can go below 0 and end the
  // loop.
  for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xF];
  return name;
}

// Holds no state; it only ties the tables below to the test. CaseName has to give different names
// within one table, while the table's own prefix keeps the tables apart.
class YamlQuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(YamlQuoteTest, FormatsScalar) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(FormatYamlString(c.Input), c.Want);
  // NeedsQuoting is expected to be true whenever the written scalar differs from the input, not
  // just when quotes are added. "a\xFFz" is written without quotes, but its bad byte is replaced,
  // so the answer is still true.
  EXPECT_EQ(NeedsQuoting(c.Input), c.Want != c.Input);
}

// Plain text that must stay plain.
INSTANTIATE_TEST_SUITE_P(
    Plain, YamlQuoteTest,
    ::testing::Values(
        QuoteCase{"Some.Movie.2019.1080p.BluRay.x264-GRP", "Some.Movie.2019.1080p.BluRay.x264-GRP"},
        QuoteCase{"/srv/rel/a.sfv", "/srv/rel/a.sfv"}, QuoteCase{"ABCDEF01", "ABCDEF01"},
        QuoteCase{"a-b", "a-b"}, QuoteCase{"a:b", "a:b"}, QuoteCase{"a#b", "a#b"},
        QuoteCase{"a, b [c] {d}", "a, b [c] {d}"}, QuoteCase{"it's", "it's"},
        QuoteCase{"say \"hi\"", "say \"hi\""}, QuoteCase{"C:\\dir", "C:\\dir"},
        QuoteCase{"nulls", "nulls"}, QuoteCase{"yess", "yess"}, QuoteCase{"0xg", "0xg"},
        QuoteCase{"1e", "1e"}, QuoteCase{"1.2.3", "1.2.3"}, QuoteCase{"_1", "_1"},
        QuoteCase{"1:60", "1:60"}, QuoteCase{"2001-12-14x", "2001-12-14x"},
        QuoteCase{"12-14-2001", "12-14-2001"}, QuoteCase{"x.nfo", "x.nfo"},
        QuoteCase{".nfo", ".nfo"}, QuoteCase{"found 0 of 1", "found 0 of 1"},
        QuoteCase{"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
        QuoteCase{"nb\u00A0sp", "nb\u00A0sp"}, QuoteCase{"\xF0\x9F\x8E\xAC", "\xF0\x9F\x8E\xAC"}),
    CaseName);

// Plain text that a reader would turn into another type: double quotes.
INSTANTIATE_TEST_SUITE_P(
    OtherType, YamlQuoteTest,
    ::testing::Values(
        QuoteCase{"", R"("")"}, QuoteCase{"~", R"("~")"}, QuoteCase{"null", R"("null")"},
        QuoteCase{"Null", R"("Null")"}, QuoteCase{"NULL", R"("NULL")"},
        QuoteCase{"true", R"("true")"}, QuoteCase{"False", R"("False")"},
        QuoteCase{"TRUE", R"("TRUE")"}, QuoteCase{"yes", R"("yes")"}, QuoteCase{"Yes", R"("Yes")"},
        QuoteCase{"NO", R"("NO")"}, QuoteCase{"on", R"("on")"}, QuoteCase{"Off", R"("Off")"},
        QuoteCase{"y", R"("y")"}, QuoteCase{"N", R"("N")"}, QuoteCase{"<<", R"("<<")"},
        QuoteCase{"=", R"("=")"}, QuoteCase{"0", R"("0")"}, QuoteCase{"12345678", R"("12345678")"},
        QuoteCase{"+12", R"("+12")"}, QuoteCase{"-12", R"("-12")"}, QuoteCase{"0123", R"("0123")"},
        QuoteCase{"08", R"("08")"}, QuoteCase{"0x1F", R"("0x1F")"}, QuoteCase{"0XaB", R"("0XaB")"},
        QuoteCase{"-0x1f", R"("-0x1f")"}, QuoteCase{"0x_", R"("0x_")"},
        QuoteCase{"0o17", R"("0o17")"}, QuoteCase{"0b1010", R"("0b1010")"},
        QuoteCase{"1_000", R"("1_000")"}, QuoteCase{"-_1", R"("-_1")"},
        QuoteCase{"1:20", R"("1:20")"}, QuoteCase{"190:20:30", R"("190:20:30")"},
        QuoteCase{"1:20.5", R"("1:20.5")"},
        QuoteCase{"99999999999999999999", R"("99999999999999999999")"},
        QuoteCase{"1.5", R"("1.5")"}, QuoteCase{"1.", R"("1.")"}, QuoteCase{".5", R"(".5")"},
        QuoteCase{"-.5", R"("-.5")"}, QuoteCase{"._5", R"("._5")"}, QuoteCase{"1e3", R"("1e3")"},
        QuoteCase{"1E-3", R"("1E-3")"}, QuoteCase{"6.02e+23", R"("6.02e+23")"},
        QuoteCase{"1_0.5", R"("1_0.5")"}, QuoteCase{".inf", R"(".inf")"},
        QuoteCase{"-.Inf", R"("-.Inf")"}, QuoteCase{"+.INF", R"("+.INF")"},
        QuoteCase{".nan", R"(".nan")"}, QuoteCase{".NaN", R"(".NaN")"},
        QuoteCase{"2001-12-14", R"("2001-12-14")"}, QuoteCase{"2001-1-2", R"("2001-1-2")"},
        QuoteCase{"2001-13-45", R"("2001-13-45")"},
        QuoteCase{"2001-12-14t21:59:43.10-05:00", R"("2001-12-14t21:59:43.10-05:00")"},
        QuoteCase{"2001-12-14T21:59:43Z", R"("2001-12-14T21:59:43Z")"},
        QuoteCase{"2001-12-14 21:59:43.10 -5", R"("2001-12-14 21:59:43.10 -5")"},
        QuoteCase{"2001-12-15 2:59:43.10", R"("2001-12-15 2:59:43.10")"}),
    CaseName);

// Only the YAML syntax forbids the plain form: single quotes.
INSTANTIATE_TEST_SUITE_P(
    Syntax, YamlQuoteTest,
    ::testing::Values(QuoteCase{" lead", "' lead'"}, QuoteCase{"trail ", "'trail '"},
                      QuoteCase{" ", "' '"}, QuoteCase{"key: value", "'key: value'"},
                      QuoteCase{"ends:", "'ends:'"}, QuoteCase{"a #b", "'a #b'"},
                      QuoteCase{"-", "'-'"}, QuoteCase{"- item", "'- item'"},
                      QuoteCase{"-foo", "'-foo'"}, QuoteCase{"---", "'---'"},
                      QuoteCase{"...", "'...'"}, QuoteCase{"...x", "'...x'"},
                      QuoteCase{"? q", "'? q'"}, QuoteCase{":x", "':x'"}, QuoteCase{"#x", "'#x'"},
                      QuoteCase{",x", "',x'"}, QuoteCase{"[x]", "'[x]'"}, QuoteCase{"]x", "']x'"},
                      QuoteCase{"{x}", "'{x}'"}, QuoteCase{"}x", "'}x'"}, QuoteCase{"&a", "'&a'"},
                      QuoteCase{"*a", "'*a'"}, QuoteCase{"!a", "'!a'"}, QuoteCase{"|a", "'|a'"},
                      QuoteCase{">a", "'>a'"}, QuoteCase{"%a", "'%a'"}, QuoteCase{"@a", "'@a'"},
                      QuoteCase{"`a", "'`a'"}, QuoteCase{"'a'", "'''a'''"},
                      QuoteCase{"\"a\"", "'\"a\"'"}, QuoteCase{"it's: x", "'it''s: x'"}),
    CaseName);

// Breaks, tabs and non-printable characters: double quotes with escapes.
INSTANTIATE_TEST_SUITE_P(
    Escaped, YamlQuoteTest,
    ::testing::Values(QuoteCase{"line1\nline2", R"("line1\nline2")"},
                      QuoteCase{"a\tb", R"("a\tb")"}, QuoteCase{"cr\r", R"("cr\r")"},
                      QuoteCase{"\n", R"("\n")"}, QuoteCase{std::string("nul\0", 4), R"("nul\0")"},
                      QuoteCase{"\x07\x08\x0b\x0c\x1b", R"("\a\b\v\f\e")"},
                      QuoteCase{"\x01\x1f\x7f", R"("\x01\x1F\x7F")"},
                      QuoteCase{"\u0085a\u2028b\u2029", R"("\Na\Lb\P")"},
                      QuoteCase{"\xC2\x9F", R"("\x9F")"},
                      QuoteCase{"\xEF\xBB\xBFx", R"("\uFEFFx")"},
                      QuoteCase{"\xEF\xBF\xBE", R"("\uFFFE")"},
                      QuoteCase{"q\"\\\n", R"("q\"\\\n")"}, QuoteCase{"yes\n", R"("yes\n")"},
                      QuoteCase{"\xC3\xA9\t\xF0\x9F\x8E\xAC", "\"\xC3\xA9\\t\xF0\x9F\x8E\xAC\""}),
    CaseName);

// Invalid UTF-8 is cleaned first; the replacement character is printable.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, YamlQuoteTest,
                         ::testing::Values(QuoteCase{"a\xFFz", "a\xEF\xBF\xBDz"},
                                           QuoteCase{"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                                           QuoteCase{"\xFF\n", "\"\xEF\xBF\xBD\\n\""},
                                           QuoteCase{" \xC0", "' \xEF\xBF\xBD'"}),
                         CaseName);

// The styles are tried against one reason each: nothing special, a syntax character at the start,
// and text that would read as a number. "123" would be valid in single quotes too, but double
// quotes are the rule for text that looks like another type.
TEST(ChooseQuoteStyleTest, PicksTheWeakestStyleThatReadsBack) {
  EXPECT_EQ(ChooseQuoteStyle("movie"), QuoteStyle::Plain);
  EXPECT_EQ(ChooseQuoteStyle("- x"), QuoteStyle::Single);
  EXPECT_EQ(ChooseQuoteStyle("123"), QuoteStyle::Double);
  // A tab inside otherwise single-quotable text still needs an escape.
  EXPECT_EQ(ChooseQuoteStyle(" a\tb"), QuoteStyle::Double);
}

struct FloatCase {
  double Value;
  const char* Want;
};

TEST(FormatYamlFloatTest, AlwaysReadsBackAsTheSameFloat) {
  // Whole numbers get a ".0", so 2.0 does not read back as an integer. With an exponent the dot is
  // kept as well, giving 1.0e+20, because some YAML 1.1 readers take 1e+20 for a string. 0.1 is
  // written with the few digits that identify it, not with its full binary expansion. Infinity and
  // NaN have spellings of their own in YAML.
  const FloatCase cases[] = {
      {1.5, "1.5"},
      {2.0, "2.0"},
      {-0.25, "-0.25"},
      {0.0, "0.0"},
      {1e20, "1.0e+20"},
      {1.25e-7, "1.25e-07"},
      {0.1, "0.1"},
      {123456.0, "123456.0"},
      {std::numeric_limits<double>::infinity(), ".inf"},
      {-std::numeric_limits<double>::infinity(), "-.inf"},
      {std::nan(""), ".nan"},
  };
  for (const FloatCase& c : cases) {
    // Comparing text lets NaN take part, which as a number would not even equal itself.
    EXPECT_EQ(FormatYamlFloat(c.Value), c.Want) << c.Value;
    // Ties the floats to the quoting rules: the text has to be one that a reader takes for
    // something other than a string. The same check run on a real string such as "1.5" is why that
    // one gets quotes.
    EXPECT_TRUE(ResolvesToNonString(c.Want)) << c.Want;
  }
}

}  // namespace
}  // namespace relvet::report
