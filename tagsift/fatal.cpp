/*
 * Prints the message by explicit length, as a string_view may lack a terminating NUL, then aborts.
 */
#include "tagsift/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace tagsift {

void Fatal(std::string_view message) {
  std::fprintf(stderr, "tagsift: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace tagsift
