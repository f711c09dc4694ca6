// Session date and time, and the BIOS tick count.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/plat_internal.h"

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long days_from_civil(int y, int m, int d) {
  // The year is taken to start on 1 March, so a leap day falls at its very end and needs no
  // special case. January and February therefore belong to the year before. 1970-01-01 becomes
  // year 1969, with era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of days_from_civil, for days before 1970 too: era is rounded down, so doe stays within 0
// to 146096.
void civil_from_days(long z, int* y, int* m, int* d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes the leap days out of doe first, so that dividing by 365 cannot run over into the next
  // year.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// m must be 1 to 12, as it indexes the table; callers test the month first.
int days_in_month(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

// Host local date and time (or QOB_NOW) as days since 1970 and the time of day.
void host_now(long* days, int* hour, int* minute, int* second, int* hundredths) {
  const char* pinned = std::getenv("QOB_NOW");
  int y, mo, d, h, mi, s;
  // A value with fewer than six fields or one out of range is ignored, and the host clock is used.
  if (pinned && std::sscanf(pinned, "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6 &&
      mo >= 1 && mo <= 12 && d >= 1 && d <= days_in_month(y, mo) && h >= 0 && h < 24 &&
      mi >= 0 && mi < 60 && s >= 0 && s < 60) {
    *days = days_from_civil(y, mo, d);
    *hour = h;
    *minute = mi;
    *second = s;
    *hundredths = 0;
    return;
  }
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  *days = days_from_civil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  *hour = tm.tm_hour;
  *minute = tm.tm_min;
  *second = tm.tm_sec;
  *hundredths = static_cast<int>(ts.tv_nsec / 10000000);
}

long date_offset() {
  // Text that is not wholly a number, or more than 100000 days either way, counts as no offset.
  const char* off = std::getenv("QOB_DATE_OFFSET");
  if (!off || !*off) return 0;
  char* end = nullptr;
  long v = std::strtol(off, &end, 10);
  if (*end != 0 || v < -100000 || v > 100000) return 0;
  return v;
}

}  // namespace

// The weekday counts from Sunday as 0: day 0 gives 11 % 7 = 4. Adding 11 instead of 4 keeps the
// sum positive before 1970, where days % 7 can be negative.
void plat_now(PlatDateTime* out) {
  long days;
  host_now(&days, &out->hour, &out->minute, &out->second, &out->hundredths);
  days += date_offset();
  civil_from_days(days, &out->year, &out->month, &out->day);
  // 1970-01-01 was a Thursday.
  out->weekday = static_cast<int>(((days % 7) + 11) % 7);
}

int plat_set_date(int year, int month, int day) {
  // The range the DOS set-date service accepts.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month))
    return -1;
  long days;
  int h, mi, s, hs;
  // The host date comes without the current offset, so a second call replaces the first instead of
  // adding to it.
  host_now(&days, &h, &mi, &s, &hs);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", days_from_civil(year, month, day) - days);
  setenv("QOB_DATE_OFFSET", buf, 1);
  return 0;
}

long plat_ticks() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 1193182 / 65536 ticks a second, as the PC timer.
  const long double secs = static_cast<long double>(ts.tv_sec) + ts.tv_nsec / 1e9L;
  return static_cast<long>(secs * 1193182.0L / 65536.0L);
}

void plat_sleep_ms(int ms) {
  plat_ensure_init();
  if (ms > 0) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);  // a signal cuts it short: then it is checked below
  }
  plat_check_signals();
}
