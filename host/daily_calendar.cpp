// Days of the UTC calendar for the daily challenge: a time's day, a day's date and back, and
// whether a day's runs are still taken. Nothing else: the scores server's request parser links it
// alone.
#include "daily_calendar.h"

#include <cstdio>

namespace host::daily {
namespace {

// Days from 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = (long long)yoe + era * 400 + (m <= 2);
}

}  // namespace

long long dayOf(long long unixSeconds) {
  return unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
}

std::string dateOf(long long day) {
  long long y = 0;
  unsigned m = 0, d = 0;
  civilFromDays(day, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", y, m, d);
  return text;
}

std::optional<long long> dayNamed(const std::string& date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
  const long long y = std::stoll(date.substr(0, 4));
  const unsigned m = unsigned(std::stoul(date.substr(5, 2))), d = unsigned(std::stoul(date.substr(8, 2)));
  if (y < 2000 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const long long day = daysFromCivil(y, m, d);
  if (dateOf(day) != date) return std::nullopt;  // 2027-02-30 and the like
  return day;
}

bool takenAt(long long day, long long now) {
  const long long today = dayOf(now);
  if (day == today) return true;
  return day == today - 1 && now - (today * 86400) < kGraceSeconds;
}

}  // namespace host::daily
