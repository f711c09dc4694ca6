// QOBEDIBC and QOAEDIT: edit one saved list (book or CD-ROM, audiovisual) in
// the title-list editor of its edition on copies of its files, and copy the
// result back only when it was saved.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/select/avedit.h"
#include "programs/lists/lists.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"

namespace {

void stamp_now(ListBlock0* d) {
  PlatDateTime now;
  plat_now(&now);
  char text[16];
  std::snprintf(text, sizeof text, "%02u%02u%02u%02u%02u", static_cast<unsigned>(now.year) % 100u,
                static_cast<unsigned>(now.month) % 100u, static_cast<unsigned>(now.day) % 100u,
                static_cast<unsigned>(now.hour) % 100u, static_cast<unsigned>(now.minute) % 100u);
  std::memcpy(d->updated, text, 6);
  std::memcpy(d->update_time, text + 6, 4);
}

// Copies the list's files to the work files (work file 6 only when the
// hand-entry file counts).
void copy_to_work(const char* lst, const char* odo, int odo_counts) {
  Copy(lst, cat_paths.work[0]);
  if (odo_counts)
    Copy(odo, cat_paths.work[5]);
  else
    Kill(lm_plain(cat_paths.work[5]));
}

// Edits the list of directory record `record`; returns the record the list
// manager should show (another, when the list came back under a new number).
int32_t edit_one(LmEdition edition, int32_t record) {
  int32_t count = Fheader(lst_head_file, LST_HEADER_SIZE);
  if (record < 1 || record > count) return record;
  Get(lst_head_file, record);
  char type = lm_title_type(&lst_header);
  if (!lm_edition_takes(edition, type)) return record;
  // The edition's entries count in the totals (paperbacks, audio items).
  ttl_edition = edition == LM_AUDIOVISUAL ? &ttl_av_edition : &ttl_book_edition;
  char number[4];
  std::memcpy(number, lst_header.dir.list_number, 4);
  int32_t list_number = lst_number_of(&lst_header);

  char lst[CAT_PATH + 16], odo[CAT_PATH + 16];
  if (!lm_list_path(&lst_header, "LST", lst, sizeof lst) || lst_file_size(lm_plain(lst)) < 0) {
    err_notice("file %s not found", lst);
    return record;
  }
  lm_list_path(&lst_header, "ODO", odo, sizeof odo);
  int odo_counts = lst_file_size(lm_plain(odo)) >= LST_HAND_SIZE;
  const char* work1 = cat_paths.work[0];
  const char* work6 = cat_paths.work[5];

  // A header whose totals disagree with its entries (left by an older
  // save that was cut short) is mended in the list itself, not only on
  // the screen.
  copy_to_work(lst, odo, odo_counts);
  if (ttl_recount_totals(work1, work6)) {
    int32_t rec = lst_replace_list(list_number, work1, work6, record, 1);
    if (rec != 0) record = rec;
  }

  int r;
  for (int first = 1;; first = 0) {
    if (!first) copy_to_work(lst, odo, odo_counts);
    ttl_changes = 0;
    ttl_specific_mode = 0;
    ttl_title_type = type;
    ttl_list_record = record;
    vid_open_window(2, 23, 1, 78, 7);
    r = edition == LM_AUDIOVISUAL ? ttl_av_browse_list() : ttl_browse_list();
    vid_close_window();
    if (r != TTL_CANCELLED) break;
  }

  if (r == TTL_SAVED && ttl_changes) {
    // The header of the saved list: its totals recounted, the update
    // stamped, the marks cleared, the directory record's number.
    ttl_recount_totals(work1, work6);
    static ListHeader buf;
    int16_t lf = Open(work1, LST_ENTRY_SIZE, &buf);
    Fheader(lf, LST_HEADER_SIZE);
    Get(lf, 0);
    stamp_now(&buf.dir);
    buf.dir.copy_mark = ' ';
    buf.dir.xmit_mark = ' ';
    std::memcpy(buf.dir.list_number, number, 4);
    Put(lf, 0);
    Close(lf);
    // Both files are replaced in one step: a crash leaves the old list or
    // the new one, never the new entries with the old hand entries.
    int32_t rec = lst_replace_list(list_number, work1, work6, record, 0);
    if (rec == 0) {
      // Deleted at another station meanwhile: the work is kept as a new list.
      rec = lst_enter_list(work1, work6, LST_ENTER_KEEP_SOURCES);
      lst_open_head_file();
      if (rec != 0) {
        Get(lst_head_file, rec);
        err_notice("list %.4s was deleted at another station -- saved as list %.4s", number,
                   lst_header.dir.list_number);
      }
    }
    if (rec != 0) record = rec;
  }
  Kill(lm_plain(work6));
  Kill(lm_plain(work1));
  return record;
}

}  // namespace

int lm_edit_main(int argc, char** argv, LmEdition edition) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  int item, sub_item;
  lm_item(&item, &sub_item);
  int row = cat_arg_int(3, 2);
  long record = cat_arg_int(4, 0);
  char today[9];
  lm_today(today);
  vid_current_window();
  const char* what = item == 4 ? "EDIT" : item == 5 ? "PREPARE" : "";
  if (edition == LM_AUDIOVISUAL)
    vid_printf_at(0, 0, "%c%c%c QOAEDIT -- %s AUDIOVISUAL LIST", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS],
                  VID_CLEAR_EOL, what);
  else
    vid_printf_at(0, 0, "%c%c%c QOBEDIBC -- %s BOOK/CD-ROM LIST", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS],
                  VID_CLEAR_EOL, what);
  vid_printf_at(0, 71, "%s%c\n%c%c", today, VID_CLEAR_EOL, VID_ATTR, 7);
  lst_open_head_file();
  record = edit_one(edition, static_cast<int32_t>(record));
  vid_open_window(22, 22, 26, 53, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" Loading edit program .....");
  lm_back_to_manager(item, row, record);
}
