/*
 * Checks the catalog's offset arithmetic and field decoders against fixed values, picked where a
 * rule changes: the first title, a high top price byte, unknown years, century steps and the
 * limits of the reading level.
 */
#include "services/bookcat.h"

#include <gtest/gtest.h>

TEST(BookCatalog, TitleNumbersAndOffsets) {
  EXPECT_EQ(cat_title_number(0), 1);
  EXPECT_EQ(cat_title_number(240), 11);
  EXPECT_EQ(cat_misc_offset(11), 240);
}

TEST(BookCatalog, FieldDecoding) {
  MiscRecord m{};
  // Low byte first: 0x10 + 0x27 * 256 = 16 + 9984 = 10000 cents.
  m.price[0] = 0x10;
  m.price[1] = 0x27;
  m.price[2] = 0x00;
  EXPECT_EQ(cat_price_cents(m), 10000);
  m.price[2] = 0xFF;  // the top byte is not a sign
  EXPECT_EQ(cat_price_cents(m), 0xFF2710);

  struct { int byte, earliest, year; } years[] = {
      {95, 1899, 1995}, {0, 1899, 1900}, {120, 1899, -1}, {-3, 1899, -1}, {10, 1929, 2010}, {99, 1929, 1999}};
  for (auto& y : years) EXPECT_EQ(cat_publication_year(static_cast<int8_t>(y.byte), y.earliest), y.year) << y.byte;

  struct { int level; const char* text; } levels[] = {{45, "4.5"}, {10, "1.0"}, {99, "9.9"}, {9, "   "}, {0, "   "}, {-5, "   "}};
  for (auto& l : levels) {
    char out[4];
    cat_reading_level_text(static_cast<int8_t>(l.level), out);
    EXPECT_STREQ(out, l.text) << l.level;
  }

  // Easy and Large Print together are 0x28, which shares no bit with the mask 0xD6.
  EXPECT_TRUE(cat_is_nonfiction(CAT_CLASS_EASY | CAT_CLASS_LARGE_PRINT));
  EXPECT_FALSE(cat_is_nonfiction(CAT_CLASS_BIOGRAPHY));
  EXPECT_FALSE(cat_is_nonfiction(CAT_CLASS_FICTION | CAT_CLASS_EASY));
}
