#pragma once
// Ctrl-C and SIGTERM during a run: the process ends at once, with status 128 + the signal's
// number, after ending the line a live display has open on a terminal and letting held work
// end. Nothing else is written, so what was still buffered is dropped.
#include <chrono>
namespace relvet::report::interrupt {

void InstallHandlers();

// A live display has left a line open on fd; with escapes, its attributes may need a reset.
void LineOpen(int fd, bool escapes);
void LineClosed();

// Work that must not be cut short once the run has shown it as done, such as the save of a
// release in a state file, holds the exit from HoldExit to AllowExit (any thread, in pairs):
// the signal's end of the process waits for it, at most kHoldLimit.
inline constexpr std::chrono::seconds kHoldLimit{5};
void HoldExit();
void AllowExit();

}  // namespace relvet::report::interrupt
