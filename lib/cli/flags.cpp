/*
 * Defines command-line flags, parses arguments into them and prints their help. A definition ties
 * a name, and optionally one letter, to a variable of the caller, which parsing writes through a
 * pointer kept in the flag. Parse walks the words and hands each flag word to the long or the
 * short parser; both end in Set, which converts the text by the type of the target. Numbers and
 * booleans follow the syntax and the error wording of Go's strconv. Bad definitions throw, while
 * bad user input comes back as an error.
 */
#include "cli/flags.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "text/quote.hpp"

namespace relvet::cli {

using text::Quote;
using text::QuoteByte;

namespace {

// Setting this bit maps A-Z to a-z but alters other bytes too, so the result is only fit for
// comparing with letters; no non-letter turns into one.
char Lower(char c) { return static_cast<char>(c | 0x20); }

Error NumError(std::string_view func, std::string_view text, std::string_view reason) {
  return Error{
      "strconv." + std::string(func) + ": parsing " + Quote(text) + ": " + std::string(reason), 0};
}

// Underscores may only stand between digits, or between a base prefix and a digit.
bool UnderscoresOk(std::string_view s) {
  // Holds the kind of the previous character: '^' for the start, '0' for a digit or base prefix,
  // '_' for an underscore, '!' for anything else. "1_000" and "0x_1" pass; "_1", "1__0" and "1_"
  // fail.
  char saw = '^';
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' &&
      (Lower(s[1]) == 'b' || Lower(s[1]) == 'o' || Lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = Lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if ((c >= '0' && c <= '9') || (hex && Lower(c) >= 'a' && Lower(c) <= 'f')) {
      saw = '0';
      continue;
    }
    if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

// Syntax and Range stay apart because ParseInt64 words them differently.
enum class UintStatus { Ok, Syntax, Range };

// The digits after the sign. An overflow is reported as soon as it happens, before any
// later bad character, as Go does.
UintStatus ParseUnsigned(std::string_view s, uint64_t& out) {
  if (s.empty()) return UintStatus::Syntax;
  // Kept because the prefix is cut off below, while the underscore check needs to see it: in
  // "0x_1" the underscore is allowed only because of the prefix.
  const std::string_view whole = s;
  unsigned base = 10;
  if (s[0] == '0') {
    // A prefix needs at least one character after it. A bare "0x" falls through to octal, where
    // the x is no valid digit.
    if (s.size() >= 3 && Lower(s[1]) == 'b') {
      base = 2, s.remove_prefix(2);
    } else if (s.size() >= 3 && Lower(s[1]) == 'o') {
      base = 8, s.remove_prefix(2);
    } else if (s.size() >= 3 && Lower(s[1]) == 'x') {
      base = 16, s.remove_prefix(2);
    } else {
      // A leading zero alone means octal: "010" is 8 and "08" is a syntax error. For "0" nothing
      // is left to read and the result is 0.
      base = 8, s.remove_prefix(1);
    }
  }
  // The smallest n for which n * base no longer fits. In base 10 it is 1844674407370955162, whose
  // tenfold is just above the 64-bit maximum.
  const uint64_t cutoff = std::numeric_limits<uint64_t>::max() / base + 1;
  bool underscores = false;
  uint64_t n = 0;
  for (const char c : s) {
    unsigned d = 0;
    if (c == '_') {
      underscores = true;
      // Skipped here and judged after the loop, so a bad digit or an overflow is reported before a
      // misplaced underscore.
      continue;
    } else if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (Lower(c) >= 'a' && Lower(c) <= 'z') {
      // Letters count from 10 to 35 whatever the base; the check against base below rejects those
      // too large for it.
      d = static_cast<unsigned>(Lower(c) - 'a' + 10);
    } else {
      return UintStatus::Syntax;
    }
    if (d >= base) return UintStatus::Syntax;
    if (n >= cutoff) return UintStatus::Range;
    n *= base;
    const uint64_t n1 = n + d;
    // The multiplication can fit and the addition still wrap: 18446744073709551616 reaches ...610,
    // and adding 6 gives 0.
    if (n1 < n) return UintStatus::Range;
    n = n1;
  }
  if (underscores && !UnderscoresOk(whole)) return UintStatus::Syntax;
  out = n;
  return UintStatus::Ok;
}

std::string FlagDisplayName(const Flag& flag) {
  if (flag.Shorthand != 0) return std::string("-") + flag.Shorthand + ", --" + flag.Name;
  return "--" + flag.Name;
}

// A switch has no type name, so Usages prints nothing after it.
const char* ValueTypeName(const Flag& flag) {
  if (std::holds_alternative<int64_t*>(flag.Target)) return "int";
  if (std::holds_alternative<std::string*>(flag.Target)) return "string";
  return "";
}

}  // namespace

Result<int64_t> ParseInt64(std::string_view text) {
  if (text.empty()) return std::unexpected(NumError("ParseInt", text, "invalid syntax"));
  std::string_view digits = text;
  const bool negative = digits[0] == '-';
  // At most one sign is removed. A lone "-" leaves no digits, which ParseUnsigned reports as a
  // syntax error.
  if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
  uint64_t magnitude = 0;
  const UintStatus st = ParseUnsigned(digits, magnitude);
  if (st == UintStatus::Syntax) {
    return std::unexpected(NumError("ParseInt", text, "invalid syntax"));
  }
  // The magnitude 2^63 is allowed for negative numbers only, since int64_t reaches from -2^63 to
  // 2^63 - 1.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  if (st == UintStatus::Range || (!negative && magnitude >= kLimit) ||
      (negative && magnitude > kLimit)) {
    return std::unexpected(NumError("ParseInt", text, "value out of range"));
  }
  // Negating while still unsigned wraps by definition, so -2^63 works too; negating it as int64_t
  // would overflow.
  if (negative) return static_cast<int64_t>(0 - magnitude);
  return static_cast<int64_t>(magnitude);
}

// Just these spellings count, so "yes" and "tRUE" are errors.
Result<bool> ParseBool(std::string_view text) {
  for (const std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (text == yes) return true;
  }
  for (const std::string_view no : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (text == no) return false;
  }
  return std::unexpected(NumError("ParseBool", text, "invalid syntax"));
}

namespace {

// FlagSet::Set picks one of these overloads by the type of the target. A value that cannot be
// parsed leaves the target as it was.
Status StoreValue(bool* target, std::string_view value) {
  const auto parsed = ParseBool(value);
  if (!parsed) return std::unexpected(parsed.error());
  *target = *parsed;
  return {};
}

Status StoreValue(int64_t* target, std::string_view value) {
  const auto parsed = ParseInt64(value);
  if (!parsed) return std::unexpected(parsed.error());
  *target = *parsed;
  return {};
}

Status StoreValue(std::string* target, std::string_view value) {
  *target = std::string(value);
  return {};
}

}  // namespace

// A repeated name or letter is a mistake in the program, hence the exception. Both checks come
// before the first insertion, so a throw here leaves the set unchanged.
void FlagSet::Define(Flag flag) {
  if (flags_.contains(flag.Name)) throw std::logic_error("flag redefined: " + flag.Name);
  if (flag.Shorthand != 0) {
    if (shorthands_.contains(flag.Shorthand)) {
      throw std::logic_error(std::string("flag shorthand redefined: ") + flag.Shorthand);
    }
    shorthands_[flag.Shorthand] = flag.Name;
  }
  // Copied first, because the move below takes flag.Name away with the flag.
  std::string key = flag.Name;
  flags_.emplace(std::move(key), std::move(flag));
}

// Like Int64 and String, resets the target at once, so it has a defined value when the flag is not
// given. Only the pointer is kept, so the target must live as long as the set is used for parsing.
void FlagSet::Bool(bool* target, std::string name, char shorthand, std::string usage) {
  *target = false;
  Define(Flag{std::move(name), shorthand, std::move(usage), target});
}

void FlagSet::Int64(int64_t* target, std::string name, char shorthand, std::string usage) {
  *target = 0;
  Define(Flag{std::move(name), shorthand, std::move(usage), target});
}

void FlagSet::String(std::string* target, std::string name, char shorthand, std::string usage) {
  target->clear();
  Define(Flag{std::move(name), shorthand, std::move(usage), target});
}

const Flag* FlagSet::Lookup(std::string_view name) const {
  const auto it = flags_.find(name);
  return it == flags_.end() ? nullptr : &it->second;
}

const Flag* FlagSet::LookupShort(char shorthand) const {
  const auto it = shorthands_.find(shorthand);
  // Letters map to names, not to flags, so this takes a second lookup.
  return it == shorthands_.end() ? nullptr : Lookup(it->second);
}

std::vector<const Flag*> FlagSet::All() const {
  std::vector<const Flag*> all;
  for (const auto& entry : flags_) all.push_back(&entry.second);
  return all;
}

// For setup code: a hint or a values function can be attached only after the flag is defined.
Flag& FlagSet::MustFind(std::string_view name) {
  const auto it = flags_.find(name);
  if (it == flags_.end()) throw std::logic_error("no such flag: " + std::string(name));
  return it->second;
}

void FlagSet::SetHint(std::string_view name, ValueHint hint) { MustFind(name).Hint = hint; }

void FlagSet::SetValues(std::string_view name, ValuesFunc values) {
  MustFind(name).Values = std::move(values);
}

// Changed is set only after the value was stored, so a failed conversion does not mark the flag.
// When a flag is repeated, the last value stays.
Status FlagSet::Set(Flag& flag, std::string_view value) {
  const Status stored =
      std::visit([&](auto* target) { return StoreValue(target, value); }, flag.Target);
  if (!stored) {
    return Fail("invalid argument " + Quote(value) + " for " + Quote(FlagDisplayName(flag)) +
                " flag: " + stored.error().Text());
  }
  flag.Changed = true;
  return {};
}

Status FlagSet::ParseLong(std::string_view arg, const std::vector<std::string>& args,
                          size_t& next) {
  std::string_view name = arg.substr(2);
  // Rejects forms such as "---x" and "--=x". Parse deals with a bare "--" before it gets here.
  if (name.empty() || name[0] == '-' || name[0] == '=') {
    return Fail("bad flag syntax: " + std::string(arg));
  }
  // Splits at the first equals sign: "--out=a=b" gives out the value "a=b". "--out=" gives an
  // empty value, which hasValue tells apart from no value at all.
  const size_t eq = name.find('=');
  const bool hasValue = eq != std::string_view::npos;
  const std::string_view inlineValue = hasValue ? name.substr(eq + 1) : std::string_view{};
  if (hasValue) name = name.substr(0, eq);
  const auto it = flags_.find(name);
  if (it == flags_.end()) return Fail("unknown flag: --" + std::string(name));
  Flag& flag = it->second;
  if (hasValue) return Set(flag, inlineValue);
  // A switch does not take the next word: in "--force false" the second word stays positional,
  // while "--force=false" turns the switch off.
  if (flag.IsSwitch()) return Set(flag, "true");
  // The next word is taken whatever it looks like, even with a leading dash. Advancing next keeps
  // Parse from reading it again.
  if (next < args.size()) return Set(flag, args[next++]);
  return Fail("flag needs an argument: " + std::string(arg));
}

// "-qrw4": switches one by one until a flag that takes the rest (or the next argument)
// as its value. Messages name the group from the failing letter on, as users of Go tools
// are used to ("-qx" fails with "'x' in -x").
Status FlagSet::ParseShortGroup(std::string_view arg, const std::vector<std::string>& args,
                                size_t& next) {
  std::string_view rest = arg.substr(1);
  while (!rest.empty()) {
    const char c = rest[0];
    const auto it = shorthands_.find(c);
    if (it == shorthands_.end()) {
      return Fail("unknown shorthand flag: " + QuoteByte(static_cast<unsigned char>(c)) + " in -" +
                  std::string(rest));
    }
    Flag& flag = flags_.at(it->second);
    Status st;
    // "-o=x" stores "x". With nothing after the sign, as in "-o=", this branch is skipped and a
    // flag that takes a value gets "=" itself.
    if (rest.size() > 2 && rest[1] == '=') {
      st = Set(flag, rest.substr(2));
      rest = {};
    } else if (flag.IsSwitch()) {
      st = Set(flag, "true");
      rest.remove_prefix(1);
    } else if (rest.size() > 1) {
      st = Set(flag, rest.substr(1));
      rest = {};
    } else if (next < args.size()) {
      st = Set(flag, args[next++]);
      rest = {};
    } else {
      return Fail("flag needs an argument: " + QuoteByte(static_cast<unsigned char>(c)) + " in -" +
                  std::string(rest));
    }
    // Switches set earlier in the group keep their new value.
    if (!st) return st;
  }
  return {};
}

// Flags and positional words may be mixed; the positional ones are returned in their order. The
// first error ends the parse, but flags already stored stay set, which CompleteFlagValues uses on
// unfinished lines.
Result<std::vector<std::string>> FlagSet::Parse(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  size_t next = 0;
  while (next < args.size()) {
    const std::string& arg = args[next++];
    // An empty word and a lone "-" are positional.
    if (arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    // The words after "--" are positional even if they start with a dash; the "--" itself is
    // dropped.
    if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<ptrdiff_t>(next), args.end());
      break;
    }
    const Status st = arg[1] == '-' ? ParseLong(arg, args, next) : ParseShortGroup(arg, args, next);
    if (!st) return std::unexpected(st.error());
  }
  return positional;
}

// Needs two passes, since the help column depends on the widest left part. With "  -o, --out
// string" (18 characters) as the widest, help texts start after 21 characters, and "      --force"
// (13) is padded with 8 blanks.
std::string FlagSet::Usages() const {
  std::vector<std::pair<std::string, const Flag*>> lines;
  size_t width = 0;
  for (const auto& [name, flag] : flags_) {
    // The six blanks take the place of "  -o, ", so long names line up with or without a letter.
    std::string left = flag.Shorthand != 0 ? std::string("  -") + flag.Shorthand + ", --" + name
                                           : "      --" + name;
    if (const std::string type = ValueTypeName(flag); !type.empty()) left += " " + type;
    width = std::max(width, left.size());
    lines.emplace_back(std::move(left), &flag);
  }
  std::string out;
  const std::string continuation = "\n" + std::string(width + 3, ' ');
  for (const auto& [left, flag] : lines) {
    out += left;
    out.append(width - left.size() + 3, ' ');
    // A help text over several lines keeps its column.
    for (const char c : flag->Usage) {
      if (c == '\n') {
        out += continuation;
      } else {
        out += c;
      }
    }
    out += '\n';
  }
  return out;
}

}  // namespace relvet::cli
