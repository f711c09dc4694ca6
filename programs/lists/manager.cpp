// QOBEDIT, the list manager: the list directory one list per row, with the
// keys that edit, print, delete, mark, copy and merge lists (item 4) or
// prepare and transmit them (item 5).
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "platform/platform.h"
#include "programs/lists/avfirm.h"
#include "programs/lists/lists.h"
#include "services/codetab.h"
#include "services/startup.h"

namespace {

// Window rows 0 and 1 hold the column headings and the help text starts at row 18, so the lists
// have rows 2 to 16, which makes PAGE_ROWS 16 - 2 + 1 = 15.
constexpr int FIRST_ROW = 2;
constexpr int LAST_ROW = 16;
constexpr int PAGE_ROWS = LAST_ROW - FIRST_ROW + 1;
constexpr int WIN_TOP = 2;   // screen row of window row 0
constexpr int WIN_LEFT = 1;  // screen column of window column 0
constexpr int ROW_END = 77;  // last window column of a list row

// The state shared by the functions below. row and record must move together: whatever list stands
// on window row r is taken to be record + (r - row), so changing one alone shifts the whole page
// at the next draw_page.
struct Manager {
  int item;       // 4 edit lists, 5 prepare list
  int menu_item;  // the menu item the program was started for
  int sub_item;
  int row;        // highlighted window row 2..16
  // Falls to 0 when the directory is empty, because fit_page limits it to count last.
  int32_t record; // its directory record 1..count
  int32_t count;
  char view;      // 'R', 'T', 'P', 'N'
  // Tells leave whether it has to go through the directory and take the copy marks off again.
  // Transmission marks do not set it.
  int marks_set;  // a copy mark was set in this run
};
Manager M;

int text_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }

// ---------------------------------------------------------------------------
// The directory file
// ---------------------------------------------------------------------------

void reopen_head() {
  // Writes out pending changes, then opens the directory again with lst_header as its record
  // buffer and takes the count afresh. Anything that adds or removes records must come through
  // here before M.count is used. A negative count becomes 0, so loops up to M.count do nothing.
  lst_flush(lst_head_file);
  lst_close_head_file();
  lst_head_file = Open(cat_paths.qobhead, LST_HEADER_SIZE, &lst_header);
  M.count = Fheader(lst_head_file, LST_HEADER_SIZE);
  if (M.count < 0) M.count = 0;
}

// The record lands in the one shared buffer lst_header. A reference to lst_header.dir therefore
// changes its contents with the next read, including the reads made by draw_row and draw_page.
void read_record(int32_t rec) { Get(lst_head_file, rec); }

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

// A header field as printable text: bytes below blank (NUL padding, damage)
// would be screen control codes.
void field(const char* p, int n, char* out) {
  // The cast keeps characters of 128 and up, which would be negative as signed chars and so would
  // turn into blanks. out needs room for n + 1 characters.
  for (int i = 0; i < n; i++) out[i] = static_cast<unsigned char>(p[i]) < 32 ? ' ' : p[i];
  out[n] = 0;
}

// Turns yymmdd into mm/dd/yy: "910425" gives "04/25/91". A blank second character counts as no
// date and yields eight blanks, so the columns after it stay in line.
void date_text(const char* yymmdd, char out[9]) {
  char d[7];
  field(yymmdd, 6, d);
  if (d[1] == ' ')
    std::snprintf(out, 9, "        ");
  else
    std::snprintf(out, 9, "%.2s/%.2s/%.2s", d + 2, d + 4, d);
}

// Works like date_text for hhmm: "0935" gives "09:35", and a blank second character gives five
// blanks.
void time_text(const char* hhmm, char out[6]) {
  char t[5];
  field(hhmm, 4, t);
  if (t[1] == ' ')
    std::snprintf(out, 6, "     ");
  else
    std::snprintf(out, 6, "%.2s:%.2s", t, t + 2);
}

// Draws from lst_header as it stands, without reading, so toggle_mark can show a new mark before
// it is stored. Item 5 takes the byte after copy_mark, which means xmit_mark must directly follow
// copy_mark in ListBlock0.
void draw_mark(int row) {
  const ListBlock0& d = lst_header.dir;
  char m[2];
  field(&d.copy_mark + (M.item == 5 ? 1 : 0), 1, m);
  vid_printf_at(row, 1, "%c%c%s%c%c", VID_ATTR, vid_role[VID_ROLE_CURRENT_FIELD], m, VID_ATTR,
                text_attr());
}

// Draws the list of record rec (read here) on a window row; a row without
// a list is cleared.
void draw_row(int row, int32_t rec) {
  vid_locate(row, 0);
  vid_printf("%c%c", VID_ATTR, text_attr());
  // draw_page asks for records before the first and after the last list when the directory is
  // shorter than the page; such rows are blanked and nothing is read.
  if (rec < 1 || rec > M.count) {
    vid_printf("%c", VID_CLEAR_EOL);
    return;
  }
  // A side effect callers have to reckon with: after this, lst_header holds the record of the row
  // drawn, not necessarily the highlighted one.
  read_record(rec);
  const ListBlock0& d = lst_header.dir;
  char mark[2], num[5], st[2], tx[2];
  field(&d.copy_mark + (M.item == 5 ? 1 : 0), 1, mark);
  field(d.list_number, 4, num);
  field(&d.order_status, 1, st);
  field(&d.transmitted, 1, tx);
  char name[41];
  field(d.name, 40, name);
  switch (M.view) {
    case 'T': {
      char author[16], title[51];
      field(d.first_author, 15, author);
      field(d.first_title, 50, title);
      vid_printf(" %-1.1s %-4.4s   %-15.15s  %-50.50s%c", mark, num, author, title, VID_CLEAR_EOL);
      break;
    }
    case 'P': {
      char created[9], updated[9], time[6], po[17], ref[9];
      date_text(d.created, created);
      date_text(d.updated, updated);
      time_text(d.update_time, time);
      field(d.po_number, 16, po);
      field(d.reference, 8, ref);
      vid_printf(" %-1.1s %-4.4s %-1.1s%-1.1s  %-13.13s  %-8.8s  %-8.8s %-5.5s  %-16.16s%-8.8s%c", mark,
                 num, st, tx, name, created, updated, time, po, ref, VID_CLEAR_EOL);
      break;
    }
    case 'N': {
      // Five notes of 40 characters, each with three blanks before it, take 5 * 43 = 215
      // characters, plus one for the end.
      char notes[5 * 43 + 1] = "";
      for (int k = 0; k < 5; k++) {
        char line[41];
        field(d.notes[k], 40, line);
        size_t len = std::strlen(notes);
        std::snprintf(notes + len, sizeof notes - len, "   %-40.40s", line);
      }
      // Leading and trailing blanks are cut off, so a list whose first note lines are empty still
      // shows its first written note at the left. The row has room for 67 characters of the joined
      // text.
      const char* from = notes;
      while (*from == ' ') from++;
      size_t len = std::strlen(from);
      while (len > 0 && from[len - 1] == ' ') len--;
      vid_printf(" %-1.1s %-4.4s   %-67.67s%c", mark, num, std::string(from, len).c_str(), VID_CLEAR_EOL);
      break;
    }
    default: {
      char titles[6], qty[7];
      field(d.titles, 5, titles);
      field(d.total_qty, 6, qty);
      // The price is stored as text ten characters wide and is turned into a whole number of
      // cents, then formatted with two decimals.
      int32_t cents = pu_text_to_scaled(d.total_price, 10, 2);
      vid_printf(" %-1.1s %-4.4s %-1.1s%-1.1s  %-40.40s  %-5.5s %-6.6s %s%c", mark, num, st, tx, name,
                 titles, qty, pu_money_text(cents, 10, 2, '-'), VID_CLEAR_EOL);
      break;
    }
  }
}

void draw_page() {
  // With record 40 highlighted on row 16, row 2 gets record 40 + (2 - 16) = 26 and row 16 gets
  // record 40.
  for (int r = FIRST_ROW; r <= LAST_ROW; r++) draw_row(r, M.record + (r - M.row));
}

// Painting recolors the finished row. unhighlight draws the row anew instead, which brings back
// its own colors, shows the record as it is now on file and leaves that record in lst_header.
void highlight() { vid_paint_rect(M.row, M.row, 0, ROW_END, vid_role[VID_ROLE_HIGHLIGHT]); }
void unhighlight() { draw_row(M.row, M.record); }

void draw_headings() {
  int h = vid_role[VID_ROLE_FIELD_NAMES], t = text_attr();
  switch (M.view) {
    case 'T':
      vid_printf_at(0, 0, "%c%c   list%c", VID_ATTR, h, VID_CLEAR_EOL);
      vid_printf_at(1, 0, "%c%c      #   first author     first title%c", VID_ATTR, h, VID_CLEAR_EOL);
      break;
    case 'P':
      vid_printf_at(0, 0, "%c%c   list                        date      date        purchase             QOB%c",
                    VID_ATTR, h, VID_CLEAR_EOL);
      vid_printf_at(1, 0, "%c%c      #     list name       created   updated        order #            refno%c",
                    VID_ATTR, h, VID_CLEAR_EOL);
      break;
    case 'N':
      vid_printf_at(0, 0, "%c%c   list%c", VID_ATTR, h, VID_CLEAR_EOL);
      vid_printf_at(1, 0, "%c%c      #   list notes%c", VID_ATTR, h, VID_CLEAR_EOL);
      break;
    default:
      vid_printf_at(0, 0, "%c%c   list                                                # of    tot        tot%c",
                    VID_ATTR, h, VID_CLEAR_EOL);
      // Has to come after the heading, whose text and clear to end of line would wipe the caption
      // out.
      vid_printf_at(0, 18, "%31s", cat_currency_caption);
      vid_printf_at(1, 0, "%c%c      #     list name                                titles    qty      price%c",
                    VID_ATTR, h, VID_CLEAR_EOL);
      break;
  }
  vid_printf("%c%c", VID_ATTR, t);
}

void draw_help() {
  // The key names are built from attribute pairs: VID_ATTR and a color switch the color, the name
  // follows, and a second pair switches back. VID_LITERAL stands before 24 and 25 because codes
  // below blank would otherwise act as screen controls.
  int t = text_attr(), k = vid_role[VID_ROLE_FKEYS], a = vid_role[VID_ROLE_ARROWS];
  vid_locate(18, 0);
  vid_printf("%c%c%c", VID_ATTR, t, VID_CLEAR_EOW);
  vid_printf_at(18, 0, " %c%c%c%c%c%c %c%c%c%c%c%c highlight.  %c%cENTER%c%c displays details.  ", VID_ATTR, a,
                VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25, VID_ATTR, t, VID_ATTR, k,
                VID_ATTR, t);
  if (M.item == 5)
    vid_printf_at(18, 50, "%c%cF4%c%c prepares specifications.", VID_ATTR, k, VID_ATTR, t);
  else
    vid_printf_at(18, 54, "%c%cF1%c%c prints.  %c%cF3%c%c deletes.", VID_ATTR, k, VID_ATTR, t, VID_ATTR,
                  k, VID_ATTR, t);
  vid_printf("%c\n %c%cF5%c%c marks or unmarks a list (%c%cshift-F5%c%c marks/unmarks all).%c\n",
             VID_CLEAR_EOL, VID_ATTR, k, VID_ATTR, t, VID_ATTR, k, VID_ATTR, t, VID_CLEAR_EOL);
  if (M.item == 5)
    vid_printf(" %c%cF7%c%c transmits marked prepared lists.", VID_ATTR, k, VID_ATTR, t);
  else
    vid_printf(" %c%cF6%c%c copies marked lists into a new list.  %c%cF9%c%c exports/imports via diskette.",
               VID_ATTR, k, VID_ATTR, t, VID_ATTR, k, VID_ATTR, t);
  vid_printf("%c\n", VID_CLEAR_EOL);
  const char* names[] = {"FIRST TITLE", "PURCHASE ORDER", "LIST NOTES"};
  // The F8 hint gives way to the name of the view in the three other views, though key_loop
  // accepts F8 in all four.
  if (M.view == 'R')
    vid_printf(" %c%cF8%c%c views/alters list name and list notes.", VID_ATTR, k, VID_ATTR, t);
  else
    vid_printf(" View mode is %s.", names[M.view == 'T' ? 0 : M.view == 'P' ? 1 : 2]);
  vid_printf_at(21, 57, "%c%cESC%c%c returns to menu.%c", VID_ATTR, k, VID_ATTR, t, VID_CLEAR_EOL);
}

// ---------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------

void step_up() {
  // Does nothing at the first list. Below the top row just the highlight moves; on the top row the
  // page scrolls down a line and the new list is drawn in the gap. The caller must have taken the
  // highlight off first, or the old row keeps its paint.
  if (M.record <= 1) return;
  M.record--;
  if (M.row > FIRST_ROW) {
    M.row--;
    return;
  }
  vid_scroll_window(FIRST_ROW, LAST_ROW, 0, ROW_END, -1);
  draw_row(FIRST_ROW, M.record);
}

void step_down() {
  // The mirror of step_up: at the bottom row the page scrolls up one line and the next list is
  // drawn on row 16.
  if (M.record >= M.count) return;
  M.record++;
  if (M.row < LAST_ROW) {
    M.row++;
    return;
  }
  vid_scroll_window(FIRST_ROW, LAST_ROW, 0, ROW_END, 1);
  draw_row(LAST_ROW, M.record);
}

// Places the highlight so that the page is full where the directory allows.
void fit_page() {
  // The order of the steps counts: the row is limited first, then the record, and then the row is
  // fitted to the record.
  if (M.row < FIRST_ROW) M.row = FIRST_ROW;
  if (M.row > LAST_ROW) M.row = LAST_ROW;
  if (M.record < 1) M.record = 1;
  if (M.record > M.count) M.record = M.count;
  // Too few lists below the highlight push it down. With 20 lists, record 18 and row 5, two lists
  // follow but eleven rows are free, so the row becomes 16 - 2 = 14 and the page shows lists 6 to
  // 20.
  if (M.count - M.record < LAST_ROW - M.row) M.row = LAST_ROW - (M.count - M.record);
  // Comes after the bottom test so that a short directory starts at the top row. With 3 lists,
  // record 3 and row 16, the row becomes 2 + 2 = 4 and the lists stand on rows 2 to 4.
  if (M.record - 1 < M.row - FIRST_ROW) M.row = FIRST_ROW + (M.record - 1);
  if (M.row < FIRST_ROW) M.row = FIRST_ROW;  // empty directory
}

// ---------------------------------------------------------------------------
// Leaving and handing over
// ---------------------------------------------------------------------------

// A one-row window two rows below the highlighted row.
void loading_window(int left, int right, const char* text) {
  // M.row counts inside the list window, while windows are opened by screen row, hence WIN_TOP.
  // The lowest highlight, row 16, puts the message on screen row 20. The window is left open;
  // chain_with drops it.
  int top = WIN_TOP + M.row + 2;
  vid_open_window(top, top, left, right, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf("%s", text);
}

// Hands over item, AUTO, row and record, in the form lm_manager_main accepts when it is started
// with AUTO. An empty tail takes the second call, so no empty place is left between the record and
// the last argument.
[[noreturn]] void chain_with(const char* fmt_tail, const char* program) {
  Close(-1);
  vid_drop_all_windows();
  if (fmt_tail[0])
    Chain("%s%s %i AUTO %i %li %s %s", cat_paths.program_dir, program, M.item, M.row,
          static_cast<long>(M.record), fmt_tail, cat_no_dne_msg[cat_dne_flag]);
  Chain("%s%s %i AUTO %i %li %s", cat_paths.program_dir, program, M.item, M.row,
        static_cast<long>(M.record), cat_no_dne_msg[cat_dne_flag]);
}

[[noreturn]] void leave() {
  vid_locate(18, 0);
  vid_printf("%c%c%c\n\n  Loading main program .....", VID_ATTR, text_attr(), VID_CLEAR_EOW);
  // Copy marks last for one run, so they are taken off here, while transmission marks stay. The
  // length is refreshed under the lock to take in lists added at other stations, and records
  // without a mark are not rewritten.
  if (M.marks_set && lst_head_file > 0) {
    lst_lock_directory();
    int32_t count = fio_refresh_length(lst_head_file);
    for (int32_t r = 1; r <= count; r++) {
      read_record(r);
      if (lst_header.dir.copy_mark != '*') continue;
      lst_header.dir.copy_mark = ' ';
      Put(lst_head_file, r);
    }
    lst_unlock_directory();
  }
  Close(-1);
  vid_drop_all_windows();
  // Goes back with the item the program was started for, which can differ from M.item since that
  // is set to 4 or 5 at the start.
  Chain("%sQOBMENU %i %i %s", cat_paths.program_dir, M.menu_item, M.sub_item,
        cat_no_dne_msg[cat_dne_flag]);
}

[[noreturn]] void diskette() {
  vid_locate(18, 0);
  vid_printf("%c%c%c", VID_ATTR, text_attr(), VID_CLEAR_EOW);
  vid_printf_at(20, 42, "Loading export/import program .....");
  chain_with("", "QOBEXIMP");
}

void edit_list() {
  // Needed even though the list is on the screen: after draw_page, for example, lst_header holds
  // the list of the bottom row, and the title type of that one could pick the wrong program.
  read_record(M.record);
  char type = lm_title_type(&lst_header);
  loading_window(22, 56, type == '4' ? " Loading audiovisual program ....." : " Loading book/CD-ROM program .....");
  chain_with("", type == '4' ? "QOAEDIT" : "QOBEDIBC");
}

void print_list() {
  read_record(M.record);
  char type = lm_title_type(&lst_header);
  loading_window(25, 53, " Loading print program .....");
  // SINGLE asks for the highlighted list, in contrast to the MARKED tails that transmit_gate
  // sends.
  chain_with("SINGLE", type == '4' ? "QOAPRINT" : "QOBPRINT");
}

// A yes/no question preset "N" at the cursor, asked again until it is
// answered with ENTER; 1 only for 'Y'.
int ask_yes_no() {
  // The place is remembered before the first entry, so that a repeated question is asked at the
  // same spot and not where the cursor was left.
  int row = vid_cursor_row(), col = vid_cursor_col();
  for (;;) {
    // Set again on each pass, so a Y followed by a key other than ENTER does not carry over. ESC
    // counts as no.
    ent_preset("N");
    ent_field(row, col, 1, 0, "NjkFET");
    if (ent_exit_code == EK_ESC) return 0;
    if (ent_exit_code == EK_ENTER || ent_exit_code == EK_EMPTY)
      return ent_text[0] == 'Y' || ent_text[0] == 'y';
  }
}

// ---------------------------------------------------------------------------
// Delete
// ---------------------------------------------------------------------------

void delete_list() {
  int top = WIN_TOP + M.row + 2;
  vid_open_window(top, top, 22, 57, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf(" Delete highlighted list (Y/N)?  ");
  int yes = ask_yes_no();
  vid_close_window();
  if (!yes) return;

  // The list number is taken from the record as it is on file after the answer, and
  // lst_remove_record gets it together with the position, so a list that has moved can be told
  // from its neighbor.
  read_record(M.record);
  // The directory drops the list before its files go, and finishes the
  // delete at the next start when it is cut short.
  int32_t at = lst_remove_record(lst_number_of(&lst_header), M.record);
  int32_t old_count = M.count;
  reopen_head();
  if (at == 0) {  // gone already (another station)
    fit_page();
    draw_page();
    return;
  }
  // With no list left key_loop ends by itself, and lm_manager_main goes on to empty_directory.
  if (M.count == 0) {
    vid_clear_window();
    return;
  }
  // The page follows the place where the list was really found. old_count is worked out again as
  // the count just before this delete, so that the test for the last list below fits the changed
  // directory.
  if (at != M.record) {  // the directory had changed under the page
    M.record = at;
    old_count = M.count + 1;
  }
  // The rows move by the fewest lines: the rows below the highlight move
  // up when the lists left after it fill them (or the page begins with
  // list 1), else the rows above it move down.
  int last = M.record == old_count;
  // With 30 lists, record 10 on row 5: 19 lists are left after it for 11 rows, so nothing changes
  // and the next list moves in under the highlight. Deleting record 28 on row 14 leaves 1 for 2
  // rows, so the row becomes 15 and the page shows lists 15 to 29. Deleting record 30 on row 16
  // moves the highlight to record 29 on the same row.
  if (M.count - M.record >= LAST_ROW - M.row || M.row - FIRST_ROW >= M.record - 1) {
    if (last) {
      M.record--;
      M.row--;
    }
  } else if (last) {
    M.record--;
  } else {
    M.row++;
  }
  if (M.record > M.count) M.record = M.count;
  if (M.record < 1) M.record = 1;
  if (M.row < FIRST_ROW) M.row = FIRST_ROW;
  if (M.row > LAST_ROW) M.row = LAST_ROW;
  draw_page();
}

// ---------------------------------------------------------------------------
// Name and notes
// ---------------------------------------------------------------------------

// Opens the highlighted list's file with its header as the record buffer;
// 0 after the notice when the file is not there.
int16_t open_list_file(ListHeader* buf) {
  // Leaves the directory record in lst_header, which both callers go on to use and update. buf
  // must stay in place until the file is closed, and closing it is up to the caller.
  read_record(M.record);
  char lst[CAT_PATH + 16];
  if (!lm_list_path(&lst_header, "LST", lst, sizeof lst) || lst_file_size(lm_plain(lst)) < 0) {
    err_notice("file %s not found", lst);
    return 0;
  }
  int16_t lf = Open(lst, LST_ENTRY_SIZE, buf);
  // After this call record 0 is the header, as cancel_status reads and writes it, and the entries
  // follow.
  Fheader(lf, LST_HEADER_SIZE);
  return lf;
}

void name_and_notes() {
  static ListHeader buf;
  int16_t lf = open_list_file(&buf);
  if (lf == 0) return;
  // A result of 2 is the one case in which the header is carried over to the directory. lst_header
  // still holds the record read by open_list_file, and it keeps its own list number.
  if (lst_edit_name(lf, &buf) == 2) {
    lm_take_header(&buf, lst_header.dir.list_number);
    // The marks live in the directory record (F5 writes only there).
    lst_update_record(&lst_header, M.record, 1);
  }
  Close(lf);
  reopen_head();
  draw_row(M.row, M.record);
}

// ---------------------------------------------------------------------------
// Marks
// ---------------------------------------------------------------------------

int eligible(const ListBlock0& d) {
  // The conditions under which toggle_mark sets a transmission mark, put as one test for mark_all:
  // not yet transmitted, not audiovisual, and prepared as a purchase order ('o') or a quote ('f').
  // The two places must be kept in step.
  return d.transmitted != 'x' && d.title_type != '4' && (d.order_status == 'o' || d.order_status == 'f');
}

void toggle_mark() {
  read_record(M.record);
  ListBlock0& d = lst_header.dir;
  if (M.item == 5) {
    // Taking a mark off is tested first, so it works for a list that could no longer be marked,
    // such as one transmitted since.
    if (d.xmit_mark == '*') {
      d.xmit_mark = ' ';
    } else if (d.transmitted == 'x') {
      err_notice("list already transmitted -- cannot mark for transmission");
      return;
    } else if (d.title_type == '4') {
      err_notice("audiovisual list -- cannot mark for transmission");
      return;
    } else if (d.order_status != 'o' && d.order_status != 'f') {
      err_notice("prepare list (F4) before marking for transmission");
      return;
    } else {
      d.xmit_mark = '*';
    }
  } else if (d.copy_mark == '*') {
    d.copy_mark = ' ';
  } else {
    d.copy_mark = '*';
    M.marks_set = 1;
  }
  // Shown at once, before the directory is written and opened again.
  draw_mark(M.row);
  if (lst_update_record(&lst_header, M.record, 0) == 0) {
    // Deleted at another station meanwhile.
    reopen_head();
    fit_page();
    draw_page();
    return;
  }
  reopen_head();
  unhighlight();
  // The highlight goes on to the next list, so pressing F5 repeatedly marks a run of lists.
  step_down();
}

void mark_all() {
  read_record(M.record);
  // 1 marks, 0 unmarks, -1 is still undecided. The highlighted list decides where it can; for item
  // 4 the new state is simply the opposite of its own mark.
  int set;
  if (M.item == 4) {
    set = lst_header.dir.copy_mark != '*';
    M.marks_set = set;
  } else if (lst_header.dir.xmit_mark == '*') {
    set = 0;
  } else if (eligible(lst_header.dir)) {
    set = 1;
  } else {
    set = -1;
    // The first list on the page: record 40 on row 16 gives 40 - 14 = 26. If the highlighted list
    // is neither marked nor eligible, the first list on the page that is one or the other decides,
    // and after that the first in the whole directory.
    int32_t top = M.record - (M.row - FIRST_ROW);
    for (int32_t r = top; r <= M.count && r < top + PAGE_ROWS && set < 0; r++) {
      read_record(r);
      if (lst_header.dir.xmit_mark == '*') set = 0;
      else if (eligible(lst_header.dir)) set = 1;
    }
    for (int32_t r = 1; r <= M.count && set < 0; r++) {
      read_record(r);
      if (lst_header.dir.xmit_mark == '*') set = 0;
      else if (eligible(lst_header.dir)) set = 1;
    }
    if (set < 0) set = 0;
  }
  // The lock covers reading and writing of all records, so a change made at another station is not
  // overwritten with older contents. The refreshed length takes in lists added since the page was
  // drawn.
  lst_lock_directory();
  int32_t count = fio_refresh_length(lst_head_file);
  for (int32_t r = 1; r <= count; r++) {
    read_record(r);
    // For item 5 a list that is not eligible loses its mark even when marking, so the pass leaves
    // marks on eligible lists alone.
    if (M.item == 4)
      lst_header.dir.copy_mark = set ? '*' : ' ';
    else
      lst_header.dir.xmit_mark = set && eligible(lst_header.dir) ? '*' : ' ';
    Put(lst_head_file, r);
  }
  lst_unlock_directory();
  reopen_head();
  fit_page();
  draw_page();
}

// ---------------------------------------------------------------------------
// Copy/merge gate
// ---------------------------------------------------------------------------

void merge_gate() {
  vid_open_window(19, 23, 13, 56, vid_role[VID_ROLE_MSG_BACKGROUND]);
  int marked = 0, with_status = 0, plain = 0;
  int mix = 0;
  for (int32_t r = 1; r <= M.count; r++) {
    read_record(r);
    const ListBlock0& d = lst_header.dir;
    if (d.copy_mark != '*') continue;
    marked++;
    if (d.order_status == 'o' || d.order_status == 'f')
      with_status++;
    else
      plain++;
    // Each type sets its own bit: 1 for book, 2 for CD-ROM, 4 for audiovisual. One kind of list
    // leaves 1, 2 or 4, while book and CD-ROM together give 3, which is also the index of the
    // message in mixed.
    mix |= lm_title_type(&lst_header) - '0';
  }
  if (mix == 0) mix = 1;
  static const char* const mixed[8][2] = {
      {}, {}, {}, {"Book lists and CD-ROM lists cannot be", "mixed."}, {},
      {"Book lists and audiovisual lists cannot be", "mixed."},
      {"CD-ROM lists and audiovisual lists cannot", "be mixed."},
      {"Book lists, CD-ROM lists, and audiovisual", "lists cannot be mixed."}};
  // 3, 5, 6 and 7 are the sums of more than one type, and the entries of the table that have text.
  if (mix == 3 || mix >= 5) {
    vid_printf(" %s\n %s\n\n ENTER:  ", mixed[mix][0], mixed[mix][1]);
    ent_field(-1, -1, 1, 0, "AoI*FET");
    vid_close_window();
    return;
  }
  if (marked == 0) {
    vid_printf(" No lists have been marked for merge/copy.\n\n ENTER:  ");
    ent_field(-1, -1, 1, 0, "AoI*FET");
    vid_close_window();
    return;
  }
  if (marked == 1)
    vid_printf(" All titles on the marked list will be\n copied to a new list.  Proceed (Y/N)?  ");
  else
    vid_printf(" All titles on the marked lists will be\n copied to a new list.  If the same title\n appears on more than one list with\n different quantities, the highest quantity\n will be assumed.  Proceed (Y/N)?  ");
  int yes = ask_yes_no();
  vid_close_window();
  if (!yes) return;
  // Lists that already carry an order status need more than a Y: the word COPY must be typed, and
  // ESC gives up. Trimming is done on a copy of the entry, so blanks around the word do no harm.
  if (with_status) {
    int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
    vid_open_window(17, 23, 13, 61, bg);
    vid_printf(" %c%cWARNING:%c%c  %s marked list(s) have already been\n made into POs or JMX requests.  If titles are\n copied from such list(s) to a new list, double\n ordering could eventually result.\n\n",
               VID_ATTR, bg | 0x80, VID_ATTR, bg, plain == 0 ? "All" : "Some");
    vid_printf(" To copy titles from marked lists to a new list,\n type COPY in full:");
    for (;;) {
      ent_field(6, 21, 12, 0, "AjkFET");
      if (ent_exit_code == EK_ESC) {
        vid_close_window();
        return;
      }
      char typed[sizeof ent_text];
      std::snprintf(typed, sizeof typed, "%s", ent_text);
      if (std::strcmp(txt_trim(typed), "COPY") == 0) break;
      err_notice("type COPY or press ESC");
    }
  }
  vid_open_window(21, 21, 13, 56, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf("%c Loading merge program .....\n", VID_CLEAR_EOL);
  // The merge program gets the type as a digit, "2" for CD-ROM lists. Book and CD-ROM lists share
  // one program; audiovisual lists have their own.
  char tail[2] = {static_cast<char>('0' + mix), 0};
  chain_with(tail, mix == 4 ? "QOAMERGE" : "QOBMERGE");
}

// ---------------------------------------------------------------------------
// Prepare (item 5)
// ---------------------------------------------------------------------------

[[noreturn]] void chain_order(int choice, char status, char type) {
  // The tail carries the choice (1 modify, 2 enter new), the status and the title type; a new
  // purchase order for type '1' gives "2 o 1". The type also selects the program.
  loading_window(25, 53, " Loading order program .....");
  char tail[16];
  std::snprintf(tail, sizeof tail, "%i %c %c", choice, status, type);
  chain_with(tail, type == '2' ? "QOBORDCD" : type == '4' ? "QOAORDER" : "QOBORDER");
}

// A one-row question; 1 for 'Y'.
int confirm(const char* question) {
  vid_open_window(22, 22, 3, 77, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf("%s", question);
  int yes = ask_yes_no();
  vid_close_window();
  return yes;
}

// Blanks the order status of the highlighted list in its file and in the
// directory.
void cancel_status() {
  static ListHeader buf;
  int16_t lf = open_list_file(&buf);
  if (lf == 0) return;
  // Works on the header in the list file, not on the directory's copy. A file with another catalog
  // id goes to lm_chain_convert before its status is touched.
  Get(lf, 0);
  if (std::memcmp(buf.dir.catalog_id, cat_catalog_id, 6) != 0) {
    lm_chain_convert(buf.dir.catalog_id, M.item, M.sub_item);
  }
  buf.dir.xmit_mark = ' ';
  buf.dir.order_status = ' ';
  buf.dir.transmitted = ' ';
  std::memset(buf.dir.po_number, ' ', sizeof buf.dir.po_number);
  // The list file is written, flushed and closed before the directory record takes over the same
  // header.
  Put(lf, 0);
  lst_flush(lf);
  Close(lf);
  // lm_take_header overwrites the record with the file's header, but copy marks are set in the
  // directory alone. Without this the list would lose its mark for merging.
  char copy_mark = lst_header.dir.copy_mark;  // the directory record's
  lm_take_header(&buf, lst_header.dir.list_number);
  lst_header.dir.copy_mark = copy_mark;
  lst_update_record(&lst_header, M.record, 0);
  reopen_head();
  draw_row(M.row, M.record);
}

// A menu of choices in the current window: rows first_row.., highlight
// from column left to right, key entry at (erow, ecol). Returns the choice
// taken with ENTER, or -1 for ESC.
int choose(int count, int first_row, int left, int right, int erow, int ecol) {
  int choice = 0;
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  for (;;) {
    // The bar is painted before the key is read and removed right after, so each key starts from a
    // plain menu. The arrows stop at the first and last choice and do not wrap around.
    vid_paint_rect(first_row + choice, first_row + choice, left, right, vid_role[VID_ROLE_HIGHLIGHT]);
    ent_field(erow, ecol, 1, 0, "AcoI*XCETUDHNPQ");
    int key = ent_exit_code;
    vid_paint_rect(first_row + choice, first_row + choice, left, right, bg);
    switch (key) {
      case EK_EMPTY: return choice;
      case EK_ESC: return -1;
      case EK_UP: if (choice > 0) choice--; break;
      case EK_DOWN: if (choice < count - 1) choice++; break;
      case EK_HOME: case EK_PGUP: choice = 0; break;
      case EK_END: case EK_PGDN: choice = count - 1; break;
      default: err_notice("arrows or ENTER or ESC"); break;
    }
  }
}

void audiovisual_notice() {
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  // The window is 12 rows high and goes below the highlight if it ends by screen row 23. For row
  // 12 it would run from 15 to 26, so it goes above instead, from row 2 to 13, just over the list
  // on screen row 14.
  int top = WIN_TOP + M.row + 1;
  if (top + 11 > 23) top = WIN_TOP + M.row - 12;
  if (top < 1) top = 1;
  vid_open_window(top, top + 11, 6, 72, bg);
  vid_printf("\n The list you have selected is for audiovisual materials.\n\n After you have prepared your order or quote it should be sent to:\n\n"
             "          %s\n          %s\n          %s\n\n ENTER continues.",
             AV_FIRM_NAME, AV_FIRM_STREET, AV_FIRM_CITY);
}

void prepare_list() {
  read_record(M.record);
  // A copy, not a reference, so the status stays as it was when the dialog began, whatever is read
  // into lst_header later.
  ListBlock0 d = lst_header.dir;
  char type = lm_title_type(&lst_header);
  if (type == '4') {
    audiovisual_notice();
    for (;;) {
      ent_field(10, 65, 1, 0, "AcoI*XCET");
      if (ent_exit_code == EK_EMPTY || ent_exit_code == EK_ESC) break;
      err_notice("ENTER or ESC");
    }
    vid_close_window();
    // ENTER goes on to the same choices as for other lists; ESC gives up.
    if (ent_exit_code == EK_ESC) return;
  }
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  int t = bg, k = vid_role[VID_ROLE_FKEYS], a = vid_role[VID_ROLE_ARROWS];
  int po = d.order_status == 'o', quote = d.order_status == 'f';
  if ((po || quote) && d.transmitted == 'x') {
    int top = WIN_TOP + M.row + 2;
    if (po) {
      vid_open_window(top, top, 3, 75, bg);
      vid_printf(" The highlighted purchase order has already been transmitted.  ENTER:  ");
    } else {
      vid_open_window(top, top, 6, 73, bg);
      vid_printf(" The highlighted JMX Quote has already been transmitted.  ENTER:  ");
    }
    ent_field(-1, -1, 1, 0, "AoI*FET");
    vid_close_window();
    return;
  }
  if (po || quote) {
    // Nine rows fit below the highlight down to row 11 (screen rows 15 to 23). From row 12 on the
    // window goes above it: row 12 gives screen rows 4 to 12.
    int top = M.row <= 11 ? WIN_TOP + M.row + 2 : WIN_TOP + M.row - 10;
    if (po) {
      vid_open_window(top, top + 8, 14, 64, bg);
      vid_printf(" The highlighted list has already been made into a\n purchase order.  You have the following options:\n\n         Make no changes in PO information\n         Examine or modify PO information\n         Enter new PO information\n         Cancel PO status of this list\n\n%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.                     %c%cENTER%c%c selects.%c%c%c",
                 VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25,
                 VID_ATTR, t, VID_ATTR, k, VID_ATTR, t, VID_ATTR, t, VID_CLEAR_EOL);
    } else {
      vid_open_window(top, top + 8, 15, 63, bg);
      vid_printf(" The highlighted list has already been made into\n a JMX Quote.  You have the following options:\n\n        Make no changes in JMX information\n        Examine or modify JMX information\n        Enter new JMX information\n        Cancel JMX status of this list\n\n%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.                   %c%cENTER%c%c selects.%c%c%c",
                 VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25,
                 VID_ATTR, t, VID_ATTR, k, VID_ATTR, t, VID_ATTR, t, VID_CLEAR_EOL);
    }
    for (;;) {
      int choice = po ? choose(4, 3, 8, 42, 7, 49) : choose(4, 3, 7, 42, 7, 47);
      // Covers both ESC (-1) and the first line, "Make no changes".
      if (choice <= 0) break;
      if (choice == 1) chain_order(1, d.order_status, type);
      if (choice == 2) {
        if (confirm(po ? " New PO information must be entered from scratch.  Proceed (Y/N)?  "
                       : " New JMX information must be entered from scratch.  Proceed (Y/N)?  "))
          chain_order(2, d.order_status, type);
        continue;
      }
      if (confirm(po ? " All PO information for this list will be lost.  Is this OK (Y/N)?  "
                     : " All JMX information for this list will be lost.  Is this OK (Y/N)?  ")) {
        // The menu must be closed first, because cancel_status draws the list row in the current
        // window.
        vid_close_window();
        cancel_status();
        return;
      }
    }
    vid_close_window();
    return;
  }
  // Five rows fit below the highlight down to row 15; for row 16 the window takes screen rows 12
  // to 16, above the list on row 18.
  int top = M.row <= 15 ? WIN_TOP + M.row + 2 : WIN_TOP + M.row - 6;
  vid_open_window(top, top + 4, 15, 64, bg);
  vid_printf("\n      Prepare purchase order\n      Request JMX Service (JMX Quote)\n\n%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.                    %c%cENTER%c%c selects.%c%c%c",
             VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 24, VID_ATTR, t, VID_ATTR, a, VID_LITERAL, 25,
             VID_ATTR, t, VID_ATTR, k, VID_ATTR, t, VID_ATTR, t, VID_CLEAR_EOL);
  int choice = choose(2, 1, 5, 43, 3, 48);
  if (choice >= 0) chain_order(2, choice == 0 ? 'o' : 'f', type);
  vid_close_window();
}

// ---------------------------------------------------------------------------
// Transmit gate (item 5)
// ---------------------------------------------------------------------------

void transmit_gate() {
  int bg = vid_role[VID_ROLE_MSG_BACKGROUND];
  vid_open_window(2, 10, 32, 78, bg);
  int sent = 0, ready = 0, unprepared = 0;
  for (int32_t r = 1; r <= M.count; r++) {
    read_record(r);
    const ListBlock0& d = lst_header.dir;
    if (d.xmit_mark != '*') continue;
    // Tested before the status, because a transmitted list still has its 'o' or 'f' and would
    // otherwise count as ready.
    if (d.transmitted == 'x') sent++;
    else if (d.order_status == 'o' || d.order_status == 'f') ready++;
    else unprepared++;
  }
  if (ready == 0) {
    if (unprepared && sent)
      vid_printf(" Only prepared lists (F4) may be transmitted.\n No marked lists have been prepared, except\n those which have already been transmitted.\n");
    else if (unprepared)
      vid_printf(" Only prepared lists (F4) may be transmitted.\n No marked lists have been prepared.\n");
    else if (sent)
      vid_printf(" Prepared lists (F4) may not be transmitted\n twice.  All marked prepared lists have\n already been transmitted.\n");
    else
      vid_printf(" No lists have been marked for transmission.\n");
    vid_printf_at(4, 0, " ENTER:  ");
    ent_field(-1, -1, 1, 0, "AoI*FET");
    vid_close_window();
    return;
  }
  if (unprepared && sent)
    vid_printf(" Only prepared lists (F4) may be transmitted.\n Among the marked lists, only those which have\n been prepared and which have not already been\n transmitted will be transmitted now.\n");
  else if (unprepared)
    vid_printf(" Only prepared lists (F4) may be transmitted.\n Among the marked lists, only those which have\n been prepared will be transmitted now.\n");
  else if (sent)
    vid_printf(" Prepared lists (F4) may not be transmitted\n twice. Only those prepared lists which have\n not already been transmitted will be\n transmitted now.\n");
  // Preset answers: no to transmitting, yes to printing first. Steps 0 and 1 are these two
  // questions, step 2 is the notice about mailing copies.
  char answer[2] = {'N', 'Y'};
  int step = 0;
  for (;;) {
    int key;
    if (step < 2) {
      int row = 5 + step;
      vid_printf_at(row, 0, step == 0 ? " Transmit marked prepared lists (Y/N)?  " : "      Print before transmitting (Y/N)?  ");
      ent_preset("%c", answer[step]);
      ent_field(-1, -1, 1, 0, "NjkFETUDHNPQsT");
      key = ent_exit_code;
      if (key == EK_ESC) break;
      // An empty entry keeps the earlier answer, so moving between the questions does not lose it.
      if (ent_text[0]) answer[step] = ent_text[0] == 'y' ? 'Y' : ent_text[0];
      if (step == 0 && (key == EK_ENTER || key == EK_EMPTY) && answer[0] != 'Y') {
        vid_locate(6, 0);
        vid_clear_to_col(vid_cols());
        break;
      }
    } else {
      vid_open_window(10, 14, 34, 76, bg);
      vid_printf(" Please do NOT mail copies of transmitted\n prepared lists to Varnock Library\n Resources.  Double ordering could result.\n\n ENTER:  ");
      ent_field(-1, -1, 1, 0, "AoI*FETUHPsTXCETUHPsT");
      key = ent_exit_code;
      vid_close_window();
      if (key == EK_EMPTY) {
        if (answer[1] == 'Y') {
          vid_printf_at(8, 1, "Loading print program .....");
          chain_with("MARKED TRANSMIT", "QOBPRINT");
        }
        vid_printf_at(8, 1, "Loading transmission program .....");
        chain_with("MARKED", "QOBCOMM");
      }
      // ESC in the notice returns to the first question, while ESC at a question leaves the gate.
      if (key == EK_ESC) {
        step = 0;
        continue;
      }
    }
    // Without printing there is no paper copy to warn about, so ENTER at the second question
    // starts the transmission directly.
    if (step == 1 && answer[1] != 'Y' && (key == EK_ENTER || key == EK_EMPTY)) {
      vid_printf_at(8, 1, "Loading transmission program .....");
      chain_with("MARKED", "QOBCOMM");
    }
    switch (key) {
      case EK_UP: case EK_SHIFT_TAB: step--; break;
      case EK_DOWN: case EK_TAB: case EK_ENTER: case EK_EMPTY: step++; break;
      case EK_HOME: case EK_PGUP: step = 0; break;
      case EK_END: case EK_PGDN: step = 2; break;
      default: break;
    }
    if (step < 0) step = 0;
    if (step > 2) step = 2;
    // A step is reached only through a Y before it. END jumps to step 2, but falls back to 0 when
    // the first answer is N, or to 1 when printing is declined.
    if (answer[0] != 'Y') step = 0;
    if (step == 2 && answer[1] != 'Y') step = 1;
  }
  vid_close_window();
}

// ---------------------------------------------------------------------------
// Key loop
// ---------------------------------------------------------------------------

void key_loop() {
  draw_headings();
  draw_help();
  draw_page();
  // Ends when a delete or a reread leaves no list; the keys that start another program or return
  // to the menu do not come back here.
  while (M.count > 0) {
    highlight();
    ent_field(0, 1, 1, 1, "AcoI*XCETUDHNPQ13456789s5a8");
    int key = ent_exit_code;
    int four = M.item == 4;
    if (key == EK_EMPTY) { edit_list(); continue; }
    // No unhighlight before these two: toggle_mark and mark_all redraw the rows themselves, and a
    // refused mark leaves the highlight where it was.
    if (key == EK_F5) { toggle_mark(); continue; }
    if (key == EK_SHIFT + EK_F5) { mark_all(); continue; }
    if (key == EK_F8) { unhighlight(); name_and_notes(); continue; }
    if (key == EK_ESC) leave();
    if (four && key == EK_F1) print_list();
    if (four && key == EK_F3) { unhighlight(); delete_list(); continue; }
    if (four && key == EK_F6) { unhighlight(); merge_gate(); continue; }
    if (four && key == EK_F9) diskette();
    if (!four && key == EK_F4) { unhighlight(); prepare_list(); continue; }
    if (!four && key == EK_F7) { unhighlight(); transmit_gate(); continue; }
    unhighlight();
    switch (key) {
      case EK_ALT + EK_F8:
        // Steps through the views in the order R, T, P, N and back to R. The headings and help
        // text depend on the view, so they are drawn again too.
        M.view = M.view == 'R' ? 'T' : M.view == 'T' ? 'P' : M.view == 'P' ? 'N' : 'R';
        draw_headings();
        draw_help();
        draw_page();
        break;
      case EK_UP: step_up(); break;
      case EK_DOWN: step_down(); break;
      case EK_PGUP: {
        // The first press goes to the top row of the page, from row 10 in 8 steps. On the top row
        // it moves 14 lists, so the list that was on top ends up on row 16 and stays in sight.
        // step_up stops at list 1 by itself.
        int n = M.row > FIRST_ROW ? M.row - FIRST_ROW : PAGE_ROWS - 1;
        for (int i = 0; i < n; i++) step_up();
        break;
      }
      case EK_PGDN: {
        int n = M.row < LAST_ROW ? LAST_ROW - M.row : PAGE_ROWS - 1;
        for (int i = 0; i < n; i++) step_down();
        break;
      }
      case EK_HOME:
        M.record = 1;
        M.row = FIRST_ROW;
        draw_page();
        break;
      case EK_END:
        M.record = M.count;
        // The bottom row is a first guess; fit_page moves the highlight up when the directory does
        // not fill the page.
        M.row = LAST_ROW;
        fit_page();
        draw_page();
        break;
      default:
        err_notice(four ? "arrows or ENTER or F1 or F3 or F5 or F6 or F8 or ESC"
                        : "arrows or ENTER or F4 or F5 or F7 or F8 or ESC");
        break;
    }
  }
}

// Takes one key. F9 goes to the import for item 4; anything else returns to the menu.
[[noreturn]] void empty_directory() {
  int t = text_attr(), k = vid_role[VID_ROLE_FKEYS];
  vid_printf_at(4, 25, "%c%cNo lists on file.  %c%cENTER%c%c:", VID_ATTR, t, VID_ATTR, k, VID_ATTR, t);
  if (M.item == 4) vid_printf_at(6, 25, "%c%cF9%c%c imports from diskette.", VID_ATTR, k, VID_ATTR, t);
  ent_field(4, 52, 1, 0, "AoI*XET9");
  if (M.item == 4 && ent_exit_code == EK_F9) diskette();
  leave();
}

}  // namespace

int lm_manager_main(int argc, char** argv) {
  cat_program_start(argc, argv, cat_load_table_file, cat_load_stop_file);
  lm_item(&M.item, &M.sub_item);
  // Any item other than 5 runs as item 4, so the tests for M.item elsewhere have two cases to tell
  // apart. The item as started is kept for the title and for the way back to the menu.
  int mode = M.item == 5 ? 5 : 4;
  int item = M.item;
  M.menu_item = item;
  M.item = mode;
  int automatic = cat_argc >= 2 && std::strcmp(cat_argv[1], "AUTO") == 0;
  char today[9];
  lm_today(today);
  vid_current_window();
  vid_printf_at(0, 0, "%c%c%c QOBEDIT -- %s", VID_ATTR, vid_role[VID_ROLE_INSTRUCTIONS], VID_CLEAR_EOL,
                item == 4 ? "EDIT LISTS" : item == 5 ? "PREPARE LIST" : "");
  vid_printf_at(0, 71, "%s%c%c\n\n", today, VID_ATTR, 7);
  vid_open_window(2, 23, 1, 78, text_attr());
  lst_open_head_file();
  // What a crash or a kill left half done is finished before the
  // directory is shown.
  lst_repair_directory();
  // Counted after the repair, which may have changed the number of records.
  M.count = Fheader(lst_head_file, LST_HEADER_SIZE);
  if (M.count < 0) M.count = 0;
  M.view = 'R';
  M.marks_set = 0;
  if (automatic) {
    // In the order used by chain_with (item, AUTO, row, record) the row is the third value and the
    // record the fourth. The last row and the last list stand in as defaults, the same place a
    // normal start begins with.
    M.row = cat_arg_int(3, LAST_ROW);
    M.record = cat_arg_int(4, M.count);
  } else {
    M.record = M.count;
    M.row = LAST_ROW;
  }
  // The row and record handed over may no longer fit, for instance after lists were deleted in
  // between, so they are brought into range before anything is drawn.
  fit_page();
  if (M.count > 0) key_loop();
  // Reached with an empty directory, either from the start or after the last list was deleted in
  // key_loop.
  empty_directory();
}
