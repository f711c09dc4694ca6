// Notices, the file and system error dialogs, and Chain.
#include "lib/screen/err.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/screen/ent.h"
#include "lib/screen/kbd.h"
#include "lib/screen/vid.h"
#include "platform/platform.h"

// Puts message windows on the screen, waits for the user's answer, and then either returns or ends
// the program. A notice returns after ENTER. The two dialogs share one prompt routine: the file
// dialog returns only when that routine reports a retry, and otherwise both dialogs finish in
// err_abort. Chain splits its command line for plat_exec and shows the system error dialog if that
// call comes back.
void err_notice(const char* fmt, ...) {
  char text[ERR_NOTICE_MAX + 1];
  text[0] = 0;
  int len = 0;
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    len = vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (len < 0) len = 0;
    // vsnprintf reports the length the whole text would need: a 200-character result leaves 133
    // characters in the buffer but len at 200, and the put below would then read past the array.
    if (len > ERR_NOTICE_MAX) len = ERR_NOTICE_MAX;  // cut to the buffer
  }
  vid_current_window();
  int rows = vid_rows(), cols = vid_cols();
  int w = vid_open_window(rows - 2, rows - 2, 1, cols - 2, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_locate(0, 2);
  vid_put_text_len(text, len);
  // The text starts at column 2, so painting from column 1 through the cursor leaves a coloured
  // blank on each side: "too short" ends with the cursor at 11, and columns 1 to 11 are painted.
  vid_paint_rect(0, 0, 1, vid_cursor_col(), vid_role[VID_ROLE_MSG_TEXT]);
  int width = cols - 2;  // interior of the notice window
  vid_printf_at(0, width - 8, "<ENTER>");
  vid_paint_rect(0, 0, width - 8, width - 2, vid_role[VID_ROLE_MSG_ENTER]);
  vid_beep();
  while (kbd_wait() != 13) {
  }
  // Without this test a notice that got no window would close the caller's.
  if (w != VID_NOT_OPENED) vid_close_window();
}

[[noreturn]] void err_abort() {
  vid_current_window();
  int rows = vid_rows(), cols = vid_cols();
  if (vid_open_window(rows - 2, rows - 1, 0, cols - 1, 7) == VID_NOT_OPENED) {
    // With no window to be had, the two rows are blanked directly.
    vid_fill_rect(rows - 2, rows - 1, 0, cols - 1, ' ', 7);
  }
  // Must come before vid_locate, whose position would otherwise count from the current window
  // instead of the screen.
  vid_drop_all_windows();
  vid_locate(rows - 2, 0);
  vid_cursor_visible(1);
  plat_exit(3);
}

namespace {

// The prompt line of the fatal dialogs and its entry; returns 1 when the
// user chose to retry.
int dialog_prompt(int retry) {
  int arrows = vid_role[VID_ROLE_ARROWS];
  if (retry) {
    vid_printf_at(12, 1, "<ENTER> to retry, <ESC> to abort:  ");
    vid_paint_rect(12, 12, 1, 7, arrows);
    vid_paint_rect(12, 12, 19, 23, arrows);
  } else {
    vid_printf_at(12, 1, "Program aborted.  <ENTER>:  ");
    vid_paint_rect(12, 12, 19, 25, arrows);
  }
  ent_field(-1, -1, 0, 0, "XE");
  // ESC leaves 'E' in ent_exit_code, so it never counts as a retry. Without retry the result is 0
  // whatever key ended the entry.
  return retry && ent_exit_code == 0 && !ent_empty_exit;
}

bool filled(const char* s) { return s && *s; }

}  // namespace

void err_file(const char* name, const char* operation, const char* error, int retry) {
  vid_beep();
  int w = vid_open_window(4, 17, 13, 66, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(1, 22, "file error");
  vid_paint_rect(1, 1, 21, 32, vid_role[VID_ROLE_MSG_TEXT]);
  if (filled(name)) {
    size_t len = strlen(name);
    // Keeps the end of a long path, where the file name is: a 45-character name is shown from
    // index 5.
    vid_printf_at(3, 6, "File:  %s", len > 40 ? name + len - 40 : name);
  }
  if (filled(operation)) vid_printf_at(5, 1, "Operation:  %s", operation);
  if (filled(error)) vid_printf_at(7, 5, "Error:  %s", error);
  if (dialog_prompt(retry)) {
    // Close only the dialog's own window: with the table full none was opened.
    if (w != VID_NOT_OPENED) vid_close_window();
    return;
  }
  err_abort();
}

void err_system(const char* operation, const char* arguments, const char* error) {
  vid_beep();
  vid_open_window(4, 17, 12, 67, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(1, 22, "system error");
  vid_paint_rect(1, 1, 21, 34, vid_role[VID_ROLE_MSG_TEXT]);
  if (filled(operation)) vid_printf_at(3, 3, "Operation:  %-40.40s", operation);
  if (filled(arguments)) vid_printf_at(5, 1, "Argument(s):  %-40.40s", arguments);
  if (filled(error)) vid_printf_at(7, 7, "Error:  %s", error);
  dialog_prompt(0);
  err_abort();
}

const char* err_chain_text(int error, char* buf, int size) {
  switch (error) {
    case 7: return "Argument list too long";
    case 13: return "Access denied";
    case 24: return "Too many files open";
    case 2: return "File not found";
    case 8: return "File not in .EXE format";
    case 12: return "Out of memory";
    default:
      // The number goes into the caller's buffer, so this result lives only as long as buf; the
      // texts above are literals.
      if (buf && size > 0) snprintf(buf, (size_t)size, "%i", error);
      return buf ? buf : "";
  }
}

void Chain(const char* fmt, ...) {
  char line[ERR_CHAIN_MAX + 1];
  line[0] = 0;
  int len = 0;
  if (fmt) {
    va_list args;
    va_start(args, fmt);
    len = vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
  }
  size_t split = strcspn(line, " \t");
  // Only one separator is skipped, so further blanks stay in the tail. Without a separator, split
  // is at the terminator and stepping past it would leave the string.
  const char* tail = line[split] ? line + split + 1 : "";
  char program[ERR_CHAIN_MAX + 1];
  memcpy(program, line, split);
  program[split] = 0;
  // A line that does not fit is refused whole: a cut line would start the
  // next program with arguments it was never given.
  int error = len > ERR_CHAIN_MAX || len < 0 ? 7 : plat_exec(program, tail);
  char number[16];
  err_system("Chain", program, err_chain_text(error, number, sizeof number));
}
