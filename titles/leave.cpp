// Leaving the list editor: the cancel dialogs, the empty-list menus and the
// save through the name and notes editor and list creation.
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/card.h"
#include "services/listdir.h"
#include "services/startup.h"
#include "titles/browse.h"

namespace {

// A yes/no entry preset with "N", in the value attribute the dialog has
// set: only Y confirmed with ENTER is yes.
int ask_yes(int row, int col, const char* options) {
  ent_preset("N");
  ent_field(row, col, 1, 0, options);
  return ent_exit_code == EK_ENTER && ent_text[0] == 'Y';
}

}  // namespace

int ttl_confirm_cancel_list() {
  int w = vid_open_window(22, 22, 25, 53, vid_role[VID_ROLE_OTHER_FIELDS]);
  vid_printf_at(0, 0, " Cancel this list (Y/N)?  ");
  int yes = ask_yes(0, vid_cursor_col(), "NjkFET");
  if (w != VID_NOT_OPENED) vid_close_window();
  return yes ? TTL_LEFT : TTL_STAY;
}

int ttl_confirm_cancel_changes() {
  int va = vid_role[VID_ROLE_OTHER_FIELDS];
  int w = vid_open_window(20, 23, 16, 62, vid_role[VID_ROLE_MSG_BACKGROUND]);
  int wa = vid_attribute(-1);
  vid_printf_at(0, 0,
                " Changes have just been made in this list.  To\n save these changes, use "
                "%c%cF10%c%c instead of %c%cESC%c%c.\n\n Cancel changes (Y/N)?  %c%c",
                16, va, 16, wa, 16, va, 16, wa, 16, va);
  int yes = ask_yes(3, vid_cursor_col(), "NjkFET");
  if (w != VID_NOT_OPENED) vid_close_window();
  return yes ? TTL_CANCELLED : TTL_STAY;
}

int ttl_empty_list_menu(const char* keys) {
  int fk = vid_role[VID_ROLE_FKEYS];
  int wa = vid_attribute(-1);
  int existing_changed = ttl_list_record != 0 && ttl_changes;
  for (int r = TTL_FIRST_ROW; r <= TTL_LAST_ROW; r++) {
    vid_locate(r, 0);
    vid_clear_to_col(vid_cols());
  }
  const char* prompt;
  int prompt_row, prompt_col;
  if (!existing_changed) {
    vid_printf_at(6, 27, "No titles on this list.");
    int w = vid_open_window(11, 12, 30, 48, wa);
    vid_printf("  %c%cF2%c%c adds a title.\n %c%cESC%c%c cancels.", 16, fk, 16, wa, 16, fk, 16,
               wa);
    if (w != VID_NOT_OPENED) vid_drop_window();  // the box stays on the screen
    prompt = "F2 or ESC";
    prompt_row = 13;
    prompt_col = 31;
  } else {
    vid_printf_at(6, 17, "All titles have been deleted from this list.");
    int w = vid_open_window(11, 13, 20, 59, wa);
    vid_printf("  %c%cF2%c%c adds a title.\n %c%cF10%c%c saves the empty list.\n %c%cESC%c%c "
               "cancels all changes and deletions.",
               16, fk, 16, wa, 16, fk, 16, wa, 16, fk, 16, wa);
    if (w != VID_NOT_OPENED) vid_drop_window();
    prompt = "F2 or F10 or ESC";
    prompt_row = 14;
    prompt_col = 21;
  }
  for (;;) {
    vid_printf_at(prompt_row, prompt_col, "%s:  ", prompt);
    vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
    ent_field(-1, -1, 1, 0, keys);
    vid_attribute(wa);
    int key = ent_exit_code;
    if (key == EK_F2 || key == EK_ESC || (existing_changed && key == EK_F10)) {
      for (int r = TTL_FIRST_ROW; r <= TTL_LAST_ROW; r++) {
        vid_locate(r, 0);
        vid_clear_to_col(vid_cols());
      }
      return key;
    }
    err_notice("%s", prompt);
  }
}

int ttl_recount_totals(const char* list_file, const char* hand_file) {
  static ListHeader list_buf;  // the header, then each entry in its first bytes
  static HandEntry hand_buf;
  int16_t lf = Open(list_file, LST_ENTRY_SIZE, &list_buf);
  int32_t n = Fheader(lf, LST_HEADER_SIZE);
  ListTotals t{};
  t.titles = n;
  for (int32_t r = 1; r <= n; r++) {
    Get(lf, r);
    ListEntry e;
    std::memcpy(&e, &list_buf, sizeof e);
    ttl_totals_add(&t, ttl_entry_share(e.quantity, e.price, ttl_edition->flagged(&e)), 1);
  }
  if (hand_file != nullptr && lst_file_size(hand_file[0] == '*' ? hand_file + 1 : hand_file) >= LST_HAND_SIZE) {
    int16_t hf = Open(hand_file, LST_HAND_SIZE, &hand_buf);
    int32_t m = Fheader(hf, 0);
    t.titles += m;
    for (int32_t r = 1; r <= m; r++) {
      Get(hf, r);
      ttl_totals_add(&t, ttl_entry_share(hand_buf.quantity, hand_buf.price, 0), 1);
    }
    Close(hf);
  }
  Get(lf, 0);
  static ListHeader counted;
  counted = list_buf;
  ttl_write_totals(&counted, t);
  int mended = std::memcmp(&counted, &list_buf, sizeof counted) != 0;
  if (mended) {
    list_buf = counted;
    Put(lf, 0);
  }
  Close(lf);
  return mended;
}

int ttl_save_list() {
  int how = lst_edit_name(ttl.list_file, &ttl_list_buf);
  if (how == 0) {
    ttl_read_header();
    return TTL_STAY;
  }
  if (how == 2) ttl_changes = 1;
  ttl_edition->close_catalog();
  ttl_close_list_files();
  if (ttl_list_record == 0) {
    if (ttl_edition->before_create) ttl_edition->before_create();
    // The header goes into the directory as it is: its totals must be
    // those of the entries saved with it (book and CD-ROM entries; the
    // audiovisual edition counts its own).
    if (ttl_title_type != '4') ttl_recount_totals(cat_paths.work[0], cat_paths.work[5]);
    int32_t rec = lst_create();
    if (rec == 0) {
      // No number was free: the list stays in the work files and on screen.
      ttl_edition->open_catalog();
      ttl_open_list_files();
      ttl_read_header();
      return TTL_STAY;
    }
    ttl_list_record = rec;
  }
  return TTL_SAVED;
}
