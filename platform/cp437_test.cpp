/*
 * Checks the code page 437 tables in both directions: from a byte to the UTF-8 text shown for it,
 * and from a code point back to its byte. The first test walks through all 256 bytes and then
 * compares a few known glyphs; the second sends bytes through both conversions and expects the
 * same byte back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/plat_internal.h"
#include "platform/platform.h"

namespace {

TEST(Cp437, EveryByteIsAPrintableGlyph) {
  std::set<std::string> seen;
  for (int c = 0; c < 256; c++) {
    const char* u = plat_cp437_utf8(static_cast<uint8_t>(c));
    ASSERT_GT(std::strlen(u), 0u) << c;
    for (const char* p = u; *p; p++) {
      const unsigned char b = static_cast<unsigned char>(*p);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << c << " writes a control byte";
    }
    // Byte 0 is left out because it shows as a space, the same glyph as byte 32.
    if (c != 0) {
      EXPECT_TRUE(seen.insert(u).second) << "byte " << c << " shares its glyph";
    }
  }
  EXPECT_STREQ(plat_cp437_utf8(0), " ");
  struct Case {
    int c;
    const char* utf8;
  } cases[] = {{1, "\u263a"},   {27, "\u2190"},  {127, "\u2302"}, {128, "\u00c7"},
               {155, "\u00a2"}, {179, "\u2502"}, {186, "\u2551"}, {201, "\u2554"},
               {205, "\u2550"}, {219, "\u2588"}, {225, "\u00df"}, {255, "\u00a0"}};
  for (const Case& k : cases) EXPECT_STREQ(plat_cp437_utf8(static_cast<uint8_t>(k.c)), k.utf8) << k.c;
}

TEST(Cp437, TypedCharactersMapBack) {
  for (int c = 32; c < 256; c++) {
    if (c == 127) continue;
    EXPECT_EQ(plat_cp437_from_codepoint(plat_cp437_codepoint(static_cast<uint8_t>(c))), c) << c;
  }
  EXPECT_EQ(plat_cp437_from_codepoint(0x20AC), -1);  // the euro sign is not in the code page
  // Byte 27 shows as an arrow, but the escape control code itself must not map to it.
  EXPECT_EQ(plat_cp437_from_codepoint(0x1B), -1);
}

}  // namespace
