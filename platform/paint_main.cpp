// Test tool for the terminal writer: draws all 256 characters and a few
// attributes, then changes one cell per key: 'A' at 10,10 becomes 'B',
// then 'C'; the third key ends the program.
#include "platform/platform.h"

namespace {

void put(int row, int col, uint8_t ch, uint8_t attr) {
  uint8_t* v = plat_video();
  v[(row * PLAT_COLS + col) * 2] = ch;
  v[(row * PLAT_COLS + col) * 2 + 1] = attr;
}

}  // namespace

int main() {
  const char* text = "\x1b[2J\x9b" "31m";  // must show as glyphs, never act
  for (int i = 0; text[i]; i++) put(0, i, static_cast<uint8_t>(text[i]), 0x1F);
  for (int c = 0; c < 256; c++) put(2 + c / 64, c % 64, static_cast<uint8_t>(c), 0x07);
  put(10, 10, 'A', 0x4E);
  put(11, 0, 'R', 0x70);
  put(11, 1, 'U', 0x01);
  put(11, 2, 'H', 0x0F);
  put(11, 3, 'K', 0x87);
  plat_cursor_set(PLAT_ROWS, 0);
  plat_kbd_wait();
  put(10, 10, 'B', 0x4E);
  plat_kbd_wait();
  put(10, 10, 'C', 0x4E);
  plat_cursor_set(12, 5);
  plat_kbd_wait();
  plat_exit(0);
}
