// Dates as lines show them.
#include "report/time_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace relvet::report {
namespace {

std::string Reference(int64_t seconds) {
  const std::time_t when = seconds;
  std::tm tm{};
  localtime_r(&when, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// Around midnights and the switches to and from summer time, each moment is read after
// another of the day before, the same day or the day after, and compared with a fresh
// reading of the time zone.
TEST(LocalDate, EveryMomentReadsAsItsOwnDay) {
  const char* before = std::getenv("TZ");
  const std::string saved = before != nullptr ? before : "";
  // A moment read on one day in some zones and the next in others, read first and last in
  // each zone: a day kept from the zone before must not be taken for it.
  constexpr int64_t kProbe = 1774740600;  // 2026-03-28T23:30:00Z
  for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0545>-5:45",
                           "AEST-10AEDT,M10.1.0,M4.1.0/3", "EST5EDT,M3.2.0,M11.1.0"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    ASSERT_EQ(LocalDate(kProbe), Reference(kProbe));
    // 2026-03-28 to 2026-04-07 and 2026-10-24 to 2026-11-03, every two hours.
    for (const int64_t base : {int64_t{1774656000}, int64_t{1792800000}}) {
      for (int64_t t = base; t < base + 10 * 86400; t += 7200) {
        for (const int64_t first : {t - 1, t}) {
          for (int64_t hours = -25; hours <= 25; ++hours) {
            const int64_t then = first + hours * 3600;
            (void)LocalDate(first);
            ASSERT_EQ(LocalDate(then), Reference(then)) << first << " then " << then;
          }
        }
      }
    }
    ASSERT_EQ(LocalDate(kProbe), Reference(kProbe));
  }
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace relvet::report
