#pragma once
// Ctrl-C and SIGTERM during a run: the process ends at once, with status 128 + the signal's
// number, after ending the line a live display has open on a terminal. Nothing else is
// written, so what was still buffered is dropped.
namespace relvet::report::interrupt {

void InstallHandlers();

// A live display has left a line open on fd; with escapes, its attributes may need a reset.
void LineOpen(int fd, bool escapes);
void LineClosed();

}  // namespace relvet::report::interrupt
