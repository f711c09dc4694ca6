// Small routines the installer and the conversion program share.
#include "programs/setup/setup_common.h"

#include <cstdio>
#include <cstring>

#include "lib/files/files.h"

#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "titles/lookup.h"

// Helpers for menus, dates, numbered list files and the windows of a conversion. The progress
// routines work as a set: setup_open_phase_window draws the window, setup_next_progress_row picks
// the row for each line, and setup_f5_waiting tells when setup_ask_erase is due, which marks that
// same row. setup_run_options owns the menu loop and hands the keys that do not end it to
// setup_choice_key.
void setup_date_text(char out[9]) {
  PlatDateTime now;
  plat_now(&now);
  std::snprintf(out, 9, "%02u/%02u/%02u", static_cast<unsigned>(now.month) % 100u,
                static_cast<unsigned>(now.day) % 100u, static_cast<unsigned>(now.year) % 100u);
}

void setup_choice_key(int key, int* choice, int last) {
  switch (key) {
    case EK_UP:
    case EK_DOWN:
    case EK_HOME:
    case EK_END:
    case EK_PGUP:
    case EK_PGDN:
      ttl_choice_key(key, choice, last);
      break;
    default:
      err_notice("arrows or ENTER");
      break;
  }
}

namespace {

int digits_before_point(const char* name) {
  const char* dot = std::strchr(name, '.');
  size_t n = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  // A name such as ".LST" has no digits at all; without this test the loop would find nothing
  // wrong and accept it.
  if (n == 0) return 0;
  for (size_t i = 0; i < n; i++)
    if (name[i] < '0' || name[i] > '9') return 0;
  return 1;
}

}  // namespace

void setup_kill_numbered(const char* dir, const char* ext) {
  char pattern[128];
  std::snprintf(pattern, sizeof pattern, "%.100s*.%.3s", dir, ext);
  PlatFind f;
  for (int rc = plat_find_first(pattern, 0, &f); rc == 0; rc = plat_find_next(&f)) {
    // The pattern selects by extension alone, so this test is what spares other files: 0012.LST is
    // deleted, A012.LST stays.
    if (!digits_before_point(f.name)) continue;
    char name[128];
    std::snprintf(name, sizeof name, "%.100s%.12s", dir, f.name);
    Kill(name);
  }
}

void setup_open_phase_window(int phase) {
  vid_open_window(3, 18, 11, 68, vid_role[VID_ROLE_OTHER_FIELDS]);
  vid_printf_at(1, 0, " Phase %i of conversion is in progress.", phase);
  vid_open_window(7, 8, 18, 61, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf("  %c%cF5%c%c will cancel the conversion of the list\n     in progress and will erase the list.",
             VID_ATTR, vid_role[VID_ROLE_FKEYS], VID_ATTR, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_drop_window();
}

void setup_next_progress_row(int* row) {
  if (*row >= 15)
    vid_scroll_window(8, 15, 0, vid_cols(), 1);
  else
    *row = *row < 8 ? 8 : *row + 1;
}

int setup_ask_erase(const char* number, int row) {
  int w = vid_open_window(21, 21, 22, 56, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" Erase list number %-4.4s (Y/N)?  ", number);
  ent_preset("N");
  ent_field(-1, -1, 1, 1, "NjkFET");
  // ESC means no even after Y was typed, and the preset N makes a plain ENTER keep the list.
  int yes = ent_exit_code != EK_ESC && (ent_text[0] == 'Y' || ent_text[0] == 'y');
  // Closing without a window of its own would take away the caller's.
  if (w != VID_NOT_OPENED) vid_close_window();
  if (yes) vid_printf_at(row, 35, "  --- erased ---%c", VID_CLEAR_EOL);
  return yes;
}

int setup_f5_waiting() { return kbd_poll() == KBD_F1 + 4; }

int setup_run_options(int first, int count, int left, int right, int entry_row, int entry_col) {
  int choice = 0;
  for (;;) {
    // Painting all rows first removes the old bar: with first 5, count 3 and choice 1, rows 5 to 7
    // turn normal, then row 6 is highlighted.
    vid_paint_rect(first, first + count - 1, left, right, vid_attribute(-1));
    vid_paint_rect(first + choice, first + choice, left, right, vid_role[VID_ROLE_HIGHLIGHT]);
    ent_field(entry_row, entry_col, 1, 0, "AcoI*XCETUDHNPQ");
    int key = ent_exit_code;
    if (key == EK_EMPTY) return choice;
    if (key == EK_ESC) return -1;
    setup_choice_key(key, &choice, count - 1);
  }
}
