#pragma once
// How reports write a moment given in seconds since the epoch.
#include <cstdint>
#include <string>

namespace relvet::report {

// The day in local time, "2026-12-01", as lines for people show it.
std::string LocalDate(int64_t seconds);

// RFC 3339 in UTC, "2026-12-01T03:12:45Z", as documents for scripts write it.
std::string UTCTime(int64_t seconds);

}  // namespace relvet::report
