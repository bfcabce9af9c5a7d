/*
 * Decides whether text gets ANSI colour codes and wraps it in them. The answer for standard output
 * is worked out once and cached in an atomic that all callers share, while EnabledFor looks at the
 * environment and the descriptor afresh each time.
 */
#include "color.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace relvet::report::color {
namespace {

bool EnvironmentAllows() {
  const char* no = std::getenv("NO_COLOR");
  if (no != nullptr && *no != '\0') return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

int Decide() { return EnabledFor(STDOUT_FILENO) ? 1 : 0; }

// Below 0 means undecided; 0 and 1 are the cached answer, which SetEnabledForTesting can
// overwrite.
std::atomic<int> state{-1};

}  // namespace

bool Enabled() {
  int s = state.load(std::memory_order_relaxed);
  if (s < 0) {
    s = Decide();
    state.store(s, std::memory_order_relaxed);
  }
  return s == 1;
}

bool EnabledFor(int fd) { return EnvironmentAllows() && isatty(fd) != 0; }

void SetEnabledForTesting(bool on) { state.store(on ? 1 : 0); }

std::string Colorer::operator()(std::string_view text) const {
  if (!Enabled()) return std::string(text);
  std::string out = "\x1b[" + std::to_string(sgr_) + "m";
  out.append(text);
  out += "\x1b[0m";
  return out;
}

}  // namespace relvet::report::color
