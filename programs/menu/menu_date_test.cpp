/*
 * Checks the date parser in two ways: against the C++ standard library's calendar, and against a
 * table of typed texts with known results. The calendar tests walk through the whole hundred-year
 * range, so the leap-year, weekday and serial formulas are compared with an independent source.
 * The table covers what a calendar cannot tell: separators, short forms, and digits that can be
 * read as two dates. Direct calls of menu_split_date at the end check its text buffer, which the
 * parsed record does not show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "programs/menu/menu_date.h"

namespace {

using namespace std::chrono;

// Every day of 1980-2079, typed as MM/DD/YY and as MMDDYY, against the
// standard calendar: weekday, days in the month and a serial that counts on
// by one a day (and restarts at 1 on 1 January 2000).
TEST(DateParse, EveryDayAgainstTheCalendar) {
  sys_days first = year{1980} / January / 1;
  sys_days final_day = year{2079} / December / 31;
  // Carries the serial from one day to the next, so each day is compared with the day before it.
  int32_t prev_serial = 0;
  for (sys_days d = first; d <= final_day; d += days{1}) {
    year_month_day ymd{d};
    int y = static_cast<int>(ymd.year()), m = static_cast<unsigned>(ymd.month()),
        dd = static_cast<unsigned>(ymd.day());
    char typed[16], plain[16];
    snprintf(typed, sizeof typed, "%02d/%02d/%02d", m, dd, y % 100);
    snprintf(plain, sizeof plain, "%02d%02d%02d", m, dd, y % 100);
    DateRecord r = menu_parse_date(typed);
    ASSERT_EQ(r.year, y % 100) << typed;
    ASSERT_EQ(r.full_year, y) << typed;
    ASSERT_EQ(r.month, m) << typed;
    ASSERT_EQ(r.day, dd) << typed;
    // c_encoding counts from 0 for Sunday, the same numbering as the record's weekday.
    ASSERT_EQ(r.weekday, static_cast<int>(weekday{d}.c_encoding())) << typed;
    ASSERT_EQ(r.days_in_month,
              static_cast<int>(static_cast<unsigned>((ymd.year() / ymd.month() / std::chrono::last).day())))
        << typed;
    ASSERT_STREQ(r.text, typed);
    ASSERT_STREQ(r.mmddyy_text, plain);
    ASSERT_EQ(r.mmddyy, m * 10000 + dd * 100 + y % 100);
    ASSERT_EQ(r.yymmdd, (y % 100) * 10000 + m * 100 + dd);
    ASSERT_EQ(std::to_string(r.serial), r.serial_text);
    // The serial is built from the two-digit year, so it falls from 36525 on 12/31/99 to 1 on the
    // next day; the step of one cannot hold here.
    if (y == 2000 && m == 1 && dd == 1) {
      ASSERT_EQ(r.serial, 1);
    } else if (d != first) {
      // The first day has no predecessor to compare with, so its serial is not checked here.
      ASSERT_EQ(r.serial, prev_serial + 1) << typed;
    }
    prev_serial = r.serial;
    DateRecord p = menu_parse_date(plain);
    // Equal serials are enough to show that the form without separators gives the same date.
    ASSERT_EQ(p.serial, r.serial) << plain;
  }
}

// Every month, day 0..32 and two-digit year: valid exactly when the
// calendar has that day.
TEST(DateParse, ValidityAgainstTheCalendar) {
  for (int yy = 0; yy < 100; ++yy) {
    // Uses the same dividing line as the parser: 79 means 2079 and 80 means 1980.
    int full = yy < 80 ? 2000 + yy : 1900 + yy;
    for (int m = 0; m <= 13; ++m) {
      for (int d = 0; d <= 32; ++d) {
        char typed[16];
        // Six digits always split 2, 2, 2, so a refusal here can only come from the month or the
        // day, never from ambiguity.
        snprintf(typed, sizeof typed, "%02d%02d%02d", m, d, yy);
        bool ok = year_month_day{year{full}, month{static_cast<unsigned>(m)},
                                 day{static_cast<unsigned>(d)}}.ok();
        DateRecord r = menu_parse_date(typed);
        ASSERT_EQ(r.year >= 0, ok) << typed;
      }
    }
  }
}

TEST(DateParse, SplitsSeparatorsAndAmbiguity) {
  // A negative year is the expected refusal: -1 for invalid, -2 for ambiguous, with month and day
  // 0 and no text.
  struct Case { const char* text; int year, month, day; const char* shown; };
  const Case cases[] = {
      {"31595", 95, 3, 15, "03/15/95"},  // 3-15-95 valid, 31-5-95 not
      {"11295", -2, 0, 0, ""},           // 1-12-95 and 11-2-95: ambiguous
      {"1/1295", 95, 1, 12, "01/12/95"},
      {"11/295", 95, 11, 2, "11/02/95"},
      {"1/1/295", -2, 0, 0, ""},         // both separators: both splits valid
      {"2296", 96, 2, 2, "02/02/96"},    // four digits are m d yy
      {"0229", -1, 0, 0, ""},            // month 0
      {"022996", 96, 2, 29, "02/29/96"},
      {"2/29/00", 0, 2, 29, "02/29/00"},
      {"2-29-95", -1, 0, 0, ""},
      {"4/31/95", -1, 0, 0, ""},
      {"12-31-99", 99, 12, 31, "12/31/99"},
      {"1234567", -1, 0, 0, ""},         // seven digits
      {"123", -1, 0, 0, ""},             // three digits
      {"", -1, 0, 0, ""},
      {"13195", 95, 1, 31, "01/31/95"},  // 13-1-95 invalid, 1-31-95 valid
      {"99999", -1, 0, 0, ""},
  };
  for (const Case& k : cases) {
    // Names the typed text in a failure message, since the checks below are the same for each row.
    SCOPED_TRACE(k.text);
    DateRecord r = menu_parse_date(k.text);
    EXPECT_EQ(r.year, k.year);
    EXPECT_EQ(r.month, k.month);
    EXPECT_EQ(r.day, k.day);
    EXPECT_STREQ(r.text, k.shown);
    if (k.year < 0) {
      EXPECT_EQ(r.weekday, -1);
      EXPECT_EQ(r.serial, 0);
      EXPECT_STREQ(r.serial_text, "0");
      EXPECT_STREQ(r.weekday_name, "");
    }
  }
  DateRecord r = menu_parse_date("12/31/99");
  // The last day of year 99 has the highest serial, and its five digits just fill serial_text.
  EXPECT_EQ(r.serial, 36525);
  EXPECT_EQ(r.weekday, 5);
  EXPECT_STREQ(r.weekday_name, "Fri");
  EXPECT_STREQ(r.month_name, "Dec");
  EXPECT_STREQ(r.yymmdd_text, "991231");
  r = menu_parse_date("1/1/00");
  EXPECT_EQ(r.full_year, 2000);
  EXPECT_EQ(r.serial, 1);
  // This date and the next one lie on either side of year 80, where the weekday formula changes
  // its offset.
  EXPECT_EQ(r.weekday, 6);
  EXPECT_EQ(menu_parse_date("3/15/95").weekday, 3);

  char out[7];
  int m, d, y;
  EXPECT_EQ(menu_split_date(out, "31595", 1, 2, 2, &m, &d, &y), 1);
  EXPECT_STREQ(out, "031595");
  // The lengths add up to 6 but there are 5 digits, so nothing is copied and out keeps its zeros.
  EXPECT_EQ(menu_split_date(out, "31595", 2, 2, 2, &m, &d, &y), 0);  // lengths do not add up
  EXPECT_STREQ(out, "000000");
}

}  // namespace
