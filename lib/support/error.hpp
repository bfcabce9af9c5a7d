#pragma once
// Errors travel as values. Each layer wraps the one below with a short phrase:
// "failed to open SFV file: open /x: no such file or directory".
#include <exception>
#include <expected>
#include <string>
#include <string_view>

namespace relvet {

struct Error {
  std::string Message;
  // errno of the failing system call at the bottom of the chain, 0 otherwise.
  // Lets callers decide "missing" from what happened instead of from the text.
  int SysErrno = 0;

  const std::string& Text() const { return Message; }
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> Fail(std::string message) {
  return std::unexpected(Error{std::move(message), 0});
}

// Prefixes an error with context, keeping its errno.
inline Error Wrap(std::string_view context, Error inner) {
  inner.Message = std::string(context) + ": " + inner.Message;
  return inner;
}

// "op path: reason", the reason being strerror with a lower-case first letter
// ("open /x: no such file or directory").
Error SysError(std::string_view op, std::string_view path, int err);

// strerror text with a lower-case first letter.
std::string ErrnoText(int err);

// The text of an exception that escaped a run: memory or a thread that could not be had, or
// what the exception says.
std::string ExceptionText(std::exception_ptr e);

}  // namespace relvet

namespace relvet {
// Success or an error, for operations with no value.
using Status = std::expected<void, Error>;
}  // namespace relvet
