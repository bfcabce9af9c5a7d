#pragma once
// The writers of standard output and standard error, with failures reported as values.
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
