// QOBCONV: the list conversion program. Phase 2 matches every list of the
// directory to the catalog on the CD-ROM; the left-over screen deletes all
// lists of an older layout.
#include "programs/setup/convert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/dosfile.h"
#include "platform/platform.h"
#include "programs/setup/setup_common.h"
#include "services/codetab.h"
#include "services/listdir.h"
#include "services/startup.h"

namespace {

const char* plain(const char* name) { return name[0] == '*' ? name + 1 : name; }

int role(int r) { return vid_role[r]; }

// What one entry adds to the totals: every entry counts as a title (a
// flagged one also as a flagged title); quantities only when positive,
// prices only when positive too.
void add_entry(ListTotals* t, int16_t quantity, int32_t price, int flagged) {
  t->titles++;
  if (flagged) t->flag_titles++;
  if (quantity <= 0) return;
  t->quantity += quantity;
  if (flagged) t->flag_qty += quantity;
  if (price > 0) t->price += static_cast<int64_t>(price) * quantity;
}

int32_t book_title_count;  // records of BOOKTITL.DAT

}  // namespace

// ---------------------------------------------------------------------------
// Catalog files and entries
// ---------------------------------------------------------------------------

void cnv_open_catalog(CnvCatalog* c, int av_lists) {
  std::memset(c, 0, sizeof *c);
  const char* needed[] = {cat_paths.bookno_idx, cat_paths.booktitl, cat_paths.avix,
                          cat_paths.avptr, cat_paths.avan};
  const int count = av_lists ? 5 : 2;
  // Opening a record file creates it when missing: check first, so that a
  // missing catalog file stops the conversion before any list is touched.
  for (int i = 0; i < count; i++)
    if (lst_file_size(plain(needed[i])) < 0) fio_fail(plain(needed[i]), "Open", "File not found");
  ix_open(plain(cat_paths.bookno_idx), CAT_IX_BOOKNO.page, CAT_IX_BOOKNO.key, CAT_IX_BOOKNO.slots,
          &c->bookno);
  c->titles = Open(cat_paths.booktitl, cat_title_reclen, &c->title);
  book_title_count = Fheader(c->titles, 0);
  if (av_lists) cnv_open_av_catalog(c);
}

void cnv_close_catalog(CnvCatalog* c) {
  if (c->av_open) cnv_close_av_catalog(c);
  if (c->titles > 0) Close(c->titles);
  c->titles = 0;
  ix_close(&c->bookno);
}

void cnv_convert_book_entry(CnvCatalog* c, ListEntry* e, char* list_type, ListTotals* t) {
  e->title_number = e->author_key = e->dewey_key = e->publisher_key = -1;
  int32_t title = 0;
  int32_t value = ix_seek(&c->bookno, e->item_number);
  if (value >= 0 && std::memcmp(c->bookno.key, e->item_number, 6) == 0) {
    // Only a title record that carries the same item number counts; title
    // number 0 or one past the file is no title at all.
    int32_t n = cat_title_number(value);
    if (n >= 1 && n <= book_title_count && Get(c->titles, n) > 0 &&
        std::memcmp(c->title.misc.item, e->item_number, 6) == 0)
      title = n;
  }
  if (title > 0) {
    const TitleRecord& r = c->title;
    e->title_number = title;
    if (cat_title_reclen >= CAT_TITLE_LEN) {
      e->author_key = r.author_place;
      e->dewey_key = r.dewey_place;
      e->publisher_key = r.pub_place;
    }
    e->flags = 0;
    if (cat_is_paperback_type(r.misc.type)) e->flags |= ENTRY_PAPERBACK;
    if (cat_is_cdrom_type(r.misc.type)) e->flags |= ENTRY_CDROM;
    // A list without a known type takes it from its titles.
    if (*list_type != '1' && *list_type != '2' && *list_type != '4')
      *list_type = (e->flags & ENTRY_CDROM) ? '2' : '1';
    e->price = cat_price_cents(r.misc);
  }
  add_entry(t, e->quantity, e->price, e->flags & ENTRY_PAPERBACK);
}

void cnv_count_av_entry(const AvListEntry* e, ListTotals* t) {
  add_entry(t, e->quantity, e->price, static_cast<unsigned char>(e->item_number[7]) > ' ');
}

void cnv_count_hand_entry(const HandEntry* h, ListTotals* t) {
  add_entry(t, h->quantity, h->price, 0);
}

void cnv_restamp_header(ListHeader* h, const ListTotals& t, char list_type, int erased,
                        const char* list_number) {
  char* b = reinterpret_cast<char*>(h);
  std::memset(b, ' ', 32);
  std::memcpy(h->dir.version, QOB_PROGRAM_VERSION, 4);
  if (erased) {
    std::memset(h->dir.catalog_id, '?', 6);
    std::memset(h->dir.list_number, '~', 4);
  } else {
    std::memcpy(h->dir.catalog_id, cat_catalog_id, 6);
    std::memcpy(h->dir.list_number, list_number, 4);
  }
  ttl_write_totals(h, t);
  if (list_type != '1' && list_type != '2' && list_type != '4') list_type = '1';
  h->dir.title_type = list_type;
}

// ---------------------------------------------------------------------------
// Phase 2
// ---------------------------------------------------------------------------

namespace {

struct Phase2 {
  int16_t dir;               // the working copy of the directory
  ListHeader dir_rec;        // its record buffer
  int16_t list;              // the working copy of one list
  struct {
    union {
      ListHeader header;     // record 0
      ListEntry book;        // records 1..n
      AvListEntry av;
    };
  } list_buf;
  int16_t hand;
  HandEntry hand_buf;
  int row;                   // progress line, 8..15 of the phase window
  char number[5];            // list being converted
  int erased;
  CnvCatalog cat;
};
Phase2 P;

const char* dir_copy() { return plain(cat_paths.work[1]); }   // $$$$$$$$.2
const char* list_copy() { return plain(cat_paths.work[0]); }  // $$$$$$$$.1

void list_path(char* out, size_t size, const char* ext) {
  std::snprintf(out, size, "%s%-4.4s.%s", cfg_device.lists_dir, P.number, ext);
}

// A waiting F5 asks to erase the list; other keys are dropped.
int f5_erases() {
  if (!setup_f5_waiting()) return 0;
  return P.erased = setup_ask_erase(P.number, P.row);
}

// One list: its directory record is in P.dir_rec. The list is converted in
// a copy that then replaces the list file whole. Returns 1 when the list was
// erased: the directory copy is then the directory as compacted.
int convert_list(int32_t record, int partial_only) {
  char lst[CAT_PATH + 16], odo[CAT_PATH + 16];
  list_path(lst, sizeof lst, "LST");
  list_path(odo, sizeof odo, "ODO");
  char type = P.dir_rec.dir.title_type;
  setup_next_progress_row(&P.row);
  vid_printf_at(P.row, 0, " phase 2 conversion of list %-4.4s%c", P.number, VID_CLEAR_EOL);

  Kill(list_copy());
  if (lst_file_size(lst) > 0) Copy(lst, list_copy());
  P.list = Open(list_copy(), LST_ENTRY_SIZE, &P.list_buf);
  int32_t count = Fheader(P.list, LST_HEADER_SIZE);
  ListTotals t{};
  P.erased = 0;
  if (partial_only && Get(P.list, 0) == LST_HEADER_SIZE &&
      std::memcmp(P.list_buf.header.dir.catalog_id, cat_catalog_id, 6) == 0) {
    // Already of this catalog: untouched, and its line is taken again. Its
    // directory record takes its header (a run broken off after the list
    // was replaced may have left the record behind).
    std::memcpy(P.list_buf.header.dir.list_number, P.number, 4);
    P.dir_rec = P.list_buf.header;
    Put(P.dir, record);
    Close(P.list);
    Kill(list_copy());
    vid_printf_at(P.row, 0, "%c", VID_CLEAR_EOL);
    if (P.row > 8) P.row--;
    else P.row = 7;
    return 0;
  }

  for (int32_t e = 1; !P.erased; e++) {
    if (f5_erases()) break;
    if (Get(P.list, e) < LST_ENTRY_SIZE) break;
    vid_printf_at(P.row, 35, "%7li of %li", static_cast<long>(e), static_cast<long>(count));
    plat_refresh(false);
    if (type == '4')
      cnv_convert_av_entry(&P.cat, &P.list_buf.av, &t);
    else
      cnv_convert_book_entry(&P.cat, &P.list_buf.book, &type, &t);
    Put(P.list, e);
  }
  if (!P.erased && lst_file_size(odo) > 0) {
    P.hand = Open(odo, LST_HAND_SIZE, &P.hand_buf);
    for (int32_t h = 1;; h++) {
      if (f5_erases()) break;
      if (Get(P.hand, h) < LST_HAND_SIZE) break;
      cnv_count_hand_entry(&P.hand_buf, &t);
    }
    Close(P.hand);
    P.hand = 0;
  }

  if (P.erased) {
    Close(P.list);
    Kill(list_copy());
    // The lists converted so far go into the directory, then the list is
    // deleted as the list manager deletes one (marked, files, compacted),
    // so that an interrupted delete is finished at the next start.
    Close(P.dir);
    Copy(dir_copy(), cat_paths.qobhead);
    lst_remove_record(std::atoi(P.number), record);
    lst_close_head_file();
    Kill(dir_copy());
    Copy(cat_paths.qobhead, dir_copy());
    P.dir = Open(dir_copy(), LST_HEADER_SIZE, &P.dir_rec);
    Fheader(P.dir, LST_HEADER_SIZE);
    return 1;
  }
  // A list file without a whole header takes the directory record.
  if (Get(P.list, 0) < LST_HEADER_SIZE) P.list_buf.header = P.dir_rec;
  cnv_restamp_header(&P.list_buf.header, t, type, 0, P.number);
  P.dir_rec = P.list_buf.header;
  Put(P.list, 0);
  Close(P.list);
  Copy(list_copy(), lst);
  Kill(list_copy());
  Put(P.dir, record);
  return 0;
}

// 1 when any directory record is an audiovisual list.
int directory_has_av_lists() {
  int16_t d = Open(cat_paths.qobhead, LST_HEADER_SIZE, &P.dir_rec);
  Fheader(d, LST_HEADER_SIZE);
  int av = 0;
  for (int32_t r = 1; !av && Get(d, r) == LST_HEADER_SIZE; r++) av = P.dir_rec.dir.title_type == '4';
  Close(d);
  return av;
}

}  // namespace

void cnv_phase2(int partial_only) {
  lst_require_catalog_id();
  setup_open_phase_window(2);
  P.row = 7;

  cnv_open_catalog(&P.cat, directory_has_av_lists());
  if (lst_file_size(plain(cat_paths.qobhead)) < LST_HEADER_SIZE) {
    // No directory: no list to convert.
    cnv_close_catalog(&P.cat);
    vid_drop_window();
    return;
  }
  // What a crash left half done (a delete, an edit save, a list file
  // without its record) is finished first.
  lst_repair_directory();
  lst_close_head_file();
  // The directory is worked on in a copy that replaces it at the end; until
  // then its master record names the old catalog, so an interrupted run is
  // started again next time.
  Kill(dir_copy());
  Copy(cat_paths.qobhead, dir_copy());
  P.dir = Open(dir_copy(), LST_HEADER_SIZE, &P.dir_rec);
  Fheader(P.dir, LST_HEADER_SIZE);
  Get(P.dir, 0);
  int32_t highest = lst_number_of(&P.dir_rec);

  int32_t marked = 0;  // records marked deleted in the copy so far
  for (int32_t r = 1; Get(P.dir, r) == LST_HEADER_SIZE; r++) {
    if (!lst_digits(P.dir_rec.dir.list_number, 4)) {
      // Not a list number: the record is dropped, never made into a path.
      std::memset(P.dir_rec.dir.list_number, '~', 4);
      Put(P.dir, r);
      marked++;
      continue;
    }
    std::memcpy(P.number, P.dir_rec.dir.list_number, 4);
    P.number[4] = 0;
    int32_t n = lst_number_of(&P.dir_rec);
    if (n > highest) highest = n;
    if (convert_list(r, partial_only)) {
      // The compaction took this record and the marked ones before it.
      r -= marked + 1;
      marked = 0;
    }
  }

  Get(P.dir, 0);
  char* b = reinterpret_cast<char*>(&P.dir_rec);
  std::memset(b, ' ', 32);
  std::memcpy(P.dir_rec.dir.version, QOB_PROGRAM_VERSION, 4);
  std::memcpy(P.dir_rec.dir.catalog_id, cat_catalog_id, 6);
  if (highest > 0) {
    char num[16];
    std::snprintf(num, sizeof num, "%4.4li", static_cast<long>(highest));
    std::memcpy(P.dir_rec.dir.list_number, num, 4);
  }
  Put(P.dir, 0);
  Close(P.dir);
  P.dir = 0;
  cnv_close_catalog(&P.cat);

  // Compacted into the directory's place in one replacement.
  char params[2 * CAT_PATH + 32];
  std::snprintf(params, sizeof params, "%s,%s,4096,4096", cat_paths.work[1], cat_paths.qobhead);
  Fileselect(params, "K,42,1,CSS,<,~");
  Kill(dir_copy());
  // Dropped: the progress lines stay on the screen.
  vid_drop_window();
}

// ---------------------------------------------------------------------------
// Deleting all lists
// ---------------------------------------------------------------------------


void cnv_delete_all_lists() {
  const char* lists = plain(cfg_device.lists_dir);
  setup_kill_numbered(lists, "LST");
  setup_kill_numbered(lists, "ODO");
  char name[CAT_PATH + 16];
  std::snprintf(name, sizeof name, "%sQOBPO.DAT", cfg_device.files_dir);
  Kill(plain(cat_paths.qobhead));
  Kill(plain(name));
}

// ---------------------------------------------------------------------------
// The screens and the program
// ---------------------------------------------------------------------------

namespace {

void key_line(int row, int enter_col) {
  vid_printf_at(row, 0, "%c%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.", VID_ATTR,
                role(VID_ROLE_INSTRUCTIONS), VID_CLEAR_EOL, VID_ATTR, role(VID_ROLE_ARROWS),
                VID_LITERAL, 24, VID_ATTR, role(VID_ROLE_INSTRUCTIONS), VID_ATTR,
                role(VID_ROLE_ARROWS), VID_LITERAL, 25, VID_ATTR, role(VID_ROLE_INSTRUCTIONS));
  vid_printf_at(row, enter_col, "%c%cENTER%c%c selects.%c%c", VID_ATTR, role(VID_ROLE_FKEYS),
                VID_ATTR, role(VID_ROLE_INSTRUCTIONS), VID_ATTR, vid_attribute(-1));
}

struct Args {
  int item, sub_item, format;
  char keyword[13], catalog_id[13], mode[13];
};
Args A;

void text_arg(int i, char* out) {
  out[0] = 0;
  if (i > cat_argc) return;
  std::snprintf(out, 13, "%.12s", cat_argv[i - 1]);
  txt_trim(out);
  txt_upper(out);
}

void end_program() {
  Close(-1);
  vid_drop_all_windows();
  vid_attribute(7);
  vid_clear_window();
  vid_cursor_visible(1);
  plat_exit(0);
}

[[noreturn]] void chain_menu() {
  Close(-1);
  vid_drop_all_windows();
  Chain("%sQOBMENU %i %i", cat_paths.program_dir, A.item, A.sub_item);
}

// The lists of the current layout come from another catalog.
void dates_screen(int partial_only) {
  const char* now = cat_catalog_id;
  const char* old = A.catalog_id;
  vid_open_window(3, 23, 13, 66, role(VID_ROLE_FIELD_NAMES));
  vid_printf("\n The database on the CD-ROM was published %-2.2s/%-2.2s/%-2.2s.\n"
             " Lists on file are from database published %-2.2s/%-2.2s/%-2.2s.\n\n"
             " Lists must be converted before MARLOWIND can be run.",
             now + 2, now + 4, now, old + 2, old + 4, old);
  vid_open_window(10, 17, 4, 75, role(VID_ROLE_MSG_BACKGROUND));
  vid_printf(" NOTE:  Some items from the previous MARLOWIND catalog may no longer be\n"
             " available.  Titles, authors, and publishers will disappear from such\n"
             " items when the lists are converted.  Only the book numbers and the\n"
             " phrase \"not in current catalog\" will remain.\n\n");
  vid_printf(" So that you can identify these discontinued items, you should make\n"
             " printed copies of all lists, using the CD-ROM from your earlier\n"
             " MARLOWIND catalog, before proceeding with the conversion.");
  vid_drop_window();
  vid_printf_at(17, 0, " Please select an option:      Exit this program\n"
                       "                               Convert lists\n");
  key_line(20, 39);
  int choice = setup_run_options(17, 2, 30, 48, 17, 49);
  vid_close_window();
  vid_locate(1, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  if (choice != 1) return;
  cnv_phase2(partial_only);
  chain_menu();
}

// Lists of an older layout: they can only be deleted here.
void leftover_screen() {
  Close(-1);
  vid_open_window(2, 23, 1, 78, role(VID_ROLE_FIELD_NAMES));
  vid_printf_at(4, 0, "There are lists left over from previous versions of MARLOWIND.");
  vid_printf_at(7, 0, "These lists must be either converted or deleted before MARLOWIND can be run.");
  vid_printf_at(10, 0, "To convert the lists, exit this program and run the installation procedure.");
  vid_printf_at(15, 0, "Please select an option:");
  vid_printf_at(15, 33, "Exit this program");
  vid_printf_at(16, 33, "Delete all lists");
  key_line(21, 63);
  int choice = setup_run_options(15, 2, 32, 50, 15, 51);
  if (choice != 1) {
    vid_close_window();
    return;
  }
  vid_locate(15, 0);
  vid_printf("%c", VID_CLEAR_EOW);
  vid_printf_at(16, 32, "Lists deleted.\n ");
  cnv_delete_all_lists();
  chain_menu();
}

}  // namespace

int cnv_main(int argc, char** argv) {
  cat_program_start(argc, argv, cat_load_table_file, nullptr);
  A.item = cat_arg_int(1, 1);
  A.sub_item = cat_arg_int(2, 3);
  A.format = cat_arg_int(3, 0);
  text_arg(4, A.keyword);
  text_arg(5, A.catalog_id);
  text_arg(6, A.mode);
  char date[9];
  setup_date_text(date);
  vid_attribute(7);
  vid_clear_window();
  if (std::strcmp(A.keyword, "DO_CONVERT") != 0) chain_menu();
  vid_printf_at(0, 0, "%c%c%c QOBCONV -- MATCH LISTS TO CATALOG VERSION", VID_ATTR,
                role(VID_ROLE_INSTRUCTIONS), VID_CLEAR_EOL);
  vid_printf_at(0, 71, "%s%c%c", date, VID_ATTR, 7);

  if (std::strcmp(A.mode, "FROM_INSTALL") == 0) {
    cnv_phase2(0);
    Close(-1);
    vid_drop_all_windows();
    vid_paint_rect(0, vid_rows() - 1, 0, vid_cols() - 1, 7);
    vid_attribute(7);
    char root[4] = {0};
    std::memcpy(root, plain(cfg_device.fixed_dir), strnlen(plain(cfg_device.fixed_dir), 3));
    vid_printf_at(21, 0, "Installation complete.  To run, type QOB from the %-3.3s> prompt.\n", root);
    plat_chdir(root);
    vid_locate(23, 0);
    vid_cursor_visible(1);
    plat_exit(0);
  }
  if (A.format == LST_FORMAT_CURRENT)
    dates_screen(std::strcmp(A.mode, "PARTIAL_ONLY") == 0);
  else
    leftover_screen();
  end_program();
  return 0;
}
