// tagsift: shows how release names are read. One JSON object per name and line.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tagsift/json.hpp"
#include "tagsift/parse.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: tagsift [--tags] [NAME...]\n"
    "\n"
    "Parses each NAME, or each line of standard input when no NAME is given, and prints\n"
    "one JSON object per line with the fields read from it.\n"
    "\n"
    "Options:\n"
    "  --tags      also print the tags, each as [kind, covered text, values...]\n"
    "  -h, --help  show this help\n"
    "  --          treat the remaining arguments as names\n";

void Print(std::string_view name, bool withTags) {
  const tagsift::Release r = tagsift::ParseString(name);
  std::string line = tagsift::JSONLine(name, r, withTags);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

// Arguments are read in full before any name is parsed, so --tags also applies to names given
// ahead of it, and an unknown option ends the run with status 2 before any object is printed.
int main(int argc, char** argv) {
  bool withTags = false;
  std::vector<std::string_view> names;
  // Cleared by "--", so in "-- --tags" the second word is taken as a name.
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--tags") {
      withTags = true;
    } else if (options && (arg == "-h" || arg == "--help")) {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      return 0;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "tagsift: unknown option %s\n\n", argv[i]);
      std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
      return 2;
    } else {
      // A lone "-" lands here too, because the option test needs more than one character.
      names.push_back(arg);
    }
  }
  if (!names.empty()) {
    for (std::string_view name : names) Print(name, withTags);
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      // getline drops only the "\n", so a CRLF line would otherwise keep its "\r" in the name. A
      // blank line still prints an object.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Print(line, withTags);
    }
  }
  // Output may still be buffered, so a failed final write shows up here and gives exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
