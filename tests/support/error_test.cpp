/*
 * Wraps sample failures in exception pointers and checks the line of text ExceptionText returns
 * for each, down to a thrown int, which has no what() to read.
 */
#include "support/error.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace relvet {
namespace {

// Whatever escapes a run becomes one line of text, never an abort.
TEST(ExceptionText, NamesWhatEscaped) {
  // The message after "thread" is worded by the standard library, so the expected text is built
  // from this object's what() rather than spelled out.
  const std::system_error noThread(std::make_error_code(std::errc::resource_unavailable_try_again),
                                   "thread");
  struct Case {
    const char* Label;
    std::exception_ptr Thrown;
    std::string Want;
  } cases[] = {
      {"memory", std::make_exception_ptr(std::bad_alloc()), "out of memory"},
      {"thread", std::make_exception_ptr(noThread),
       std::string("failed to start a thread: ") + noThread.what()},
      {"other", std::make_exception_ptr(std::runtime_error("disk on fire")), "disk on fire"},
      {"not an exception", std::make_exception_ptr(42), "unknown failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(ExceptionText(c.Thrown), c.Want);
  }
}

}  // namespace
}  // namespace relvet
