// Date entry and date checks of the main menu: the user types 4 to 6 digits
// with or without separators; years 80-99 are 1980-1999, 00-79 2000-2079.
#pragma once

#include <cstdint>

// One parsed date. An invalid or ambiguous date has every text empty but
// serial_text "0", all numbers 0, weekday -1 and year -1 (invalid) or -2
// (ambiguous).
struct DateRecord {
  int32_t mmddyy;         // month x 10000 + day x 100 + year
  int32_t yymmdd;         // year x 10000 + month x 100 + day
  int32_t serial;         // day number; 1 January of year 00 is day 1
  int16_t weekday;        // 0 Sunday .. 6 Saturday
  int16_t month;          // 1..12
  int16_t day;            // 1..31
  int16_t year;           // two-digit year; -1 invalid, -2 ambiguous
  int16_t full_year;      // 1980..2079
  int16_t days_in_month;
  char text[9];           // "MM/DD/YY"
  char mmddyy_text[7];
  char yymmdd_text[7];
  char serial_text[6];
  char weekday_name[4];   // "Sun" .. "Sat"
  char month_name[4];     // "Jan" .. "Dec"
};

// Splits len_m + len_d + len_y digits into month, day and year (each part
// right-aligned into two places of out, which starts as "000000"). Returns 1
// when the result is a valid date. out holds at least 7 bytes.
int menu_split_date(char* out, const char* digits, int len_m, int len_d, int len_y,
                    int* month, int* day, int* year);

// Parses a typed date.
DateRecord menu_parse_date(const char* text);

// Runs the date entry field at (row, col) of the current window until a
// valid date or an empty exit (the caller tests the exit key).
DateRecord menu_enter_date(int row, int col, int maxlen, int minlen, const char* options);
