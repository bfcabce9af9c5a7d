#pragma once
// The writers of standard output and standard error, with failures reported as values.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "support/error.hpp"

namespace relvet::fs {

// A stream and the name its errors carry ("write /dev/stdout: no space left on device").
// Text goes through the stream's own stdio buffer, so everything written to one stream keeps
// its order; a write that fails marks the stream, and every later write or flush on it fails
// too, so a lost line is never taken for a delivered one.
class Writer {
 public:
  Writer(std::FILE* stream, const char* name) : stream_(stream), name_(name) {}

  // Buffered: an error here means the stream has failed already.
  Status Write(std::string_view text) const;
  // Hands on what is buffered; fails when any write since the stream opened did.
  Status Flush() const;
  // Write, then Flush.
  Status WriteAll(std::string_view text) const;

  std::FILE* Stream() const { return stream_; }

 private:
  Status Failed(int err) const;

  std::FILE* stream_;
  const char* name_;
};

Writer StandardOutput();
Writer StandardError();

// Writes text to standard output and flushes it.
Status WriteOut(std::string_view text);

// Writes text to standard output and lets it wait in the stream's buffer, to be handed on with
// what follows: the next text written with WriteOut, the next line on standard error, the
// run's last flush, HandOnHeld, or a call of this once what waits is kHeldForMs old. For reports
// that tell nothing the run does not have on disk already (a release shown from its state file
// as it passed), so that a stream of them costs a write per buffer rather than one each.
Status WriteOutHeld(std::string_view text);
inline constexpr int64_t kHeldForMs = 20;
// Hands on what WriteOutHeld left waiting, if anything: before the run waits for something.
Status HandOnHeld();

// Writes text to standard error, after whatever standard output still buffers, so that the
// two keep their order in a terminal. A failure also stays on the stream for the run's end.
Status WriteErr(std::string_view text);

// Standard output on a file or pipe gets a buffer as large as a report's chunk, so a long
// report leaves in few writes. Called before anything is written.
void BufferStandardOutput();

// Started with standard input, output or error closed, the first files the program opens
// would take their numbers, and reports would be written into them. Each closed one is
// held by /dev/null opened for reading only, so writes to it still fail as on a closed
// stream.
void HoldClosedStandardStreams();

// A reader that went away (a pipe into "head") makes the next write fail with "broken pipe"
// instead of ending the process by a signal, so the run stops with its one error line and
// status 1 whatever disposition it was started with.
void ReportBrokenPipesAsWriteErrors();

}  // namespace relvet::fs
