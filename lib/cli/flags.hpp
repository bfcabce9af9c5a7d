#pragma once
// The flags of one command and their parsing, following the rules users know from
// Go command-line tools: "--name value", "--name=value", "-n value", "-nvalue", "-n=value",
// grouped switches "-qr", flags anywhere among the arguments, "--" ending them.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/error.hpp"

namespace relvet::cli {

// An integer as Go's strconv.ParseInt(text, 0, 64) reads it: optional sign, decimal,
// 0x/0o/0b prefixes, a leading 0 for octal, "_" between digits.
Result<int64_t> ParseInt64(std::string_view text);
// "1", "t", "T", "true", "TRUE", "True" and their false counterparts.
Result<bool> ParseBool(std::string_view text);

// What a shell offers when completing a value: a flag's value or a command's arguments.
enum class ValueHint { None, Files, Folders };

// Values computed when the user asks for them (at completion time), after the rest of the
// command line has been parsed into the flags.
using ValuesFunc = std::function<std::vector<std::string>()>;

struct Flag {
  std::string Name;
  char Shorthand = 0;  // 0: no one-letter form
  std::string Usage;
  std::variant<bool*, int64_t*, std::string*> Target;
  // Given on the command line, whatever the value: "--json=false" counts as set.
  bool Changed = false;
  ValueHint Hint = ValueHint::None;
  ValuesFunc Values{};  // empty: no values to offer beyond the hint

  bool IsSwitch() const { return std::holds_alternative<bool*>(Target); }
};

class FlagSet {
 public:
  // Each definition sets the target to its zero value.
  void Bool(bool* target, std::string name, char shorthand, std::string usage);
  void Int64(int64_t* target, std::string name, char shorthand, std::string usage);
  void String(std::string* target, std::string name, char shorthand, std::string usage);

  const Flag* Lookup(std::string_view name) const;
  const Flag* LookupShort(char shorthand) const;
  bool Empty() const { return flags_.empty(); }
  // Every flag, sorted by name.
  std::vector<const Flag*> All() const;

  // Completion hints; the flag must exist.
  void SetHint(std::string_view name, ValueHint hint);
  void SetValues(std::string_view name, ValuesFunc values);

  // Stores the flag values found in args and returns the positional arguments in order.
  // Stops at the first problem; a repeated flag keeps its last value.
  Result<std::vector<std::string>> Parse(const std::vector<std::string>& args);

  // One line per flag, sorted by name, the help texts starting in one column.
  std::string Usages() const;

 private:
  void Define(Flag flag);
  Flag& MustFind(std::string_view name);
  Status Set(Flag& flag, std::string_view value);
  Status ParseLong(std::string_view arg, const std::vector<std::string>& args, size_t& next);
  Status ParseShortGroup(std::string_view arg, const std::vector<std::string>& args, size_t& next);

  std::map<std::string, Flag, std::less<>> flags_;
  std::map<char, std::string> shorthands_;
};

}  // namespace relvet::cli
