// Decoding rules of the book catalog fields.
#include "services/bookcat.h"

int32_t cat_price_cents(const MiscRecord& m) {
  // Each unsigned byte widens to int before its shift, so a top byte of 0xFF still gives a
  // positive price.
  return static_cast<int32_t>(m.price[0] | (m.price[1] << 8) | (m.price[2] << 16));
}

int cat_publication_year(int8_t year_byte, int earliest_allowed) {
  if (year_byte < 0 || year_byte > 99) return -1;
  // 99 with an earliest year of 1900 starts at 1899, is too early by one, and becomes 1999.
  int year = 1800 + year_byte;
  while (year < earliest_allowed) year += 100;
  return year;
}

void cat_reading_level_text(int8_t level, char out[4]) {
  if (level >= 10 && level <= 99) {
    out[0] = static_cast<char>('0' + level / 10);
    out[1] = '.';
    out[2] = static_cast<char>('0' + level % 10);
  } else {
    out[0] = out[1] = out[2] = ' ';
  }
  out[3] = '\0';
}
