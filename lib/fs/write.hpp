#pragma once
// Writing a finished document to an output stream, with failures reported as values.
#include <cstdio>
#include <string_view>

#include "support/error.hpp"

namespace relvet::fs {

// Writes and flushes data; a short write or a failed flush is an error naming standard output.
Status WriteOut(std::FILE* out, std::string_view data);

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
