// Video memory, hardware cursor and the BIOS data area bytes of the adapter.
#include <cstring>

#include "platform/plat_internal.h"

namespace {

// Two bytes per cell, character then attribute, row by row: a cell starts at 2 * (row * PLAT_COLS
// + col).
uint8_t g_cells[PLAT_ROWS * PLAT_COLS * 2];
PlatCursor g_cursor = {0, 0, 6, 7};
// Either 3 (colour) or 7 (monochrome); plat_set_video_mode turns any other number into 3.
int g_mode = 3;

}  // namespace

// Unlike plat_video, these two accessors do not call plat_ensure_init; they give the state as it
// stands.
PlatCursor& plat_cursor_state() { return g_cursor; }
uint8_t* plat_cells() { return g_cells; }

// The cursor shape follows g_mode, so the mode has to be set before blanking.
void plat_video_blank() {
  for (int i = 0; i < PLAT_ROWS * PLAT_COLS; i++) {
    g_cells[2 * i] = ' ';
    g_cells[2 * i + 1] = 0x07;
  }
  g_cursor.row = 0;
  g_cursor.col = 0;
  // The shapes a PC BIOS sets for the text modes.
  g_cursor.start = g_mode == 7 ? 11 : 6;
  g_cursor.end = g_mode == 7 ? 12 : 7;
}

void plat_set_video_mode(int mode) { g_mode = mode == 7 ? 7 : 3; }

uint8_t* plat_video() {
  plat_ensure_init();
  return g_cells;
}

int plat_video_mode() {
  plat_ensure_init();
  return g_mode;
}

uint8_t plat_bios_byte(unsigned offset) {
  plat_ensure_init();
  switch (offset) {
    case 0x10:  // equipment: initial video mode 80x25 colour (0x20) or mono (0x30)
      return g_mode == 7 ? 0x30 : 0x20;
    case 0x49:
      return static_cast<uint8_t>(g_mode);
    case 0x4A:
      return PLAT_COLS;
    case 0x50:
      return static_cast<uint8_t>(g_cursor.col);
    case 0x51:
      return static_cast<uint8_t>(g_cursor.row);
    case 0x60:
      return static_cast<uint8_t>(g_cursor.end);
    case 0x61:
      return static_cast<uint8_t>(g_cursor.start);
    case 0x84:
      return PLAT_ROWS - 1;
    case 0x87:  // EGA information: present only on a colour display
      return g_mode == 7 ? 0 : 0x60;
    default:
      return 0;
  }
}

uint16_t plat_bios_word(unsigned offset) {
  // Low byte first, as on the PC: at 0x50, column 5 and row 2 give 0x0205.
  return static_cast<uint16_t>(plat_bios_byte(offset) | (plat_bios_byte(offset + 1) << 8));
}

void plat_cursor_set(int row, int col) {
  plat_ensure_init();
  if (row < 0) row = 0;
  // PLAT_ROWS itself, one below the last row, is allowed: paint hides the cursor there. Columns
  // have no such value and stop at the last one.
  if (row > PLAT_ROWS) row = PLAT_ROWS;
  if (col < 0) col = 0;
  if (col >= PLAT_COLS) col = PLAT_COLS - 1;
  g_cursor.row = row;
  g_cursor.col = col;
}

void plat_cursor_get(int* row, int* col) {
  plat_ensure_init();
  if (row) *row = g_cursor.row;
  if (col) *col = g_cursor.col;
}

void plat_cursor_shape_set(int start_line, int end_line) {
  plat_ensure_init();
  // Kept to a byte, as plat_bios_byte returns it. paint draws a block when end is at least 3 above
  // start: 0 to 7 is one, 6 to 7 is not.
  g_cursor.start = start_line & 0xFF;
  g_cursor.end = end_line & 0xFF;
}

void plat_cursor_shape_get(int* start_line, int* end_line) {
  plat_ensure_init();
  if (start_line) *start_line = g_cursor.start;
  if (end_line) *end_line = g_cursor.end;
}
