// INSTALL: lists of the 3.0 layout brought to the current layout with the
// old CD-ROM (phase 1), erasing all lists, and the CD-ROM prompts.
#include <cstdio>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/setup/install.h"
#include "programs/setup/setup_common.h"
#include "services/bookcat.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "titles/entries.h"

namespace {

int role(int r) { return vid_role[r]; }

constexpr int V3_ITEM = 16;
constexpr int V3_NUMBER = 26;  // list number in a 3.0 header

struct Phase1 {
  int16_t misc;
  MiscRecord misc_buf;
  int16_t dir;                  // the working copy of the directory
  char dir_rec[LST_HEADER_SIZE];
  int16_t list;
  char list_buf[LST_HEADER_SIZE];
  int16_t work;
  char work_buf[LST_HEADER_SIZE];
  int row;
  char number[5];
  char dir_copy[INS_PATH];      // TEMP\$$$$$$$$.2
};
Phase1 P1;

// Waits for ENTER on the empty one-key field after a prompt; ESC cancels.
void wait_enter() {
  for (;;) {
    ent_field(-1, -1, 1, 0, "AoI*XCET");
    if (ent_exit_code == EK_ESC) ins_exit(0);
    if (ent_exit_code == EK_EMPTY) return;
  }
}

// Until QOBVER.DAT of the disc in the drive shows the catalog id.
void wait_for_disc(const char* id, int top, const char* text) {
  for (;;) {
    char now[7];
    ins_read_catalog_id(now);
    if (std::strcmp(now, id) == 0) return;
    int w = vid_open_window(top, top + 1, 1, 78, role(VID_ROLE_MSG_BACKGROUND));
    vid_printf("%s", text);
    wait_enter();
    if (w != VID_NOT_OPENED) vid_close_window();
  }
}

void list_names(char* lst, char* odo, size_t size) {
  std::snprintf(lst, size, "%sLISTS\\%-4.4s.LST", ins.install_dir, P1.number);
  std::snprintf(odo, size, "%sLISTS\\%-4.4s.ODO", ins.install_dir, P1.number);
}

// A list that is gone: its files deleted, its directory record marked.
void drop_list(int32_t record, const char* lst, const char* odo) {
  Kill(odo);
  Kill(lst);
  std::memset(P1.dir_rec + V3_NUMBER, '~', 4);
  Put(P1.dir, record);
}

}  // namespace

void ins_shift_v3_header(const char* old_header, char* h) {
  std::memset(h, ' ', 32);
  std::memcpy(h + 32, old_header + 16, 494 - 16);
  std::memcpy(h + 510, old_header + 510, LST_HEADER_SIZE - 510);
  for (int k = 0; k < 8; k++) {
    h[510 + 512 * k] = '\r';
    h[511 + 512 * k] = '\n';
  }
}

void ins_ask_old_cdrom() {
  vid_open_window(13, 14, 1, 78, role(VID_ROLE_FIELD_NAMES));
  vid_printf_at(0, 19, "For this conversion you will need the");
  vid_printf_at(1, 19, "CD-ROM for your OLD version of MARLOWIND.");
  vid_drop_window();
  vid_printf_at(17, 0, "Place version 3.0 MARLOWIND into your CD-ROM drive and press ENTER:  ");
  wait_enter();
  wait_for_disc(ins.lists_id, 20,
                " Incorrect MARLOWIND version.  Place the previous version (3.0) into your\n"
                " CD-ROM drive and press ENTER, or press ESC to cancel the installation:  ");
  // The old disc's files must be there before anything is built.
  if (lst_file_size(ins.bookmisc) < 0) fio_fail(ins.bookmisc, "Open", "File not found");
}

void ins_ask_new_cdrom() {
  int w = vid_open_window(21, 23, 14, 64, role(VID_ROLE_MSG_BACKGROUND));
  const char* id = ins.new_id;
  vid_printf(" Now please re-insert the NEW version of MARLOWIND");
  vid_printf(" (version %-3.3s, catalog date %-2.2s/%-2.2s/%-2.2s) into your\n", "6.1", id + 2, id + 4, id);
  vid_printf(" CD-ROM drive and press ENTER:  ");
  wait_enter();
  if (w != VID_NOT_OPENED) vid_close_window();
  char text[200];
  std::snprintf(text, sizeof text,
                " Incorrect MARLOWIND version.  Place the new version (%-3.3s) into your\n"
                " CD-ROM drive and press ENTER, or press ESC to cancel the installation:  ",
                "6.1");
  wait_for_disc(ins.new_id, 22, text);
}

int ins_ask_erase_list() { return setup_ask_erase(P1.number, P1.row); }

void ins_convert_list_v3(int32_t record) {
  char lst[INS_PATH], odo[INS_PATH];
  list_names(lst, odo, sizeof lst);
  int code = LST_FORMAT_OLDEST;
  if (lst_file_size(lst) >= LST_HEADER_SIZE) {
    P1.list = Open(lst, V3_ITEM, P1.list_buf);
    Fheader(P1.list, LST_HEADER_SIZE);
    if (Get(P1.list, 0) == LST_HEADER_SIZE)
      code = lst_header_format(reinterpret_cast<const ListHeader*>(P1.list_buf));
    Close(P1.list);
  }
  if (code == LST_FORMAT_OLDEST) {
    drop_list(record, lst, odo);
    return;
  }
  if (code == LST_FORMAT_CURRENT) {
    std::memcpy(P1.dir_rec, P1.list_buf, LST_HEADER_SIZE);
    Put(P1.dir, record);
    return;
  }

  Kill(ins.work);
  P1.work = Open(ins.work, LST_ENTRY_SIZE, P1.work_buf);
  Fheader(P1.work, LST_HEADER_SIZE);
  ins_shift_v3_header(P1.list_buf, P1.work_buf);
  Put(P1.work, 0);
  P1.list = Open(lst, V3_ITEM, P1.list_buf);
  int32_t count = Fheader(P1.list, LST_HEADER_SIZE);
  int erased = 0;
  for (int32_t n = 1;; n++) {
    if (setup_f5_waiting() && (erased = ins_ask_erase_list()) != 0) break;
    if (Get(P1.list, n) < V3_ITEM) break;
    vid_printf_at(P1.row, 35, "%7li of %li", static_cast<long>(n), static_cast<long>(count));
    plat_refresh(false);
    const uint8_t* item = reinterpret_cast<const uint8_t*>(P1.list_buf);
    ListEntry e;
    std::memset(&e, 0, sizeof e);
    e.title_number = item[0] | (item[1] << 8) | (item[2] << 16);
    e.author_key = e.dewey_key = e.publisher_key = -1;
    std::memcpy(&e.quantity, item + 12, 2);
    e.priority = static_cast<char>(item[14]);
    e.mark = static_cast<char>(item[15]);
    // Title number 0 names no title: a zero record, never the last one read.
    std::memset(&P1.misc_buf, 0, sizeof P1.misc_buf);
    if (e.title_number > 0) Get(P1.misc, e.title_number);
    std::memcpy(e.item_number, P1.misc_buf.item, 6);
    if (cat_is_paperback_type(P1.misc_buf.type)) e.flags |= ENTRY_PAPERBACK;
    if (cat_is_cdrom_type(P1.misc_buf.type)) e.flags |= ENTRY_CDROM;
    e.price = cat_price_cents(P1.misc_buf);
    std::memcpy(P1.work_buf, &e, sizeof e);
    Put(P1.work, n);
  }
  Close(P1.list);
  if (erased) {
    Close(P1.work);
    Kill(ins.work);
    drop_list(record, lst, odo);
    return;
  }
  Get(P1.work, 0);
  std::memcpy(P1.dir_rec, P1.work_buf, LST_HEADER_SIZE);
  Close(P1.work);
  // The list file is replaced whole: old or new, never half.
  Copy(ins.work, lst);
  Kill(ins.work);
  Put(P1.dir, record);
}

void ins_convert_phase1() {
  // The old disc's files must be there before anything is changed.
  if (lst_file_size(ins.bookmisc) < 0) fio_fail(ins.bookmisc, "Open", "File not found");
  cat_load_table_from(ins.qobtable);
  P1.misc = Open(ins.bookmisc, CAT_MISC_LEN, &P1.misc_buf);
  std::snprintf(P1.dir_copy, sizeof P1.dir_copy, "%sTEMP\\$$$$$$$$.2", ins.install_dir);
  Kill(P1.dir_copy);
  if (lst_file_size(ins.head) > 0) Copy(ins.head, P1.dir_copy);
  P1.dir = Open(P1.dir_copy, LST_HEADER_SIZE, P1.dir_rec);
  Fheader(P1.dir, LST_HEADER_SIZE);

  vid_drop_all_windows();
  setup_open_phase_window(1);
  P1.row = 7;
  for (int32_t r = 1; Get(P1.dir, r) == LST_HEADER_SIZE; r++) {
    if (!lst_digits(P1.dir_rec + V3_NUMBER, 4)) {
      // Not a list number: dropped, never made into a path.
      std::memset(P1.dir_rec + V3_NUMBER, '~', 4);
      Put(P1.dir, r);
      continue;
    }
    std::memcpy(P1.number, P1.dir_rec + V3_NUMBER, 4);
    P1.number[4] = 0;
    setup_next_progress_row(&P1.row);
    vid_printf_at(P1.row, 0, " phase 1 conversion of list %-4.4s%c", P1.number, VID_CLEAR_EOL);
    ins_convert_list_v3(r);
  }
  Close(P1.misc);

  // The master record takes the current layout as the lists did.
  static char shifted[LST_HEADER_SIZE];
  if (Get(P1.dir, 0) == LST_HEADER_SIZE &&
      lst_header_format(reinterpret_cast<const ListHeader*>(P1.dir_rec)) == LST_FORMAT_30) {
    ins_shift_v3_header(P1.dir_rec, shifted);
    std::memcpy(P1.dir_rec, shifted, LST_HEADER_SIZE);
    Put(P1.dir, 0);
  }
  Close(P1.dir);
  char params[2 * INS_PATH + 16];
  std::snprintf(params, sizeof params, "%s,%s,4096,4096", P1.dir_copy, ins.head);
  Fileselect(params, "K,26,1,CSS,<,~");
  Kill(P1.dir_copy);
  // Dropped, as phase 2 drops its own: the progress lines stay on the screen
  // while the installation is built and the new disc is asked for.
  vid_drop_window();
}

void ins_erase_lists() {
  char dir[INS_PATH];
  std::snprintf(dir, sizeof dir, "%sLISTS\\", ins.install_dir);
  setup_kill_numbered(dir, "LST");
  setup_kill_numbered(dir, "ODO");
  Kill(ins.head);
}
