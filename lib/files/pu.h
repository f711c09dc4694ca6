// Numeric and money conversions between values and fixed-width text.
//
// Money is kept in cents (U.S. dollars). When a local currency is in use
// (pu_local_currency set by start-up through pu_set_currency), amounts are
// shown as dollars x pu_currency_rate / pu_price_unit.
#pragma once

#include <cstdint>

// Currency globals, set once by start-up (pu_set_currency); defaults: no
// local currency, rate 1, unit 1.
extern int pu_local_currency;
extern double pu_currency_rate;  // local units per U.S. dollar
extern double pu_price_unit;     // display unit (1, 100, 1000, 0.01, ...)

// local: the currency name begins with a character above blank. A rate of 0
// or below, or one that is not a finite number, counts as no local currency
// (rate 1, unit 1); so does a unit that is not positive.
void pu_set_currency(int local, double rate, double unit);

// Whole numbers <-> right-aligned text of width characters (clamped 0..15).
int32_t pu_text_to_long(const char* text, int16_t width);
void pu_long_to_text(int32_t value, char* dest, int16_t width, int16_t min_digits);

// Numbers with implied decimals <-> text with a decimal point.
int32_t pu_text_to_scaled(const char* text, int16_t width, int16_t decimals);
void pu_scaled_to_text(int32_t value, char* dest, int16_t width, int16_t decimals);

// Cents -> money text of width characters in a static buffer (overwritten
// by the next call). marker: shown alone for a zero amount (0 = none).
const char* pu_money_text(int32_t cents, int16_t width, int16_t decimals, char marker);
// An amount in the display currency -> cents (U.S.).
int32_t pu_money_cents(double amount);
