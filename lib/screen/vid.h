// Windows and text output on the 80x25 text screen.
//
// A stack of up to 15 windows over the whole screen (window 0). Each window
// saves the screen it covers, may draw a border, and has its own attribute
// and cursor. Coordinates are row first, 0-based; "absolute" means screen
// coordinates, "relative" the current window's interior. Bad coordinates are
// clamped, never rejected.
#pragma once

#include <cstdarg>
#include <cstdint>

// ---------------------------------------------------------------------------
// Colour roles
// ---------------------------------------------------------------------------

// The 17 colour roles, numbered by their byte position in a colour palette.
constexpr int VID_ROLE_INSTRUCTIONS = 2;
constexpr int VID_ROLE_FKEYS = 3;
constexpr int VID_ROLE_ARROWS = 4;
constexpr int VID_ROLE_CURRENT_FIELD = 5;
constexpr int VID_ROLE_OTHER_FIELDS = 6;
constexpr int VID_ROLE_FIELD_NAMES = 7;
constexpr int VID_ROLE_HIGHLIGHT = 8;       // highlit option
constexpr int VID_ROLE_MSG_ENTER = 9;       // "<ENTER>" of a notice
constexpr int VID_ROLE_MSG_BACKGROUND = 10; // dialogs; also window 0
constexpr int VID_ROLE_MSG_TEXT = 11;
constexpr int VID_ROLE_BORDER = 12;         // default border attribute
constexpr int VID_ROLE_SPARE13 = 13;
constexpr int VID_ROLE_SPARE14 = 14;
constexpr int VID_ROLE_SPARE15 = 15;
constexpr int VID_ROLE_SPARE16 = 16;
constexpr int VID_ROLE_SPARE17 = 17;
constexpr int VID_ROLE_SPARE18 = 18;
constexpr int VID_ROLE_FIRST = 2;
constexpr int VID_ROLE_COUNT = 17;
constexpr int VID_ROLE_END = 19;  // one past the last role index

// The colour roles, indexed by palette byte 2..18 (entries 0 and 1 unused):
// vid_role[VID_ROLE_FKEYS] is the F-keys attribute. The screen layer sets the
// adapter's defaults at its first call, so a loader must call
// vid_current_window() (or vid_set_roles) before storing into the array.
extern uint8_t vid_role[VID_ROLE_END];

// Initialises the layer if needed and copies a palette's 17 role bytes
// (palette byte order 2..18) into vid_role[2..18].
void vid_set_roles(const uint8_t attr[VID_ROLE_COUNT]);

// ---------------------------------------------------------------------------
// Adapter, video state, hardware cursor
// ---------------------------------------------------------------------------

// Adapter flags (0 or 1), filled by vid_detect_adapter. An EGA/VGA system
// sets all three; otherwise either colour or monochrome.
extern uint8_t vid_adapter_ega;
extern uint8_t vid_adapter_colour;
extern uint8_t vid_adapter_mono;

// Detects the adapter on the first call or when force is nonzero; returns
// the colour flag.
int vid_detect_adapter(int force);

// Cached video state (mode, page, memory segment, rows, columns); re-read
// when force is nonzero. Any out-parameter may be null. Returns the mode.
int vid_get_mode(int force, int* mode, int* page, int* segment, int* rows, int* cols);

// Cached hardware cursor (position and scan lines); re-read when force is
// nonzero. Any out-parameter may be null.
void vid_get_cursor(int force, int* row, int* col, int* start, int* end);

// Absolute. Out-of-range row/column and scan lines outside 0..255 keep the
// current value; visible < 0 keeps it, > 1 counts as 1. The resulting
// state comes back through the out-parameters (each may be null).
void vid_set_cursor(int row, int col, int visible, int start, int end,
                    int* out_row, int* out_col, int* out_visible,
                    int* out_start, int* out_end);

// ---------------------------------------------------------------------------
// The window table
// ---------------------------------------------------------------------------

constexpr int VID_MAX_WINDOWS = 15;

// vid_open_window results besides a window number.
constexpr int VID_NO_SAVE = -1;     // opened, but the screen under it is not saved
constexpr int VID_NOT_OPENED = -2;  // table full or empty rectangle

// Pending-settings flag: a frame style was given before the window opened.
constexpr uint8_t VID_FRAME_GIVEN = 0x02;

struct WindowEntry {
  uint8_t top, bottom, left, right;  // interior, absolute
  uint8_t attr;                      // text attribute of output and clearing
  uint8_t pending;                   // VID_FRAME_GIVEN
  uint8_t mode, page;
  uint16_t segment;
  uint8_t rows, cols;
  uint8_t border;                    // 1 = draw a border
  uint8_t border_attr;
  // top, bottom, left, right line; top-left, top-right, bottom-left,
  // bottom-right corner
  uint8_t border_chars[8];
  uint8_t save_top, save_bottom, save_left, save_right;  // outer rectangle
  uint8_t cur_row, cur_col;          // relative; row may be one past the bottom
  uint8_t cur_visible, cur_start, cur_end;
  uint8_t* save;                     // saved cells of the outer rectangle, or null
};

// Entry 0 is the whole screen, entries 1..15 the open windows.
extern WindowEntry vid_window_table[VID_MAX_WINDOWS + 1];

// The current window number 0..15. The first call initialises the layer:
// exit handler, adapter, colour role defaults, table, entry 0 from the BIOS,
// cursor hidden.
int vid_current_window();

// 0 <= n <= 15: makes n current, returns 1; n > 15: returns 0; n < 0 only
// queries. *current (may be null) receives the current number.
int vid_window_index(int n, int* current);

// Clears entry n (0..15) to all zeros.
void vid_window_reset(int n);

// Video state of the current entry.
int vid_mode();
int vid_page();
int vid_segment();
int vid_rows();
int vid_cols();

// Absolute, clamped; nothing when bottom < top or right < left. The buffer
// holds (bottom-top+1) x (right-left+1) cells of two bytes, row by row.
void vid_save_rect(uint8_t* dst, int top, int bottom, int left, int right);
void vid_restore_rect(int top, int bottom, int left, int right, const uint8_t* src);

// Absolute, clamped. A negative ch or attr leaves that byte of each cell.
void vid_fill_rect(int top, int bottom, int left, int right, int ch, int attr);

// Absolute, clamped. Scrolls up (lines > 0) or down (lines < 0); 0, or a
// count not below the height, clears. Returns the count used.
int vid_scroll_rect(int top, int bottom, int left, int right, int lines, int attr);

// The current window's cursor, relative.
int vid_cursor_row();
int vid_cursor_col();

// Relative; a negative or too large row or column keeps the present one.
void vid_locate(int row, int col);

// The current window's attribute; set first when attr >= 0.
int vid_attribute(int attr);

// 1 shows, 0 hides, negative queries; returns the state. A visible cursor
// below the window scrolls the window up one line.
int vid_cursor_visible(int v);

int vid_cursor_start();
int vid_cursor_end();

// Cursor scan lines; negative values select the default shape.
void vid_cursor_shape(int start, int end);

// Relative rectangle clamped to the interior, scrolled in the window's
// attribute; the cursor follows its text.
void vid_scroll_window(int top, int bottom, int left, int right, int lines);

// Cursor home, then the interior cleared in the window's attribute.
void vid_clear_window();

// Relative, clamped: rewrites only the attribute bytes.
void vid_paint_rect(int top, int bottom, int left, int right, int attr);

// Sound flag: >= 1 on, 0 off, negative queries. Returns the flag.
int vid_sound(int flag);

// Opens a window with the given interior (absolute) and attribute. Returns
// its number 1..15, VID_NO_SAVE or VID_NOT_OPENED.
int vid_open_window(int top, int bottom, int left, int right, int attr);

// Presets the frame of the next window: border 0 switches the border off;
// every other argument >= 0 replaces its default (attribute from the window
// border role, double-line characters). Returns the number the next window
// will get, or VID_NOT_OPENED when that would pass 15.
int vid_window_frame_style(int border, int attr, int top, int bottom, int left,
                           int right, int top_left, int top_right,
                           int bottom_left, int bottom_right);

// Closes the top window and restores the screen under it. Returns its
// number; -1 when it had no save buffer (screen left as it is); 0 when only
// window 0 is open.
int vid_close_window();

// As vid_close_window without restoring the screen: -1, or 0 when only
// window 0 is open.
int vid_drop_window();

// Drops every window down to window 0 without restoring the screen (before
// Chain and at exit).
void vid_drop_all_windows();

// Runs at program exit: drops the windows and shows the cursor (at row 23,
// column 0 when it was hidden).
void vid_exit_handler();

// ---------------------------------------------------------------------------
// Text output
// ---------------------------------------------------------------------------

// Screen control codes.
constexpr char VID_BEEP = 7;
constexpr char VID_BACKSPACE = 8;
constexpr char VID_TAB = 9;
constexpr char VID_NEWLINE = 10;
constexpr char VID_HOME = 11;
constexpr char VID_CLEAR = 12;
constexpr char VID_RETURN = 13;
constexpr char VID_CLEAR_EOL = 14;
constexpr char VID_CLEAR_EOW = 15;
constexpr char VID_ATTR = 16;     // followed by the attribute
constexpr char VID_LITERAL = 27;  // followed by a glyph below 32
constexpr char VID_RIGHT = 28;
constexpr char VID_LEFT = 29;
constexpr char VID_UP = 30;
constexpr char VID_DOWN = 31;

// Formatted text is limited to this many characters (longer is cut).
constexpr int VID_PRINT_MAX = 513;

// Writes a NUL-ended text with screen control codes into the current window.
void vid_put_text(const char* text);

// As vid_put_text for exactly len bytes (a NUL byte that is an operand of
// 16 or 27 does not end it; any other NUL does). len < 0: up to the NUL.
void vid_put_text_len(const char* text, int len);

void vid_vprintf(const char* fmt, va_list args);
void vid_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// vid_locate(row, col), then vid_printf; -1 keeps the row or column.
void vid_printf_at(int row, int col, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Prints code 7; returns the sound flag.
int vid_beep();

// Prints blanks from the cursor up to, not including, column
// min(col, window width, 132).
void vid_clear_to_col(int col);

// For in-process tests: forgets all state (windows freed, roles cleared), so
// that the next call initialises the layer again.
void vid_test_forget();
