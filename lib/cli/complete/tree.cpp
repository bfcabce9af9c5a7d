// The command tree the completion scripts are made from, and the quoting they share.
#include "cli/complete/tree.hpp"

#include <cctype>

namespace relvet::cli::complete {
namespace {

void Collect(Command& c, const std::string& path, std::vector<Node>& out) {
  c.InitDefaultHelpFlag();
  out.push_back({path, &c});
  for (Command* sub : Offered(c)) {
    Collect(*sub, path.empty() ? sub->Name() : path + " " + sub->Name(), out);
  }
}

}  // namespace

// The commands a user can type: hidden ones are left out, the built-in help is not.
std::vector<Command*> Offered(const Command& c) {
  std::vector<Command*> out;
  for (Command* sub : c.Commands()) {
    if (!sub->Hidden && (sub->IsAvailableCommand() || sub->Name() == "help")) out.push_back(sub);
  }
  return out;
}

std::vector<Node> Tree(Command& root) {
  std::vector<Node> nodes;
  Collect(root, "", nodes);
  return nodes;
}

// A shell function name made of the program's name and a command path.
std::string Identifier(std::string_view prefix, std::string_view path) {
  std::string out(prefix);
  if (!out.empty() && !path.empty()) out += "_";
  out += path;
  for (char& ch : out) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return out;
}

// A word in single quotes for bash and zsh.
std::string ShQuote(std::string_view text) {
  std::string out = "'";
  for (const char ch : text) {
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  return out + "'";
}

// A word in single quotes for fish, where \ and ' are escaped inside them.
std::string FishQuote(std::string_view text) {
  std::string out = "'";
  for (const char ch : text) {
    if (ch == '\'' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "'";
}

// The first line of a help text: descriptions are one line in every shell.
std::string FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

std::string LongForm(const Flag& flag) { return "--" + flag.Name; }
std::string ShortForm(const Flag& flag) { return std::string("-") + flag.Shorthand; }

// Every spelling of the flag: long, then short.
std::vector<std::string> Spellings(const Flag& flag) {
  std::vector<std::string> out{LongForm(flag)};
  if (flag.Shorthand != 0) out.push_back(ShortForm(flag));
  return out;
}

std::string Join(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const std::string& word : words) {
    if (!out.empty()) out += separator;
    out += word;
  }
  return out;
}

// What a script does for a value: "files", "dirs", "values" (ask the program) or nothing.
std::string_view ValueKind(ValueHint hint, bool hasValues) {
  if (hasValues) return "values";
  switch (hint) {
    case ValueHint::Files:
      return "files";
    case ValueHint::Folders:
      return "dirs";
    case ValueHint::None:
      break;
  }
  return "";
}

}  // namespace relvet::cli::complete
