/*
 * Turns errno values and escaped exceptions into the phrases that error messages are built from.
 */
#include "error.hpp"

#include <cctype>
#include <cstring>
#include <new>
#include <system_error>

namespace relvet {

std::string ErrnoText(int err) {
  std::string text = std::strerror(err);
  // "No such file" becomes "no such file", but a text starting with two capitals, such as "RPC",
  // is left alone.
  if (!text.empty() && text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      !std::isupper(static_cast<unsigned char>(text[1]))) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

Error SysError(std::string_view op, std::string_view path, int err) {
  std::string msg;
  msg.reserve(op.size() + path.size() + 40);
  msg.append(op).append(" ").append(path).append(": ").append(ErrnoText(err));
  return Error{std::move(msg), err};
}

// e must not be null, as rethrow_exception requires. The specific handlers come before
// std::exception, their base, which would otherwise catch them.
std::string ExceptionText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::system_error& err) {
    // Only a thread or its locks throw these here.
    return std::string("failed to start a thread: ") + err.what();
  } catch (const std::exception& err) {
    return err.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace relvet
