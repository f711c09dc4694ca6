// The window stack over the 80x25 text screen.
#include "lib/screen/vid.h"

#include <cstring>

#include "lib/screen/txt.h"
#include "platform/platform.h"

// Keeps a stack of overlapping windows on the text screen by writing straight into the platform's
// video memory. The window calls go through vid_current_window, whose first call runs initialise
// and fills entry 0 from the hardware state. Opening takes the entry above the current one, saves
// the cells it will cover, clears them, draws the frame and makes the entry current; closing
// undoes this and hands cursor position, shape and visibility back to the window below. Relative
// coordinates are made absolute and end in the clamped rectangle routines, while vid_set_cursor
// keeps the cached hardware cursor and the platform in step.
uint8_t vid_role[VID_ROLE_END];
uint8_t vid_adapter_ega, vid_adapter_colour, vid_adapter_mono;
// Each entry owns its save buffer. A zero rows field marks an entry as free: initialise and
// vid_open_window store the screen height there, and vid_window_reset zeroes it.
WindowEntry vid_window_table[VID_MAX_WINDOWS + 1];

namespace {

bool g_init = false;
// Survives vid_test_forget, so the exit handler is registered once per process however often the
// layer is initialised again.
bool g_handler_registered = false;
int g_current = 0;
int g_sound = 1;

bool g_adapter_known = false;

// While this is false the next vid_get_mode reads the platform; the starting values below already
// hold the fixed screen size that clamping relies on.
bool g_mode_known = false;
int g_mode = 3, g_page = 0, g_segment = 0xB800, g_rows = PLAT_ROWS, g_cols = PLAT_COLS;

// Hardware cursor as last set or read; row and column stay remembered while
// the cursor is hidden (the hardware then sits on the row below the screen).
bool g_cursor_known = false;
int g_cur_row = 0, g_cur_col = 0, g_cur_visible = 1, g_cur_start = 6, g_cur_end = 7;

// Set by the first vid_cursor_shape, which records the default shape before it applies its own.
bool g_shape_known = false;
// Makes a second run of the exit handler do nothing, as when it is called directly and then again
// at program exit.
bool g_exit_ran = false;
int g_shape_start = 7, g_shape_end = 7;

// Roles 2..18 for colour and for monochrome adapters.
const uint8_t kColourRoles[VID_ROLE_COUNT] = {0x00, 0x4F, 0x1F, 0x00, 0x00, 0x00,
                                              0x2E, 0xEF, 0x07, 0x70, 0x0A, 0x70,
                                              0x6E, 0x4E, 0x4E, 0x6E, 0x6E};
const uint8_t kMonoRoles[VID_ROLE_COUNT] = {0x00, 0x09, 0x0F, 0x00, 0x00, 0x00,
                                            0x70, 0x8F, 0x07, 0x70, 0x07, 0x70,
                                            0x01, 0x07, 0x01, 0x07, 0x01};

// Same order as WindowEntry::border_chars, so it can be copied whole or picked from by index.
const uint8_t kDoubleFrame[8] = {205, 205, 186, 186, 201, 187, 200, 188};

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

void read_cursor() {
  int r = 0, c = 0, s = 0, e = 0;
  plat_cursor_get(&r, &c);
  // The high byte is the start line and the low byte the end line: 0x0607 gives 6 and 7.
  uint16_t shape = plat_bios_word(0x60);
  s = shape >> 8;
  e = shape & 0xFF;
  g_cur_visible = 1;
  if (r < 0 || r >= g_rows) {  // parked below the screen: hidden
    // A parked cursor no longer tells its former row, so the last screen row stands in and the
    // cached row stays a valid coordinate.
    r = g_rows - 1;
    g_cur_visible = 0;
  }
  g_cur_row = r;
  g_cur_col = clampi(c, 0, g_cols - 1);
  g_cur_start = s;
  g_cur_end = e;
  g_cursor_known = true;
}

// Clamps a rectangle to the screen; false when it is empty. An inverted
// rectangle is empty whatever clamping would make of it.
bool clamp_screen(int& top, int& bottom, int& left, int& right) {
  if (bottom < top || right < left) return false;
  // An ordered rectangle that lies wholly off the screen is not empty: rows 30 to 40 both clamp to
  // 24 and select the last row.
  top = clampi(top, 0, g_rows - 1);
  bottom = clampi(bottom, 0, g_rows - 1);
  left = clampi(left, 0, g_cols - 1);
  right = clampi(right, 0, g_cols - 1);
  return true;
}

// Two bytes per cell, character first and attribute second: row 2, column 3 is at offset (2 * 80 +
// 3) * 2 = 326. There is no range check, so callers clamp first.
uint8_t* cell(int row, int col) { return plat_video() + (row * PLAT_COLS + col) * 2; }

WindowEntry& cur() { return vid_window_table[g_current]; }

int win_height(const WindowEntry& e) { return e.bottom - e.top + 1; }
int win_width(const WindowEntry& e) { return e.right - e.left + 1; }

// Moves the hardware cursor to the current window's cursor.
void sync_cursor() {
  const WindowEntry& e = cur();
  // The -1 arguments keep visibility and shape. When the window's cursor is one past the last
  // screen row, that row is out of range and the hardware row stays where it was.
  vid_set_cursor(e.top + e.cur_row, e.left + e.cur_col, -1, -1, -1, nullptr, nullptr,
                 nullptr, nullptr, nullptr);
}

void initialise() {
  g_init = true;
  if (!g_handler_registered) {
    plat_atexit(vid_exit_handler);
    g_handler_registered = true;
  }
  // Must come before the role copy, which picks its table by the colour flag set here.
  vid_detect_adapter(1);
  memcpy(&vid_role[VID_ROLE_FIRST], vid_adapter_colour ? kColourRoles : kMonoRoles,
         VID_ROLE_COUNT);
  for (int n = 0; n <= VID_MAX_WINDOWS; n++) vid_window_reset(n);
  g_current = 0;
  int mode = 0, page = 0, segment = 0, rows = 0, cols = 0;
  // Comes before the cursor is read, because read_cursor compares the row with g_rows to recognise
  // a hidden cursor.
  vid_get_mode(1, &mode, &page, &segment, &rows, &cols);
  int row = 0, col = 0, start = 0, end = 0;
  vid_get_cursor(1, &row, &col, &start, &end);
  WindowEntry& e = vid_window_table[0];
  e.mode = (uint8_t)mode;
  e.page = (uint8_t)page;
  e.segment = (uint16_t)segment;
  e.rows = (uint8_t)rows;
  e.cols = (uint8_t)cols;
  e.cur_row = (uint8_t)row;
  e.cur_col = (uint8_t)col;
  e.cur_start = (uint8_t)start;
  e.cur_end = (uint8_t)end;
  // The entry and the hardware have to agree, so the cursor is marked hidden here and parked by
  // the next call; the row and column just read are kept.
  e.cur_visible = 0;
  vid_set_cursor(-1, -1, 0, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  e.top = 0;
  e.bottom = (uint8_t)(rows - 1);
  e.left = 0;
  e.right = (uint8_t)(cols - 1);
  // Window 0 has no border, so its outer rectangle equals its interior.
  e.save_top = e.top;
  e.save_bottom = e.bottom;
  e.save_left = e.left;
  e.save_right = e.right;
  e.attr = vid_role[VID_ROLE_MSG_BACKGROUND];
}

}  // namespace

void vid_set_roles(const uint8_t attr[VID_ROLE_COUNT]) {
  // Forces initialisation first; otherwise the first window call would overwrite the caller's
  // roles with the adapter defaults.
  vid_current_window();
  memcpy(&vid_role[VID_ROLE_FIRST], attr, VID_ROLE_COUNT);
}

void vid_test_forget() {
  for (int n = 0; n <= VID_MAX_WINDOWS; n++) {
    // Buffers must be freed before the memset below wipes the only pointers to them.
    if (vid_window_table[n].save) mem_free_far(vid_window_table[n].save);
  }
  memset(vid_window_table, 0, sizeof vid_window_table);
  memset(vid_role, 0, sizeof vid_role);
  g_init = false;
  g_current = 0;
  g_sound = 1;
  g_adapter_known = g_mode_known = g_cursor_known = g_shape_known = false;
  g_exit_ran = false;
}

int vid_detect_adapter(int force) {
  if (!g_adapter_known || force) {
    uint8_t ega = plat_bios_byte(0x87);
    uint8_t equipment = plat_bios_byte(0x10);
    if (ega != 0) {
      vid_adapter_ega = vid_adapter_colour = vid_adapter_mono = 1;
    } else {
      vid_adapter_ega = 0;
      // Both bits of the mask must be set for monochrome: 0x30 selects it, while 0x20 or 0x10
      // gives colour.
      vid_adapter_mono = (equipment & 0x30) == 0x30;
      vid_adapter_colour = !vid_adapter_mono;
    }
    g_adapter_known = true;
  }
  return vid_adapter_colour;
}

int vid_get_mode(int force, int* mode, int* page, int* segment, int* rows, int* cols) {
  if (!g_mode_known || force) {
    g_mode = plat_video_mode();
    g_page = 0;
    // The page is fixed at 0, so the product is 0 and every mode except 7 gives 0xB800.
    g_segment = g_mode == 7 ? 0xB000 : 0xB800 + g_page * ((g_mode <= 1) ? 128 : 256);
    g_rows = PLAT_ROWS;
    g_cols = PLAT_COLS;
    g_mode_known = true;
  }
  if (mode) *mode = g_mode;
  if (page) *page = g_page;
  if (segment) *segment = g_segment;
  if (rows) *rows = g_rows;
  if (cols) *cols = g_cols;
  return g_mode;
}

void vid_get_cursor(int force, int* row, int* col, int* start, int* end) {
  if (!g_cursor_known || force) read_cursor();
  if (row) *row = g_cur_row;
  if (col) *col = g_cur_col;
  if (start) *start = g_cur_start;
  if (end) *end = g_cur_end;
}

void vid_set_cursor(int row, int col, int visible, int start, int end, int* out_row,
                    int* out_col, int* out_visible, int* out_start, int* out_end) {
  if (!g_cursor_known) read_cursor();
  // Out-of-range values fall back to the cache one by one, so a bad row does not discard a good
  // column.
  int r = (row >= 0 && row < g_rows) ? row : g_cur_row;
  int c = (col >= 0 && col < g_cols) ? col : g_cur_col;
  int v = visible < 0 ? g_cur_visible : (visible > 1 ? 1 : visible);
  int s = (start >= 0 && start <= 255) ? start : g_cur_start;
  int e = (end >= 0 && end <= 255) ? end : g_cur_end;
  if (r != g_cur_row || c != g_cur_col || v != g_cur_visible) {
    // Hiding parks the cursor on row g_rows, one below the screen, while the wanted row is still
    // remembered in g_cur_row. The call is skipped when nothing changed.
    plat_cursor_set(v ? r : g_rows, c);
  }
  if (s != g_cur_start || e != g_cur_end) plat_cursor_shape_set(s, e);
  g_cur_row = r;
  g_cur_col = c;
  g_cur_visible = v;
  g_cur_start = s;
  g_cur_end = e;
  if (out_row) *out_row = r;
  if (out_col) *out_col = c;
  if (out_visible) *out_visible = v;
  if (out_start) *out_start = s;
  if (out_end) *out_end = e;
}

int vid_current_window() {
  // Initialisation is lazy, so callers need no start-up call, but they must come through here
  // before using the table or the roles.
  if (!g_init) initialise();
  return g_current;
}

int vid_window_index(int n, int* current) {
  vid_current_window();
  int ok = 0;
  // Only an entry in use (window 0 or an opened window) can become current.
  if (n >= 0 && n <= VID_MAX_WINDOWS && vid_window_table[n].rows != 0) {
    // Only the index changes; the hardware cursor stays put until a later call such as vid_locate
    // or vid_cursor_visible moves it.
    g_current = n;
    ok = 1;
  }
  if (current) *current = g_current;
  return ok;
}

void vid_window_reset(int n) {
  if (n < 0 || n > VID_MAX_WINDOWS) return;
  // Frees the buffer before the memset clears its pointer. A caller that has already freed it must
  // have set save to null, or it would be freed twice.
  if (vid_window_table[n].save) mem_free_far(vid_window_table[n].save);
  memset(&vid_window_table[n], 0, sizeof(WindowEntry));
}

// These read the copy in the window's entry, passed up from the window below at opening, so a
// forced vid_get_mode does not alter them.
int vid_mode() { return vid_window_table[vid_current_window()].mode; }
int vid_page() { return vid_window_table[vid_current_window()].page; }
int vid_segment() { return vid_window_table[vid_current_window()].segment; }
int vid_rows() { return vid_window_table[vid_current_window()].rows; }
int vid_cols() { return vid_window_table[vid_current_window()].cols; }

void vid_save_rect(uint8_t* dst, int top, int bottom, int left, int right) {
  vid_current_window();
  if (!dst || !clamp_screen(top, bottom, left, right)) return;
  // Rows are packed at the clamped width: columns 78 to 99 become 78 and 79, or 4 bytes a row. dst
  // needs room for the clamped rectangle only.
  int bytes = (right - left + 1) * 2;
  for (int r = top; r <= bottom; r++, dst += bytes) memcpy(dst, cell(r, left), bytes);
}

void vid_restore_rect(int top, int bottom, int left, int right, const uint8_t* src) {
  vid_current_window();
  // The source is read at the clamped width too, so a buffer fits only a rectangle that has the
  // same size after clamping.
  if (!src || !clamp_screen(top, bottom, left, right)) return;
  int bytes = (right - left + 1) * 2;
  for (int r = top; r <= bottom; r++, src += bytes) memcpy(cell(r, left), src, bytes);
}

void vid_fill_rect(int top, int bottom, int left, int right, int ch, int attr) {
  vid_current_window();
  // With both values negative there is nothing to write.
  if ((ch < 0 && attr < 0) || !clamp_screen(top, bottom, left, right)) return;
  for (int r = top; r <= bottom; r++) {
    for (int c = left; c <= right; c++) {
      uint8_t* p = cell(r, c);
      if (ch >= 0) p[0] = (uint8_t)ch;
      if (attr >= 0) p[1] = (uint8_t)attr;
    }
  }
}

int vid_scroll_rect(int top, int bottom, int left, int right, int lines, int attr) {
  vid_current_window();
  if (!clamp_screen(top, bottom, left, right)) return 0;
  int height = bottom - top + 1;
  int count = lines < 0 ? -lines : lines;
  // Scrolling by the full height or more would leave no old row, so it becomes a plain clear and
  // the caller gets 0.
  if (count >= height) lines = count = 0;
  int bytes = (right - left + 1) * 2;
  if (lines > 0) {
    // Goes from the top down so that each source row is read before it is overwritten; with count
    // 1, row 0 takes row 1 before row 1 takes row 2.
    for (int r = top; r + count <= bottom; r++) memmove(cell(r, left), cell(r + count, left), bytes);
    vid_fill_rect(bottom - count + 1, bottom, left, right, ' ', attr & 0xFF);
  } else if (lines < 0) {
    // Scrolling down needs the opposite order, from the bottom up, for the same reason.
    for (int r = bottom; r - count >= top; r--) memmove(cell(r, left), cell(r - count, left), bytes);
    vid_fill_rect(top, top + count - 1, left, right, ' ', attr & 0xFF);
  } else {
    vid_fill_rect(top, bottom, left, right, ' ', attr & 0xFF);
  }
  // The signed count really used; vid_scroll_window needs it to tell a scroll from a clear.
  return lines;
}

int vid_cursor_row() { return vid_window_table[vid_current_window()].cur_row; }
int vid_cursor_col() { return vid_window_table[vid_current_window()].cur_col; }

void vid_locate(int row, int col) {
  vid_current_window();
  WindowEntry& e = cur();
  // Row and column are checked separately, so -1 for one of them moves only along the other.
  if (row >= 0 && row < win_height(e)) e.cur_row = (uint8_t)row;
  if (col >= 0 && col < win_width(e)) e.cur_col = (uint8_t)col;
  sync_cursor();
}

int vid_attribute(int attr) {
  vid_current_window();
  if (attr >= 0) cur().attr = (uint8_t)attr;
  return cur().attr;
}

int vid_cursor_visible(int v) {
  vid_current_window();
  WindowEntry& e = cur();
  if (v >= 0) e.cur_visible = v > 0 ? 1 : 0;
  // The cursor row may rest one past the bottom, and the scroll is put off until the cursor is
  // shown. With rows 2 to 5 and cur_row 4, 2 + 4 exceeds 5, so the text moves up and cur_row
  // becomes 3.
  if (e.cur_visible && e.top + e.cur_row > e.bottom) {
    vid_scroll_rect(e.top, e.bottom, e.left, e.right, 1, e.attr);
    e.cur_row = (uint8_t)(win_height(e) - 1);
    e.cur_col = 0;
  }
  vid_set_cursor(e.top + e.cur_row, e.left + e.cur_col, e.cur_visible, -1, -1, nullptr,
                 nullptr, nullptr, nullptr, nullptr);
  return e.cur_visible;
}

int vid_cursor_start() { return vid_window_table[vid_current_window()].cur_start; }
int vid_cursor_end() { return vid_window_table[vid_current_window()].cur_end; }

void vid_cursor_shape(int start, int end) {
  vid_current_window();
  // The default must be caught on the first call, even one with explicit lines, because
  // vid_set_cursor below replaces the cached shape.
  if (!g_shape_known) {
    int s = 0, e = 0;
    vid_get_cursor(0, nullptr, nullptr, &s, &e);
    // The shape found is kept only when its lines are plausible and in order, such as 6 and 7;
    // otherwise the default depends on the mode.
    if (s >= 6 && s <= 13 && e >= 7 && e <= 14 && e >= s) {
      g_shape_start = s;
      g_shape_end = e;
    } else if (g_mode == 7) {
      g_shape_start = 12;
      g_shape_end = 13;
    } else {
      g_shape_start = 7;
      g_shape_end = 7;
    }
    g_shape_known = true;
  }
  // One negative value is enough to replace both lines, so a default never mixes with a given
  // line.
  if (start < 0 || end < 0) {
    start = g_shape_start;
    end = g_shape_end;
  }
  start = clampi(start, 0, 255);
  end = clampi(end, 0, 255);
  cur().cur_start = (uint8_t)start;
  cur().cur_end = (uint8_t)end;
  vid_set_cursor(-1, -1, -1, start, end, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void vid_scroll_window(int top, int bottom, int left, int right, int lines) {
  vid_current_window();
  WindowEntry& e = cur();
  // Clamped first, so a negative bottom or right counts as row or column 0.
  int h = win_height(e), w = win_width(e);
  top = clampi(top, 0, h - 1);
  bottom = clampi(bottom, 0, h - 1);
  left = clampi(left, 0, w - 1);
  right = clampi(right, 0, w - 1);
  // Can still be inverted after clamping: top 1 with bottom -1 becomes 1 and 0, and nothing is
  // scrolled.
  if (bottom < top || right < left) return;
  int used = vid_scroll_rect(e.top + top, e.top + bottom, e.left + left, e.left + right,
                             lines, e.attr);
  int r = e.cur_row, c = e.cur_col;
  // A cursor outside the scrolled rectangle stays, since its text did not move.
  if (r >= top && r <= bottom && c >= left && c <= right) {
    int n = used < 0 ? -used : used;
    if (used == 0) {
      r = top;
      c = left;
    } else if (used > 0) {
      if (r - n >= top) {
        r -= n;
      } else {
        // The cursor's line was scrolled out, so it goes to the first blank row: with rows 2 to 6
        // and n = 2 that is 6 - 2 + 1 = 5.
        r = bottom - n + 1;
        c = left;
      }
    } else {
      if (r + n <= bottom) {
        r += n;
      } else {
        // Scrolling down, this is the lowest blank row: top 2 and n = 2 give 3.
        r = top + n - 1;
        c = left;
      }
    }
    e.cur_row = (uint8_t)r;
    e.cur_col = (uint8_t)c;
    sync_cursor();
  }
}

void vid_clear_window() {
  vid_current_window();
  WindowEntry& e = cur();
  e.cur_row = 0;
  e.cur_col = 0;
  sync_cursor();
  vid_scroll_rect(e.top, e.bottom, e.left, e.right, 0, e.attr);
}

void vid_paint_rect(int top, int bottom, int left, int right, int attr) {
  vid_current_window();
  const WindowEntry& e = cur();
  int h = win_height(e), w = win_width(e);
  // Clamping to the interior keeps the border untouched; a rectangle inverted after it is dropped
  // by vid_fill_rect.
  vid_fill_rect(e.top + clampi(top, 0, h - 1), e.top + clampi(bottom, 0, h - 1),
                e.left + clampi(left, 0, w - 1), e.left + clampi(right, 0, w - 1), -1,
                attr & 0xFF);
}

int vid_sound(int flag) {
  vid_current_window();
  if (flag >= 0) g_sound = flag >= 1 ? 1 : 0;
  return g_sound;
}

int vid_open_window(int top, int bottom, int left, int right, int attr) {
  int below = vid_current_window();
  int n = below + 1;
  if (n > VID_MAX_WINDOWS) return VID_NOT_OPENED;
  const WindowEntry& b = vid_window_table[below];
  int rows = b.rows, cols = b.cols;
  // Tested before clamping, which could turn an inverted rectangle into a single row or column. A
  // refusal here leaves a frame preset in place for the next attempt.
  if (bottom < top || right < left) return VID_NOT_OPENED;
  top = clampi(top, 0, rows - 1);
  bottom = clampi(bottom, 0, rows - 1);
  left = clampi(left, 0, cols - 1);
  right = clampi(right, 0, cols - 1);

  WindowEntry& e = vid_window_table[n];
  // An entry left in use above a lower current window gives up its buffer.
  if (e.save) {
    mem_free_far(e.save);
    e.save = nullptr;
  }
  e.top = (uint8_t)top;
  e.bottom = (uint8_t)bottom;
  e.left = (uint8_t)left;
  e.right = (uint8_t)right;
  e.attr = (uint8_t)attr;
  e.mode = b.mode;
  e.page = b.page;
  e.segment = b.segment;
  e.rows = b.rows;
  e.cols = b.cols;
  // The pending flag says that vid_window_frame_style already filled the border fields; without it
  // they are set to the defaults, so nothing of an earlier window shows.
  if (!(e.pending & VID_FRAME_GIVEN)) {
    e.border = 1;
    e.border_attr = vid_role[VID_ROLE_BORDER];
    memcpy(e.border_chars, kDoubleFrame, 8);
  }
  // A side flush with the screen edge has no room for its line: top 0 gives bt = 0, and save_top
  // stays 0.
  bool bt = e.border && top > 0, bb = e.border && bottom < rows - 1;
  bool bl = e.border && left > 0, br = e.border && right < cols - 1;
  e.save_top = (uint8_t)(top - bt);
  e.save_bottom = (uint8_t)(bottom + bb);
  e.save_left = (uint8_t)(left - bl);
  e.save_right = (uint8_t)(right + br);
  e.cur_row = 0;
  e.cur_col = 0;
  // Taken from the hardware state, not from the window below, so a visible cursor stays visible in
  // the new window.
  e.cur_visible = (uint8_t)g_cur_visible;
  e.cur_start = b.cur_start;
  e.cur_end = b.cur_end;

  int oh = e.save_bottom - e.save_top + 1, ow = e.save_right - e.save_left + 1;
  e.save = (uint8_t*)mem_alloc_far((uint16_t)(oh * ow * 2));
  // Has to happen before the clear below, which destroys the covered cells. A failed allocation
  // does not stop the opening; it only changes the result.
  if (e.save) vid_save_rect(e.save, e.save_top, e.save_bottom, e.save_left, e.save_right);
  vid_scroll_rect(e.save_top, e.save_bottom, e.save_left, e.save_right, 0, e.attr);

  if (e.border) {
    int a = e.border_attr;
    const uint8_t* ch = e.border_chars;
    if (bt) vid_fill_rect(top - 1, top - 1, left, right, ch[0], a);
    if (bb) vid_fill_rect(bottom + 1, bottom + 1, left, right, ch[1], a);
    if (bl) vid_fill_rect(top, bottom, left - 1, left - 1, ch[2], a);
    if (br) vid_fill_rect(top, bottom, right + 1, right + 1, ch[3], a);
    // A corner needs both of its sides, otherwise it would lie off the screen.
    if (bt && bl) vid_fill_rect(top - 1, top - 1, left - 1, left - 1, ch[4], a);
    if (bt && br) vid_fill_rect(top - 1, top - 1, right + 1, right + 1, ch[5], a);
    if (bb && bl) vid_fill_rect(bottom + 1, bottom + 1, left - 1, left - 1, ch[6], a);
    if (bb && br) vid_fill_rect(bottom + 1, bottom + 1, right + 1, right + 1, ch[7], a);
  }
  // Uses up the preset, so it serves one window only.
  e.pending = 0;
  g_current = n;
  // Works on the current window, so g_current must be set first; it also moves the hardware cursor
  // to the new interior.
  vid_clear_window();
  return e.save ? n : VID_NO_SAVE;
}

int vid_window_frame_style(int border, int attr, int top, int bottom, int left, int right,
                           int top_left, int top_right, int bottom_left, int bottom_right) {
  int n = vid_current_window() + 1;
  if (n > VID_MAX_WINDOWS) return VID_NOT_OPENED;
  WindowEntry& e = vid_window_table[n];
  e.border = border != 0;
  e.border_attr = attr >= 0 ? (uint8_t)attr : vid_role[VID_ROLE_BORDER];
  const int given[8] = {top, bottom, left, right, top_left, top_right, bottom_left, bottom_right};
  // Each character is chosen by itself: a negative value takes the double-line one at the same
  // index.
  for (int i = 0; i < 8; i++) e.border_chars[i] = given[i] >= 0 ? (uint8_t)given[i] : kDoubleFrame[i];
  e.pending |= VID_FRAME_GIVEN;
  return n;
}

int vid_close_window() {
  int n = vid_current_window();
  if (n < 1) return 0;
  WindowEntry& e = vid_window_table[n];
  int result = VID_NO_SAVE;
  if (e.save) {
    vid_restore_rect(e.save_top, e.save_bottom, e.save_left, e.save_right, e.save);
    mem_free_far(e.save);
    e.save = nullptr;
    result = n;
  }
  vid_window_reset(n);
  // Hidden while the state of the window below is put back; the last call in this function shows
  // it again if that window had it visible.
  vid_set_cursor(-1, -1, 0, -1, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  g_current = n - 1;
  const WindowEntry& b = vid_window_table[g_current];
  vid_locate(b.cur_row, b.cur_col);
  // The hardware still has the closed window's shape, so the lower window's lines are applied
  // again.
  vid_cursor_shape(b.cur_start, b.cur_end);
  vid_cursor_visible(b.cur_visible);
  return result;
}

int vid_drop_window() {
  int n = vid_current_window();
  if (n < 1) return 0;
  WindowEntry& e = vid_window_table[n];
  if (e.save) {
    // With the buffer gone, vid_close_window skips the restore and returns VID_NO_SAVE.
    mem_free_far(e.save);
    e.save = nullptr;
  }
  return vid_close_window();
}

void vid_drop_all_windows() {
  while (vid_current_window() != 0) vid_drop_window();
}

void vid_exit_handler() {
  if (g_exit_ran || !g_init) return;
  g_exit_ran = true;
  // Must be asked before the windows are dropped, because it concerns the window current at exit.
  int was_visible = vid_cursor_visible(-1);
  vid_cursor_visible(0);
  vid_drop_all_windows();
  if (!was_visible) {
    vid_window_table[0].cur_row = (uint8_t)(g_rows - 2);
    vid_window_table[0].cur_col = 0;
  }
  vid_cursor_visible(1);
}
