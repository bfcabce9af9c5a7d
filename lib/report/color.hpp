#pragma once
// ANSI colouring, switched off for the whole process by NO_COLOR, TERM=dumb
// or a standard output that is not a terminal.
#include <string>
#include <string_view>

namespace relvet::report::color {

// Decided once, on first use.
bool Enabled();
// The same rule for another stream, decided on every call.
bool EnabledFor(int fd);
// For tests: force colour on or off for the rest of the process.
void SetEnabledForTesting(bool on);

// Wraps text in ESC[<code>m ... ESC[0m when colour is on; returns it unchanged otherwise.
class Colorer {
 public:
  constexpr explicit Colorer(int sgr) : sgr_(sgr) {}
  std::string operator()(std::string_view text) const;
  std::string operator()(long long value) const { return (*this)(std::to_string(value)); }

 private:
  int sgr_;
};

inline constexpr int kMagenta = 35, kYellow = 33, kGreen = 32, kCyan = 36, kRed = 31;

// The roles every text report colours by.
inline constexpr Colorer kHeaderColor{kMagenta};
inline constexpr Colorer kNoteColor{kYellow};
inline constexpr Colorer kSuccessColor{kGreen};
inline constexpr Colorer kLabelColor{kCyan};
inline constexpr Colorer kErrorColor{kRed};

}  // namespace relvet::report::color
