// Text output into the current window, with the screen control codes.
#include <cstdio>

#include "lib/screen/vid.h"
#include "platform/platform.h"

namespace {

// Interprets a byte string as glyphs and control codes and writes character and attribute pairs
// straight into video memory. vid_put_text_len loads the current window's relative cursor and its
// attribute into an Out with absolute coordinates, runs the codes on it and stores it back, so
// both carry over to the next call; the printf forms format first and end there. Wraps and scrolls
// are deferred: col may stand at right + 1 and row at bottom + 1 until settle resolves them, so
// filling the last cell does not scroll the window.
struct Out {
  int top, bottom, left, right;
  int row, col;  // absolute
  int attr;
};

uint8_t* cell(int row, int col) { return plat_video() + (row * PLAT_COLS + col) * 2; }

// Brings a pending wrap or scroll, or a position outside the window, back
// onto a cell of the window.
void settle(Out& o) {
  if (o.col < o.left) o.col = o.left;
  if (o.col > o.right) {
    o.col = o.left;
    o.row++;
  }
  if (o.row < o.top) {
    o.row = o.top;
    o.col = o.left;
  }
  if (o.row > o.bottom) {
    vid_scroll_rect(o.top, o.bottom, o.left, o.right, 1, o.attr);
    o.row = o.bottom;
    o.col = o.left;
  }
}

// Blanks cells of one row inside the window; a row outside it (the pending
// scroll row) is not painted.
void blank(const Out& o, int row, int from, int to) {
  if (row < o.top || row > o.bottom) return;
  if (from < o.left) from = o.left;
  if (to > o.right) to = o.right;
  for (int c = from; c <= to; c++) {
    uint8_t* p = cell(row, c);
    p[0] = ' ';
    p[1] = (uint8_t)o.attr;
  }
}

void put(Out& o, uint8_t ch) {
  if (o.col > o.right || o.row > o.bottom) settle(o);
  uint8_t* p = cell(o.row, o.col);
  p[0] = ch;
  p[1] = (uint8_t)o.attr;
  o.col++;
}

}  // namespace

void vid_put_text_len(const char* text, int len) {
  int n = vid_current_window();
  if (!text) return;
  WindowEntry& e = vid_window_table[n];
  if (e.bottom < e.top || e.right < e.left) return;
  Out o{e.top, e.bottom, e.left, e.right, e.top + e.cur_row, e.left + e.cur_col, e.attr};
  int sound = vid_sound(-1);
  const auto* s = (const unsigned char*)text;
  for (int i = 0; len < 0 || i < len; i++) {
    unsigned char ch = s[i];
    if (ch == 0) break;
    // With an explicit length a NUL can be an operand, so the bytes 16, 0 select attribute 0;
    // without one, NUL is the terminator.
    bool has_operand = len < 0 ? s[i + 1] != 0 : i + 1 < len;
    switch (ch) {
      case 7:
        if (sound) plat_beep();
        break;
      case 8:
        if (o.col > o.left) {
          o.col--;
          blank(o, o.row, o.col, o.col);
        } else if (o.row > o.top) {
          o.row--;
          o.col = o.right;
          blank(o, o.row, o.col, o.col);
        }
        break;
      case 9:
        // Stops are multiples of 8 from the window's left edge: 3 goes to 8, while 8 in a
        // ten-column window stops at 9, the last column, which is left unpainted.
        settle(o);
        while (o.col < o.right) {
          blank(o, o.row, o.col, o.col);
          o.col++;
          if ((o.col - o.left) % 8 == 0) break;
        }
        break;
      case 10:
        // Returning to the left first cancels a pending wrap, so a full row plus newline advances
        // one row, not two; settle then performs a scroll still owed by an earlier newline.
        o.col = o.left;
        settle(o);
        o.row++;
        break;
      case 11:
        o.row = o.top;
        o.col = o.left;
        break;
      case 12:
        vid_scroll_rect(o.top, o.bottom, o.left, o.right, 0, o.attr);
        o.row = o.top;
        o.col = o.left;
        break;
      case 13:
        o.col = o.left;
        break;
      case 14:
        blank(o, o.row, o.col, o.right);
        break;
      case 15:
        blank(o, o.row, o.col, o.right);
        for (int r = o.row + 1; r <= o.bottom; r++) blank(o, r, o.left, o.right);
        break;
      case 16:
        if (!has_operand) goto done;  // a switch without its attribute ends the text
        o.attr = s[++i];
        break;
      case 27:
        if (!has_operand) goto done;
        ch = s[++i];
        if (ch < 32) put(o, ch);
        break;
      case 28:
        // From a pending wrap the move counts from the next row's first column and ends in its
        // second.
        if (o.col > o.right) {
          settle(o);
          if (o.col < o.right) o.col++;
        } else if (o.col < o.right) {
          o.col++;
        }
        break;
      case 29:
        if (o.col > o.left) o.col--;
        break;
      case 30:
        if (o.row > o.top) o.row--;
        break;
      case 31:
        if (o.row < o.bottom) o.row++;
        break;
      default:
        if (ch >= 32) put(o, ch);
        break;
    }
  }
done:
  // A pending wrap is stored as the start of the next row, but a pending scroll stays as bottom +
  // 1: a newline on the last of three rows saves row 3.
  if (o.col < o.left) o.col = o.left;
  if (o.col > o.right) {
    o.col = o.left;
    o.row++;
  }
  if (o.row < o.top) {
    o.row = o.top;
    o.col = o.left;
  }
  if (o.row > o.bottom + 1) {
    o.row = o.bottom + 1;
    o.col = o.left;
  }
  e.cur_row = (uint8_t)(o.row - o.top);
  e.cur_col = (uint8_t)(o.col - o.left);
  e.attr = (uint8_t)o.attr;
  vid_locate(-1, -1);
  vid_cursor_visible(-1);
  plat_refresh(false);
}

void vid_put_text(const char* text) { vid_put_text_len(text, -1); }

void vid_vprintf(const char* fmt, va_list args) {
  static char buffer[VID_PRINT_MAX + 1];
  if (!fmt) return;
  // vsnprintf reports the full length even when it cuts the text, hence the cap below. Passing a
  // count on lets a %c of 0 act as an operand.
  int n = vsnprintf(buffer, sizeof buffer, fmt, args);
  if (n < 0) return;
  if (n > VID_PRINT_MAX) n = VID_PRINT_MAX;  // cut, never past the buffer
  vid_put_text_len(buffer, n);
}

void vid_printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vid_vprintf(fmt, args);
  va_end(args);
}

void vid_printf_at(int row, int col, const char* fmt, ...) {
  vid_locate(row, col);
  va_list args;
  va_start(args, fmt);
  vid_vprintf(fmt, args);
  va_end(args);
}

int vid_beep() {
  vid_put_text("\a");
  return vid_sound(-1);
}

void vid_clear_to_col(int col) {
  int n = vid_current_window();
  if (col < 0) return;
  const WindowEntry& e = vid_window_table[n];
  // col is an exclusive, window-relative limit: with 78 columns, the cursor at 10 and col 200, 68
  // blanks are written. They go through the normal output, so the cursor moves, and clearing to
  // the full width leaves it on the next row.
  int limit = col;
  if (limit > e.right - e.left + 1) limit = e.right - e.left + 1;
  if (limit > 132) limit = 132;
  int from = e.cur_col;
  if (from >= limit) return;
  char blanks[133];
  int count = limit - from;
  for (int i = 0; i < count; i++) blanks[i] = ' ';
  vid_put_text_len(blanks, count);
}
