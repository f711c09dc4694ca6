// Numeric and money conversions.
#include "lib/files/pu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int pu_local_currency = 0;
double pu_currency_rate = 1.0;
double pu_price_unit = 1.0;

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The first width characters of text, blank-padded, NUL-ended.
void field(const char* text, int width, char out[16]) {
  int i = 0;
  if (text != nullptr)
    for (; i < width && text[i] != 0; i++) out[i] = text[i];
  for (; i < width; i++) out[i] = ' ';
  out[width] = 0;
}

// Leading blanks, an optional sign, then digits up to the first non-digit.
int64_t parse_integer(const char* s) {
  while (*s == ' ' || *s == '\t') s++;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; s++) v = v * 10 + (*s - '0');  // at most 15 digits
  return neg ? -v : v;
}

// The largest magnitude of the value's sign that prints in `room`
// characters: a too-wide value fills its field with nines.
int64_t widest(int64_t v, int room) {
  int digits = v < 0 ? room - 1 : room;
  if (digits < 1) return 0;
  int64_t m = 1;
  for (int i = 0; i < digits && i < 18; i++) m *= 10;
  return v < 0 ? -(m - 1) : m - 1;
}

}  // namespace

void pu_set_currency(int local, double rate, double unit) {
  if (!local || !std::isfinite(rate) || !(rate > 0) || !std::isfinite(unit) || !(unit > 0)) {
    pu_local_currency = 0;
    pu_currency_rate = 1.0;
    pu_price_unit = 1.0;
    return;
  }
  pu_local_currency = 1;
  pu_currency_rate = rate;
  pu_price_unit = unit;
}

int32_t pu_text_to_long(const char* text, int16_t width) {
  char buf[16];
  field(text, clamp(width, 0, 15), buf);
  return saturate(parse_integer(buf));
}

void pu_long_to_text(int32_t value, char* dest, int16_t width, int16_t min_digits) {
  int w = clamp(width, 0, 15);
  int d = clamp(min_digits, 0, w);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%*.*li", w, d, static_cast<long>(value));
  std::memcpy(dest, buf, static_cast<size_t>(w));
}

int32_t pu_text_to_scaled(const char* text, int16_t width, int16_t decimals) {
  int w = clamp(width, 2, 15);
  int n = clamp(decimals, 0, w - 1);
  char buf[16];
  field(text, w, buf);
  int moved = 0;
  char* dot = std::strchr(buf, '.');
  if (dot != nullptr) {
    // Digits after the point move over it; surplus digits are dropped.
    char* src = dot + 1;
    char* dst = dot;
    while (moved < n && *src >= '0' && *src <= '9') {
      *dst++ = *src++;
      moved++;
    }
    *dst = 0;
  }
  int64_t v = parse_integer(buf);
  for (int i = moved; i < n; i++) v *= 10;
  return saturate(v);
}

void pu_scaled_to_text(int32_t value, char* dest, int16_t width, int16_t decimals) {
  int w = clamp(width, 2, 15);
  int d = clamp(decimals, 0, w - 1);
  if (value == 0) {
    std::memset(dest, ' ', static_cast<size_t>(w));
    return;
  }
  char buf[48];
  int64_t v = value;
  int len = std::snprintf(buf, sizeof buf, "%*.*lli", w - 1, d, static_cast<long long>(v));
  if (len > w - 1) {
    v = widest(v, w - 1);
    std::snprintf(buf, sizeof buf, "%*.*lli", w - 1, d, static_cast<long long>(v));
  }
  // buf holds w - 1 characters; the last d move right behind a point.
  std::memcpy(dest, buf, static_cast<size_t>(w - 1 - d));
  dest[w - 1 - d] = '.';
  std::memcpy(dest + w - d, buf + (w - 1 - d), static_cast<size_t>(d));
}

const char* pu_money_text(int32_t cents, int16_t width, int16_t decimals, char marker) {
  static char text[64];
  int w = clamp(width, 0, 40);
  int d = clamp(decimals, 0, 9);
  double x = cents;
  if (pu_local_currency)
    x = x * pu_currency_rate / pu_price_unit;
  else
    d = 2;
  if (cents == 0 && marker != 0) {
    std::memset(text, ' ', static_cast<size_t>(w));
    text[w] = 0;
    int at = w - d - 1 - (d > 0 ? 1 : 0);
    if (at < 0) at = 0;
    if (w > 0) text[at] = marker;
    return text;
  }
  int len = std::snprintf(text, sizeof text, "%*.*f", w, d, x / 100.0);
  // Width 0 asks for no minimum width: the text is as long as the amount.
  if (len < 0 || (w > 0 && len > w)) {
    // Too wide for its field: the widest value of that sign.
    int int_room = w - (d > 0 ? d + 1 : 0);
    int64_t whole = widest(x < 0 ? -1 : 1, int_room);
    if (int_room < 1 || (x < 0 && int_room < 2)) {
      std::memset(text, '*', static_cast<size_t>(w));
      text[w] = 0;
      return text;
    }
    char frac[16];
    std::memset(frac, '9', static_cast<size_t>(d));
    frac[d] = 0;
    std::snprintf(text, sizeof text, "%*lli%s%s", int_room, static_cast<long long>(whole),
                  d > 0 ? "." : "", frac);
  }
  return text;
}

int32_t pu_money_cents(double amount) {
  if (!std::isfinite(amount)) return 0;
  if (pu_local_currency) amount = amount * pu_price_unit / pu_currency_rate;
  // Negative amounts round as their magnitude does.
  double c = std::fabs(amount) * 100.0 + 0.25;
  if (c > 2147483647.0) c = 2147483647.0;
  int64_t v = static_cast<int64_t>(c);
  return static_cast<int32_t>(amount < 0 ? -v : v);
}
