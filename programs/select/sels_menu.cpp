/*
 * Builds the opening screen and title type menu of a selection program, then prepares the work
 * list and the editor state for the title lookup. The text helpers return strings with attribute
 * codes embedded, which the caller joins into the key line that the menu prints. The menu reads
 * keys through the one-character catcher and returns a row, which the caller turns into the title
 * type for the work list. The shared ttl state must be reset before the lookup runs, since the
 * caller tests ttl_specific_mode afterwards.
 */
#include "programs/select/sels_menu.h"

#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "lib/files/files.h"
#include "programs/select/critfile.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/browse.h"

void sel_start_screen(const char* title) {
  sel_title_screen(title);
  lst_open_head_file();
  lst_close_head_file();
}

void sel_title_screen(const char* title) {
  vid_current_window();
  vid_attribute(7);
  vid_clear_window();
  // The title line in the title colour (the instructions role) across the
  // whole row, the date included, as every program's title line.
  vid_printf_at(0, 0, "%c%c%c %s", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_CLEAR_EOL, title);
  PlatDateTime now;
  plat_now(&now);
  // The year is cut to two digits, so 2005 prints as 05; attribute 7 is then restored for later
  // output.
  vid_printf_at(0, 71, "%02d/%02d/%02d%c%c", now.month, now.day, now.year % 100, VID_ATTR, 7);
}

std::string sel_key_text(const char* name) {
  std::string s;
  s += VID_ATTR, s += (char)vid_role[VID_ROLE_FKEYS], s += name;
  s += VID_ATTR, s += (char)vid_role[VID_ROLE_INSTRUCTIONS];
  return s;
}

std::string sel_arrows_text() {
  std::string s;
  for (char glyph : {(char)24, (char)25}) {
    if (glyph == 25) s += ' ';
    s += VID_ATTR, s += (char)vid_role[VID_ROLE_ARROWS];
    s += VID_LITERAL, s += glyph;
    s += VID_ATTR, s += (char)vid_role[VID_ROLE_INSTRUCTIONS];
  }
  return s;
}

// ENTER ends the field both with and without a character, so ent_text tells the two apart.
int sel_catch_key(int row, int col, const char* options) {
  ent_field(row, col, 1, 0, options);
  if (ent_exit_code == EK_ENTER && ent_text[0] != 0) return 0;
  if (ent_exit_code == EK_ENTER) return EK_EMPTY;
  return ent_exit_code;
}

int sel_type_menu(int left, int right, const char* const labels[3], const std::string& key_line,
                  int start_row) {
  uint8_t back = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(2, 7, left, right, back);
  for (int r = 0; r < 3; r++) vid_printf_at(r + 1, 6, "%s", labels[r]);
  vid_locate(5, 0);
  vid_put_text(key_line.c_str());
  // For columns 17 to 62 this is 43; the key field then sits at 44, just outside the highlight
  // bar.
  int last = right - left - 2;  // last column inside the frame but one
  // An out-of-range start is clamped: 0 becomes 1, 9 becomes 3.
  int row = start_row < 1 ? 1 : start_row > 3 ? 3 : start_row;
  for (;;) {
    vid_paint_rect(row, row, 1, last, vid_role[VID_ROLE_HIGHLIGHT]);
    int k = sel_catch_key(row, last + 1, "AcoI*XCETUDHNPQ");
    // The bar is removed before the key is acted on, while row still names the old line.
    vid_paint_rect(row, row, 1, last, back);
    if (k == EK_UP) row = row > 1 ? row - 1 : 1;
    else if (k == EK_DOWN) row = row < 3 ? row + 1 : 3;
    else if (k == EK_HOME || k == EK_PGUP) row = 1;
    else if (k == EK_END || k == EK_PGDN) row = 3;
    else if (k == EK_EMPTY) return row;
    else if (k == EK_ESC) return 0;
    else err_notice("arrows or ENTER or ESC");
  }
}

void sel_create_work_list(char title_type) {
  crit_kill(cat_paths.work[0]);
  crit_kill(cat_paths.work[5]);
  static ListHeader h;
  int16_t f = Open(cat_paths.work[0], LST_ENTRY_SIZE, &h);
  Fheader(f, LST_HEADER_SIZE);
  lst_init_header(&h);
  // Set after lst_init_header, so that filling the header cannot overwrite it.
  reinterpret_cast<char*>(&h)[LH_TITLE_TYPE] = title_type;
  Put(f, 0);
  Close(f);
}

void sel_new_list_state() {
  ttl_list_record = 0;
  ttl_changes = 0;
  ttl_specific_mode = 0;
  ttl.list_file = ttl.hand_file = ttl.title_file = 0;
  ttl.row = 0;
  ttl.index = 1;
  ttl.return_index = 0;
}
