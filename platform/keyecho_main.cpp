// Test tool: draws a double-line box with a caption and shows the value of
// every key it receives, one a line, until 'q'. With the argument "poll" it
// takes the keys by polling in a busy loop, as a long scan does.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

void put(int row, int col, const char* text, uint8_t attr) {
  uint8_t* v = plat_video();
  for (int i = 0; text[i] && col + i < PLAT_COLS; i++) {
    v[(row * PLAT_COLS + col + i) * 2] = static_cast<uint8_t>(text[i]);
    v[(row * PLAT_COLS + col + i) * 2 + 1] = attr;
  }
}

void box(int top, int left, int bottom, int right, uint8_t attr) {
  uint8_t* v = plat_video();
  auto cell = [&](int r, int c, uint8_t ch) {
    v[(r * PLAT_COLS + c) * 2] = ch;
    v[(r * PLAT_COLS + c) * 2 + 1] = attr;
  };
  for (int c = left + 1; c < right; c++) {
    cell(top, c, 205);
    cell(bottom, c, 205);
  }
  for (int r = top + 1; r < bottom; r++) {
    cell(r, left, 186);
    cell(r, right, 186);
  }
  cell(top, left, 201);
  cell(top, right, 187);
  cell(bottom, left, 200);
  cell(bottom, right, 188);
}

}  // namespace

int main(int argc, char** argv) {
  const bool polling = argc > 1 && std::strcmp(argv[1], "poll") == 0;
  box(0, 0, 4, 39, 0x1E);
  put(2, 2, "Key echo: press keys, q ends", 0x1F);
  plat_cursor_set(PLAT_ROWS, 0);
  int line = 6;
  for (;;) {
    int k = 0;
    if (polling) {
      while (k == 0) k = plat_kbd_poll();
    } else {
      k = plat_kbd_wait();
    }
    if (k == 'q') break;
    char text[32];
    std::snprintf(text, sizeof text, "key %d   ", k);
    put(line, 2, text, 0x07);
    line = line >= PLAT_ROWS - 1 ? 6 : line + 1;
  }
  plat_exit(0);
}
