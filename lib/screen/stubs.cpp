// Placeholder bodies until the layer is written.
#include "lib/screen/screen.h"

// Gives the screen, keyboard, field, dialog and text interfaces bodies that do no work. Calls that
// report a value return a fixed one, such as an 80 by 25 screen in mode 3, and output parameters
// are left unwritten. Nothing here connects one call with another: a locate does not change what
// the cursor queries return.
uint8_t vid_role[VID_ROLE_END];
uint8_t vid_adapter_ega, vid_adapter_colour, vid_adapter_mono;
// The extra entry makes VID_MAX_WINDOWS itself a valid index; entry 0 is the one
// vid_current_window() names here.
WindowEntry vid_window_table[VID_MAX_WINDOWS + 1];
void vid_set_roles(const uint8_t*) {}
int vid_detect_adapter(int) { return 1; }
int vid_get_mode(int, int*, int*, int*, int*, int*) { return 3; }
void vid_get_cursor(int, int*, int*, int*, int*) {}
void vid_set_cursor(int, int, int, int, int, int*, int*, int*, int*, int*) {}
int vid_current_window() { return 0; }
int vid_window_index(int, int*) { return 0; }
void vid_window_reset(int) {}
int vid_mode() { return 3; }
int vid_page() { return 0; }
int vid_segment() { return 0xB800; }
int vid_rows() { return 25; }
int vid_cols() { return 80; }
void vid_save_rect(uint8_t*, int, int, int, int) {}
void vid_restore_rect(int, int, int, int, const uint8_t*) {}
void vid_fill_rect(int, int, int, int, int, int) {}
int vid_scroll_rect(int, int, int, int, int lines, int) { return lines; }
int vid_cursor_row() { return 0; }
int vid_cursor_col() { return 0; }
void vid_locate(int, int) {}
int vid_attribute(int) { return 7; }
int vid_cursor_visible(int) { return 0; }
int vid_cursor_start() { return 0; }
int vid_cursor_end() { return 0; }
void vid_cursor_shape(int, int) {}
void vid_scroll_window(int, int, int, int, int) {}
void vid_clear_window() {}
void vid_paint_rect(int, int, int, int, int) {}
int vid_sound(int) { return 1; }
int vid_open_window(int, int, int, int, int) { return 1; }
int vid_window_frame_style(int, int, int, int, int, int, int, int, int, int) { return 1; }
int vid_close_window() { return 0; }
int vid_drop_window() { return 0; }
void vid_drop_all_windows() {}
void vid_exit_handler() {}
void vid_put_text(const char*) {}
void vid_put_text_len(const char*, int) {}
void vid_vprintf(const char*, va_list) {}
void vid_printf(const char*, ...) {}
void vid_printf_at(int, int, const char*, ...) {}
int vid_beep() { return 1; }
void vid_clear_to_col(int) {}

int kbd_poll() { return 0; }
// 13 is the carriage return code, so a caller waiting for ENTER goes on at once.
int kbd_wait() { return 13; }
void kbd_discard() {}
const uint8_t* kbd_f11_f12_codes() {
  // One pair of F11 and F12 codes per shift state, in the order plain, shift, ctrl, alt; static
  // storage keeps the returned pointer valid.
  static const uint8_t codes[8] = {152, 153, 162, 163, 172, 173, 182, 183};
  return codes;
}
int kbd_exit_code(int) { return -1; }
int ent_insert_mode(int) { return 'I'; }

char ent_text[ENT_TEXT_MAX + 1];
int ent_numeric;
uint8_t ent_value8;
int16_t ent_value16;
int32_t ent_value32;
double ent_value_double;
int ent_exit_code;
int ent_empty_exit;
char* ent_preset(const char*, ...) {
  // Static storage starts zeroed, so callers get an empty string that outlives the call.
  static char preset[ENT_TEXT_MAX + 1];
  return preset;
}
int ent_field(int, int, int, int, const char*) { return 0; }

void err_notice(const char*, ...) {}
void err_file(const char*, const char*, const char*, int) {}
// Trapping stops the program here, since a plain return would let the caller run on after a fatal
// error.
void err_system(const char*, const char*, const char*) { __builtin_trap(); }
void err_abort() { __builtin_trap(); }
const char* err_chain_text(int, char*, int) { return ""; }
void Chain(const char*, ...) { __builtin_trap(); }

char* txt_set_fixed(char* dst, const char*, int, int) { return dst; }
char* txt_trim(char* str) { return str; }
char* txt_upper(char* str) { return str; }
int txt_find_char(int, const char*, int) { return -1; }
int txt_find_char_nocase(int, const char*, int) { return -1; }
int txt_find_text(int, const char*, const char*) { return -1; }
int txt_find_text_nocase(int, const char*, const char*) { return -1; }
// Null is the same answer as a failed allocation, so callers take their out-of-memory path.
void* mem_alloc_far(uint16_t) { return nullptr; }
void* mem_free_far(void* ptr) { return ptr; }
