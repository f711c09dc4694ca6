#include <gtest/gtest.h>

#include <cstring>

#include "services/colors.h"

namespace {

TEST(ColorFile, BuiltFileAndValidity) {
  uint8_t f[CFG_COLOR_FILE_SIZE];
  cfg_color_file_build(f, 1);
  EXPECT_EQ(f[0], 2);
  EXPECT_EQ(f[1], 0);
  EXPECT_TRUE(cfg_color_file_valid(f));
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(f[p * 32 + 1], p <= 4 ? p : 0) << p;
  EXPECT_EQ(f[3 * 32 + 2], 7);   // palette 3: instructions
  EXPECT_EQ(f[3 * 32 + 3], 39);  // palette 3: F-keys
  EXPECT_EQ(f[2 * 32 + 18], 110);
  cfg_color_file_build(f, 0);
  EXPECT_EQ(f[0], 1);

  // Each change that makes the file invalid.
  struct Case { int offset; uint8_t value; int selected; int valid; };
  const Case cases[] = {
      {0, 0, 0, 0},           // nothing selected
      {0, 9, 0, 0},           // past palette 8
      {1, 5, 1, 0},           // kind byte of block 0 out of range
      {4 * 32 + 1, 5, 1, 0},  // a palette of kind 5
      {8 * 32 + 1, 4, 1, 1},  // kind 4 is still a kind
      {6 * 32 + 1, 0, 6, 0},  // custom palette 6 selected but never created
      {6 * 32 + 1, 2, 6, 1},  // custom palette 6 created
      {2 * 32 + 1, 0, 2, 1},  // a built-in of kind 0 is not checked
  };
  for (const Case& k : cases) {
    cfg_color_file_build(f, 1);
    f[k.offset] = k.value;
    if (k.selected) f[0] = static_cast<uint8_t>(k.selected);
    EXPECT_EQ(cfg_color_file_valid(f), k.valid) << k.offset << "=" << int(k.value);
  }
}

}  // namespace
