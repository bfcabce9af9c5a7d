/*
 * Both functions break the seconds down with the reentrant C calls and return the bare number as
 * text when the year does not fit a tm.
 */
#include "report/time_text.hpp"

#include <fmt/format.h>

#include <ctime>

namespace relvet::report {

std::string LocalDate(int64_t seconds) {
  const std::time_t when = seconds;
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return std::to_string(seconds);
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give 2026-12.
  return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string UTCTime(int64_t seconds) {
  const std::time_t when = seconds;
  std::tm tm{};
  if (gmtime_r(&when, &tm) == nullptr) return std::to_string(seconds);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace relvet::report
