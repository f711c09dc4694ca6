// Parsing and checking typed dates.
#include "programs/menu/menu_date.h"

#include <cstdio>
#include <cstring>

namespace {

// The entry for February is not used, because days_in answers for month 2 before it looks here.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int days_in(int month, int year) {
  // Division by 4 is enough for 1980 to 2079: 2000 is a leap year, and the exceptions 1900 and
  // 2100 lie outside the range.
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  return kMonthDays[month - 1];
}

int valid(int month, int day, int year) {
  // The month is tested first, because days_in would index outside kMonthDays for month 0 or 13.
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in(month, year);
}

DateRecord empty_record(int16_t year) {
  DateRecord r;
  memset(&r, 0, sizeof r);
  r.weekday = -1;
  r.year = year;
  snprintf(r.serial_text, sizeof r.serial_text, "0");
  return r;
}

// Expects a date that valid has accepted; month and weekday are used as offsets into the name
// strings.
DateRecord full_record(int month, int day, int year) {
  DateRecord r = empty_record(0);
  r.month = static_cast<int16_t>(month);
  r.day = static_cast<int16_t>(day);
  r.year = static_cast<int16_t>(year);
  r.mmddyy = month * 10000 + day * 100 + year;
  r.yymmdd = year * 10000 + month * 100 + day;
  int before = 0;
  for (int m = 1; m < month; ++m) before += days_in(m, year);
  // (year + 3) / 4 counts the leap days of earlier years, with year 00 as a leap year. 12/31/99
  // gives 36135 + 25 + 334 + 31 = 36525.
  r.serial = year * 365 + (year + 3) / 4 + before + day;
  // The two centuries need different offsets. 1/1/00 has serial 1, so (1 + 6 - 1) % 7 = 6, a
  // Saturday; 3/15/95 has serial 34773, so 34779 % 7 = 3, a Wednesday.
  r.weekday = static_cast<int16_t>((r.serial + 6 - (year < 80 ? 1 : 0)) % 7);
  r.full_year = static_cast<int16_t>(year + 1900 + (year < 80 ? 100 : 0));
  r.days_in_month = static_cast<int16_t>(days_in(month, year));
  snprintf(r.text, sizeof r.text, "%02d/%02d/%02d", month, day, year);
  snprintf(r.mmddyy_text, sizeof r.mmddyy_text, "%02d%02d%02d", month, day, year);
  snprintf(r.yymmdd_text, sizeof r.yymmdd_text, "%02d%02d%02d", year, month, day);
  char serial[16];  // at most 36525, five digits
  snprintf(serial, sizeof serial, "%li", static_cast<long>(r.serial));
  // Copies five bytes and leaves the sixth as the zero that empty_record put there, so the text
  // stays terminated.
  memcpy(r.serial_text, serial, sizeof r.serial_text - 1);
  memcpy(r.weekday_name, "SunMonTueWedThuFriSat" + 3 * r.weekday, 3);
  memcpy(r.month_name, "JanFebMarAprMayJunJulAugSepOctNovDec" + 3 * (month - 1), 3);
  return r;
}

}  // namespace

int menu_split_date(char* out, const char* digits, int len_m, int len_d, int len_y,
                    int* month, int* day, int* year) {
  memcpy(out, "000000", 7);
  int n = static_cast<int>(strlen(digits));
  // If the lengths do not fit the digits, out stays "000000", and month 0 then fails the validity
  // check.
  if (len_m >= 0 && len_d >= 0 && len_y >= 0 && len_m <= 2 && len_d <= 2 && len_y <= 2 &&
      len_m + len_d + len_y == n) {
    // Copying so that each part ends at its second place keeps the leading zero: "31595" split 1,
    // 2, 2 becomes "031595".
    memcpy(out + 2 - len_m, digits, len_m);
    memcpy(out + 4 - len_d, digits + len_m, len_d);
    memcpy(out + 6 - len_y, digits + len_m + len_d, len_y);
  }
  *month = (out[0] - '0') * 10 + (out[1] - '0');
  *day = (out[2] - '0') * 10 + (out[3] - '0');
  *year = (out[4] - '0') * 10 + (out[5] - '0');
  return valid(*month, *day, *year);
}

DateRecord menu_parse_date(const char* text) {
  char digits[7];
  int count = 0;
  bool after_one = false, after_two = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      // Stops at a seventh digit, which would otherwise take the place of the terminator in
      // digits.
      if (count == 6) return empty_record(-1);
      digits[count++] = static_cast<char>(*p);
    } else if (*p > ' ' && *p != 127) {
      // Separators matter only after the first or second digit, where they can settle a five-digit
      // date. Blanks and control characters do not count as separators.
      if (count == 1) after_one = true;
      if (count == 2) after_two = true;
    }
  }
  digits[count] = 0;

  char out[7];
  int m = 0, d = 0, y = 0;
  switch (count) {
    case 4:
      if (menu_split_date(out, digits, 1, 1, 2, &m, &d, &y)) return full_record(m, d, y);
      return empty_record(-1);
    case 6:
      if (menu_split_date(out, digits, 2, 2, 2, &m, &d, &y)) return full_record(m, d, y);
      return empty_record(-1);
    case 5: {
      if (after_one != after_two) {
        // Exactly one separator fixes the month's length and leaves the day the rest of three
        // digits: "1/1295" is 1-12-95, "11/295" is 11-2-95.
        int lm = after_one ? 1 : 2;
        if (menu_split_date(out, digits, lm, 3 - lm, 2, &m, &d, &y)) return full_record(m, d, y);
        return empty_record(-1);
      }
      int m1, d1, y1, m2, d2, y2;
      int ok1 = menu_split_date(out, digits, 1, 2, 2, &m1, &d1, &y1);
      int ok2 = menu_split_date(out, digits, 2, 1, 2, &m2, &d2, &y2);
      // Without a clear separator both splits are tried. "11295" is valid as 1-12-95 and as
      // 11-2-95, so it is refused; "31595" is valid only as 3-15-95.
      if (ok1 && ok2) return empty_record(-2);
      if (ok1) return full_record(m1, d1, y1);
      if (ok2) return full_record(m2, d2, y2);
      return empty_record(-1);
    }
    default:
      return empty_record(-1);
  }
}
