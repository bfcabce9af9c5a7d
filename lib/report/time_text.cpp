#include "report/time_text.hpp"

#include <fmt/format.h>

#include <ctime>

namespace relvet::report {

namespace {

bool SameDay(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday && a.tm_gmtoff == b.tm_gmtoff;
}

}  // namespace

std::string LocalDate(int64_t seconds) {
  // A run shows thousands of dates, most of them of the same few days, and each look at the
  // time zone takes a lock: the day last worked out is kept with the seconds it covers.
  // It is kept for as long as the time zone set (tzset) stays the same.
  thread_local int64_t from = 1, to = 0;
  thread_local std::string day, standard, summer;
  thread_local long west = 0;
  if (seconds >= from && seconds <= to && west == timezone && standard == tzname[0] &&
      summer == tzname[1]) {
    return day;
  }
  const std::time_t when = seconds;
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return std::to_string(seconds);
  std::string text = fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  // The day as this moment's offset from UTC reads it; a day whose offset changes (summer
  // time begins or ends) is worked out afresh each time.
  const int64_t start = seconds - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
  const std::time_t first = start, last = start + 86399;
  std::tm a{}, b{};
  if (tm.tm_sec < 60 && localtime_r(&first, &a) != nullptr && localtime_r(&last, &b) != nullptr &&
      SameDay(a, tm) && SameDay(b, tm)) {
    from = start;
    to = start + 86399;
    day = text;
    west = timezone;
    standard = tzname[0];
    summer = tzname[1];
  }
  return text;
}

std::string UTCTime(int64_t seconds) {
  const std::time_t when = seconds;
  std::tm tm{};
  if (gmtime_r(&when, &tm) == nullptr) return std::to_string(seconds);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace relvet::report
