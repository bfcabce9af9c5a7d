#pragma once
// Writing a finished document to an output stream, with failures reported as values.
#include <cstdio>
#include <string_view>

#include "support/error.hpp"

namespace relvet::cmd {

// Writes and flushes data; a short write or a failed flush is an error naming standard output.
Status WriteOut(std::FILE* out, std::string_view data);

}  // namespace relvet::cmd
