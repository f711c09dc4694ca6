// Helpers for the in-process tests of the screen layer (headless backend).
#pragma once

#include <string>

#include "lib/screen/screen.h"
#include "platform/platform.h"

// A fresh headless screen and a screen layer that initialises again.
inline void screen_test_reset() {
  plat_test_reset();
  vid_test_forget();
  ent_insert_mode('I');
  ent_preset("%s", "");
}

inline char screen_test_glyph(uint8_t c) {
  switch (c) {
    case 201: case 187: case 200: case 188: return '+';
    case 205: return '=';
    case 186: return '|';
    case 249: return '.';
    case 0: return ' ';
    default: return c < 32 || c > 126 ? '?' : (char)c;
  }
}

// Row r of the screen as text (frame glyphs as + = |, the filler as '.').
inline std::string screen_test_row(int r, int from = 0, int to = PLAT_COLS - 1) {
  std::string s;
  for (int c = from; c <= to; c++) s += screen_test_glyph(plat_video()[(r * PLAT_COLS + c) * 2]);
  return s;
}

inline int screen_test_attr(int r, int c) { return plat_video()[(r * PLAT_COLS + c) * 2 + 1]; }
inline int screen_test_char(int r, int c) { return plat_video()[(r * PLAT_COLS + c) * 2]; }

// The hardware cursor as "row,col" or "off".
inline std::string screen_test_cursor() {
  int r = 0, c = 0;
  plat_cursor_get(&r, &c);
  if (r >= PLAT_ROWS) return "off";
  return std::to_string(r) + "," + std::to_string(c);
}
