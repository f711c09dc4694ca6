// Marks and priorities for the whole list, and dropping or keeping the
// marked titles.
#include <cstdio>
#include <cstring>

#include "lib/files/fileselect.h"
#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/startup.h"
#include "titles/browse.h"
#include "titles/lookup.h"

namespace {

// Entries shown on the page, or else the first after it, or else entry 1.
void page_range(int32_t* first, int32_t* last) {
  // Catalog entries are numbered 1 to ttl.n and hand entries follow as ttl.n + 1 to ttl.n + ttl.m,
  // so one index runs over both files.
  int32_t total = ttl.n + ttl.m;
  *first = ttl.index - (ttl.row - TTL_FIRST_ROW);
  *last = ttl.index + (TTL_LAST_ROW - ttl.row);
  // Near the top of the list the rows above the cursor can reach past entry 1: index 3 on the
  // sixth page row gives -2, raised to 1.
  if (*first < 1) *first = 1;
  if (*last > total) *last = total;
  // With an empty list last is cut to 0 while first is at least 1, so k ends as 0 and both results
  // become 0. Callers test first < 1 for this.
  if (*first > *last) {
    int32_t k = ttl.index + (TTL_LAST_ROW - ttl.row) + 1;
    if (k > total) k = 1;
    if (k > total) k = 0;  // an empty list
    *first = *last = k;
  }
}

// Writes the entry copy back to its file (catalog entry whole; hand entry
// its quantity, priority, mark and price).
void put_entry(int32_t k, const ListEntry& e) {
  // Record 0 of the list file is the header, so catalog entry k is record k. The hand file has no
  // such record: with ttl.n = 20, entry 21 is its record 1.
  if (k <= ttl.n) {
    *reinterpret_cast<ListEntry*>(&ttl_list_buf) = e;
    Put(ttl.list_file, k);
  } else {
    // The hand record is read first because the entry copy does not carry all its fields. Without
    // the Get, the Put would write the author and title of whichever hand entry was last in the
    // buffer.
    Get(ttl.hand_file, k - ttl.n);
    ttl_entry_to_hand(&e, &ttl_hand_buf);
    Put(ttl.hand_file, k - ttl.n);
  }
}

// Runs once after a whole-list loop, not per entry. The files are reopened before the page is
// repainted.
void finish_bulk_change() {
  ttl_reopen_list_files();
  ttl_changes = 1;
  ttl_repaint_page();
}

}  // namespace

// The entries on the page decide and the whole list follows, hand entries and other pages
// included. With 14 entries shown, 7 marked and 7 not marks everything, while 8 against 6 clears
// everything.
void ttl_toggle_all_marks() {
  int32_t first, last;
  page_range(&first, &last);
  if (first < 1) return;
  int marked = 0, unmarked = 0;
  ListEntry e;
  int is_hand;
  for (int32_t k = first; k <= last; k++) {
    ttl_read_entry(k, &e, &is_hand);
    (e.mark == '*' ? marked : unmarked)++;
  }
  char mark = unmarked >= marked ? '*' : 0;
  for (int32_t k = 1; k <= ttl.n + ttl.m; k++) {
    ttl_read_entry(k, &e, &is_hand);
    e.mark = mark;
    put_entry(k, e);
  }
  finish_bulk_change();
}

// Works like the mark toggle, but entries that are marked or have a quantity below 1 neither count
// in the decision nor get changed.
void ttl_toggle_all_priorities() {
  int32_t first, last;
  page_range(&first, &last);
  if (first < 1) return;
  int with = 0, without = 0;
  ListEntry e;
  int is_hand;
  for (int32_t k = first; k <= last; k++) {
    ttl_read_entry(k, &e, &is_hand);
    if (e.mark == '*' || e.quantity < 1) continue;
    (e.priority == 'p' ? with : without)++;
  }
  // If no entry on the page qualifies there is nothing to decide by, so the whole list stays as it
  // is, even where other pages hold entries that would qualify.
  if (with + without == 0) return;
  char priority = without >= with ? 'p' : 0;
  for (int32_t k = 1; k <= ttl.n + ttl.m; k++) {
    ttl_read_entry(k, &e, &is_hand);
    if (e.mark == '*' || e.quantity < 1) continue;
    e.priority = priority;
    put_entry(k, e);
  }
  finish_bulk_change();
}

// Rebuilds the header from the entries now in the files, clearing leftover marks on the way. The
// list files must be open and ttl.n and ttl.m must already match them.
void ttl_recount_header() {
  ListTotals t{};
  t.titles = static_cast<int64_t>(ttl.n) + ttl.m;
  ListEntry e;
  int is_hand;
  for (int32_t k = 1; k <= ttl.n + ttl.m; k++) {
    ttl_read_entry(k, &e, &is_hand);
    // The edition is asked about catalog entries only; the test on is_hand comes first, so a hand
    // entry counts as not flagged.
    ttl_totals_add(&t, ttl_entry_share(e.quantity, e.price, !is_hand && ttl_edition->flagged(&e)), 1);
    if (e.mark == '*') {  // a marked priority entry that was kept
      e.mark = 0;
      put_entry(k, e);
    }
  }
  // These are blank-padded fields of fixed width without a closing zero. They stay blank when the
  // list is empty.
  char author[15], title[50];
  std::memset(author, ' ', sizeof author);
  std::memset(title, ' ', sizeof title);
  // The names come from catalog entry 1 if it yields them, otherwise from the first hand entry if
  // there is one.
  int from_hand = ttl.n == 0 && ttl.m > 0;
  if (ttl.n > 0) {
    ttl_read_entry(1, &e, &is_hand);
    from_hand = ttl_edition->first_names(&e, author, title) < 0 && ttl.m > 0;
  }
  if (from_hand) {
    Get(ttl.hand_file, 1);
    std::memcpy(author, ttl_hand_buf.author, 15);
    std::memcpy(title, ttl_hand_buf.title, 50);
  }
  // The header shares ttl_list_buf with the entries, and put_entry may have left an entry there.
  // It has to be read again before single fields are replaced.
  Get(ttl.list_file, 0);
  std::memcpy(ttl_list_buf.dir.first_author, author, 15);
  std::memcpy(ttl_list_buf.dir.first_title, title, 50);
  ttl_write_totals(&ttl_list_buf, t);
  ttl_list_buf.dir.title_type = ttl_title_type;
  ttl_write_header();
  ttl_reopen_list_files();
  ttl_read_header();
}

void ttl_drop_keep_marked() {
  int w = vid_open_window(19, 23, 19, 60, vid_role[VID_ROLE_MSG_BACKGROUND]);
  vid_printf_at(4, 27, "Counting .....");
  vid_printf_at(0, 1, "Marked titles:  -\n");
  int32_t marked = 0, marked_before = 0, unmarked_before = 0;
  ListEntry e;
  int is_hand;
  for (int32_t k = 1; k <= ttl.n + ttl.m; k++) {
    ttl_read_entry(k, &e, &is_hand);
    // Priority entries survive both choices, so they count neither as marked nor as a shift of the
    // cursor.
    if (e.priority == 'p') continue;
    if (e.mark == '*') {
      marked++;
      vid_printf_at(0, 17, "%li\n", static_cast<long>(marked));
      if (k < ttl.index) marked_before++;
    } else if (k < ttl.index) {
      unmarked_before++;
    }
  }
  if (marked == 0) {
    vid_printf_at(0, 17, "0\n\n\n\n%c No titles marked.  ENTER:  ", VID_CLEAR_EOW);
    ent_field(-1, -1, 1, 0, "AoI*XET");
    if (w != VID_NOT_OPENED) vid_close_window();
    return;
  }
  vid_printf_at(2, 0,
                "%c     Drop marked titles, keep the rest\n     Keep marked titles, drop the "
                "rest\n     No changes (keep all titles)",
                VID_CLEAR_EOW);
  int attr = vid_attribute(-1);
  // The menu starts on the choice without changes, so a plain ENTER leaves the list alone. Choice
  // 0 drops the marked titles and 1 keeps them.
  int choice = 2;
  for (;;) {
    vid_paint_rect(choice + 2, choice + 2, 4, 38, vid_role[VID_ROLE_HIGHLIGHT]);
    ent_field(0, 40, 1, 0, "AcoI*XCETUDHNPQ");
    int key = ent_exit_code;
    vid_paint_rect(choice + 2, choice + 2, 4, 38, attr);
    if (key == EK_EMPTY) break;
    if (key == EK_ESC) {
      choice = 2;
      break;
    }
    ttl_choice_key(key, &choice, 2);
  }
  if (choice == 2) {
    if (w != VID_NOT_OPENED) vid_close_window();
    return;
  }
  // Fileselect works on the files by path, so the editor closes its own handles first and opens
  // them again before recounting.
  ttl_close_list_files();
  vid_printf_at(0, 27, "Dropping .....\n");
  char params[CAT_PATH + 16];
  // A list file no longer than its header holds no entries and is skipped. The hand file has no
  // header, so there any size above 0 counts.
  if (lst_file_size(cat_paths.work[0]) > LST_HEADER_SIZE) {
    std::snprintf(params, sizeof params, TTL_LIST_SELECT_PARAMS, cat_paths.work[0], LST_ENTRY_SIZE);
    Fileselect(params, choice == 1 ? TTL_LIST_KEEP_MARKED : TTL_LIST_DROP_MARKED);
  }
  if (lst_file_size(cat_paths.work[5]) > 0) {
    std::snprintf(params, sizeof params, TTL_HAND_SELECT_PARAMS, cat_paths.work[5], LST_HAND_SIZE);
    Fileselect(params, choice == 1 ? TTL_HAND_KEEP_MARKED : TTL_HAND_DROP_MARKED);
  }
  ttl_open_list_files();
  ttl_recount_header();
  if (w != VID_NOT_OPENED) vid_close_window();
  ttl_draw_header_rows();
  // The cursor moves up by the number of entries dropped above it. At index 4 with entries 2 and 3
  // marked and no priorities, dropping the marked gives 2 and keeping them gives 3.
  ttl.index -= choice == 0 ? marked_before : unmarked_before;
  ttl_clear_entry_rows();
  ttl_repaint_page();
  ttl_changes = 1;
}
