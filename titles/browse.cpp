// The list browser: header rows, entry rows, paging, quantities, marks,
// priorities and hand prices, every change written at once.
#include "titles/browse.h"

#include <cstdio>
#include <cstring>

#include "lib/files/chk.h"
#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/card.h"
#include "services/startup.h"

// Runs the list editor: it opens the work files, paints the page and handles one key per turn
// until the list is left, cancelled or saved. Catalog entries and hand entries form one numbered
// sequence, 1 to n from the list file and n+1 to n+m from the hand file. A turn reads the current
// entry into ttl.copy, lets a field or card edit it, corrects the header totals, writes the entry
// back and then moves. The header and the catalog entries pass through the same buffer, so code
// that changes one must read it again after using the other. What differs between editions is
// called through ttl_edition.
char ttl_title_type = '1';
int32_t ttl_list_record = 0;
// Set by write_copy once an entry has been written. While it is 0, ESC leaves the editor without a
// question.
int ttl_changes = 0;
// While this is set, the main loop starts the lookup on each turn without waiting for a key, and
// the key help shows just a selection line.
int ttl_specific_mode = 0;
char ttl_caption[58] = "";

TtlState ttl;
// Record 0 and the catalog entries are both read into this buffer, so reading an entry destroys a
// header held here. ttl_header keeps the copy that the drawing code uses.
ListHeader ttl_list_buf;
HandEntry ttl_hand_buf;
TitleRecord ttl_title_buf;
ListHeader ttl_header;

const TtlEdition* ttl_edition = &ttl_book_edition;

namespace {

int cdrom_list() { return ttl_title_type == '2'; }
int value_attr() { return vid_role[VID_ROLE_OTHER_FIELDS]; }
int text_attr() { return vid_attribute(-1); }

// The entry's bytes in the list buffer: the current catalog entry occupies
// the buffer's first 32 bytes.
ListEntry* buffer_entry() { return reinterpret_cast<ListEntry*>(&ttl_list_buf); }

// A count field without its leading blanks.
const char* count_text(const char* field, int width, int* len) {
  // The result points into the field and has no NUL of its own, so it must be printed with the
  // returned length. "  123" gives "123" and 3; an all-blank field gives length 0.
  int i = 0;
  while (i < width && field[i] == ' ') i++;
  *len = width - i;
  return field + i;
}

}  // namespace

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

void ttl_open_list_files() {
  ttl.list_file = Open(cat_paths.work[0], LST_ENTRY_SIZE, &ttl_list_buf);
  ttl.n = Fheader(ttl.list_file, LST_HEADER_SIZE);
  // A negative count is turned into 0, because n + m is used as the length of the list and n as
  // the offset of the hand entries.
  if (ttl.n < 0) ttl.n = 0;
  ttl.hand_file = Open(cat_paths.work[5], LST_HAND_SIZE, &ttl_hand_buf);
  ttl.m = Fheader(ttl.hand_file, 0);
  if (ttl.m < 0) ttl.m = 0;
}

void ttl_close_list_files() {
  if (ttl.list_file > 0) Close(ttl.list_file);
  if (ttl.hand_file > 0) Close(ttl.hand_file);
  // Zero marks a file as closed, so a second call does nothing.
  ttl.list_file = ttl.hand_file = 0;
}

void ttl_reopen_list_files() {
  lst_flush(ttl.list_file);
  lst_flush(ttl.hand_file);
  ttl_close_list_files();
  ttl_open_list_files();
}

void ttl_read_header() {
  Get(ttl.list_file, 0);
  ttl_header = ttl_list_buf;
}

void ttl_write_header() {
  // Writes whatever the shared buffer holds, so the caller must have read record 0 into it and
  // changed it there, as one_step does. Afterwards the buffer contains the header and not the
  // current entry.
  Put(ttl.list_file, 0);
  lst_flush(ttl.list_file);
  ttl_header = ttl_list_buf;
}

void ttl_read_entry(int32_t k, ListEntry* copy, int* is_hand) {
  // Numbers above n belong to the hand file: with n = 10, entry 12 is hand record 2. In that case
  // ttl_hand_buf keeps the full record, which ttl_draw_row relies on for the names.
  if (k <= ttl.n) {
    Get(ttl.list_file, k);
    *copy = *buffer_entry();
    *is_hand = 0;
  } else {
    Get(ttl.hand_file, k - ttl.n);
    ttl_edition->hand_view(&ttl_hand_buf, copy);
    *is_hand = 1;
  }
}

// On the early returns the title buffer is left as it was and may still hold another title, so the
// result must be checked before the buffer is used.
int ttl_read_title(int32_t title_number) {
  if (title_number < 1 || ttl.title_file <= 0) return 0;
  // A number beyond the catalog (a damaged list) is a title not in it.
  if (title_number > fio_slot(ttl.title_file)->record_count) return 0;
  return Get(ttl.title_file, title_number) > 0;
}

void ttl_item_display(const char* item6, char out[8]) {
  char in[7];
  std::memcpy(in, item6, 6);
  in[6] = 0;
  std::memset(out, ' ', 7);
  out[7] = 0;
  int blank = 1;
  for (int i = 0; i < 6; i++)
    if (in[i] > ' ') blank = 0;
  // A blank item number stays seven blanks and gets no check character.
  if (blank) return;
  chk_item_number(in, out);
  out[7] = 0;
}

// Example: "PPXA" keeps P, drops the second P and the X, keeps A, then gains T and one blank,
// giving "PAT ".
void ttl_normalise_sort_order(const char* stored, char out[5]) {
  int k = 0, has_t = 0;
  for (int i = 0; i < 4; i++) {
    char c = stored[i];
    // strchr also finds the terminating NUL of "TADP", so a zero byte needs its own test to be
    // dropped.
    if (!std::strchr("TADP", c) || c == 0) continue;
    int seen = 0;
    for (int j = 0; j < k; j++)
      if (out[j] == c) seen = 1;
    if (seen) continue;
    out[k++] = c;
    if (c == 'T') has_t = 1;
  }
  // Repeats are dropped, so four kept letters must include T, and there is room for it whenever it
  // is missing.
  if (!has_t && k < 4) out[k++] = 'T';
  while (k < 4) out[k++] = ' ';
  out[4] = 0;
}

void ttl_take_sort_order() {
  ttl_normalise_sort_order(ttl_header.dir.sort_order, ttl.sort_order);
  // A missing letter counts as place 4: neither letter shows the publisher.
  const char* d = std::strchr(ttl.sort_order, 'D');
  const char* p = std::strchr(ttl.sort_order, 'P');
  int dpos = d ? static_cast<int>(d - ttl.sort_order) : 4;
  int ppos = p ? static_cast<int>(p - ttl.sort_order) : 4;
  // "TD  " has D at place 1 and P at 4, so Dewey is shown; "PDT " gives 1 against 0 and shows the
  // publisher.
  ttl.dewey_column = dpos < ppos;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void ttl_draw_header_rows() { ttl_edition->header_rows(); }
void ttl_draw_headings() { ttl_edition->headings(); }
void ttl_draw_key_help() { ttl_edition->key_help(); }

void ttl_book_header_rows() {
  const ListBlock0& d = ttl_header.dir;
  // In the formats below, 16 followed by an attribute switches the colour inside the text. Each
  // value is followed by a switch back to the window's own attribute.
  int va = value_attr(), wa = text_attr();
  int len;
  const char* t;
  vid_locate(0, 0);
  vid_clear_to_col(vid_cols());
  if (cat_arg_int(1, 0) == 3)
    vid_printf_at(0, 0, " %c%c%-57.57s%c%c", 16, va, ttl_caption, 16, wa);
  else
    vid_printf_at(0, 0, "    list #  %c%c%-4.4s  %-1.1s%-1.1s%c%c", 16, va, d.list_number,
                  &d.order_status, &d.transmitted, 16, wa);
  t = count_text(d.titles, 5, &len);
  vid_printf_at(0, 60, "titles %c%c%-*.*s%c%c%c", 16, va, len, len, t, 16, wa, VID_CLEAR_EOL);
  vid_locate(1, 0);
  vid_clear_to_col(vid_cols());
  if (cat_arg_int(1, 0) != 3)
    vid_printf_at(1, 0, " list name  %c%c%-40.40s%c%c", 16, va, d.name, 16, wa);
  t = count_text(d.total_qty, 6, &len);
  vid_printf_at(1, 59, "tot qty %c%c%-*.*s%c%c%c", 16, va, len, len, t, 16, wa, VID_CLEAR_EOL);
  vid_locate(2, 0);
  vid_clear_to_col(vid_cols());
  vid_printf_at(2, 0, " %s", cat_currency_caption);
  // Money without a minimum width: formatted wide, leading blanks dropped.
  int32_t cents = pu_text_to_scaled(d.total_price, 10, 2);
  const char* price = pu_money_text(cents, 14, 2, '-');
  while (*price == ' ') price++;
  vid_printf_at(2, 57, "tot price %c%c%s%c%c%c", 16, va, price, 16, wa, VID_CLEAR_EOL);
}

// The positions must match the widths in the entry lines. In a book list the general view has
// 1+7+1+5+1+26+1 = 42 columns before the publisher, in a CD-ROM list 1+7+1+9+1+30+1 = 50.
void ttl_book_headings() {
  const char* pd_short = ttl.dewey_column ? "Dewey" : "pub";
  vid_locate(3, 0);
  vid_clear_to_col(vid_cols());
  switch (ttl.view) {
    case 'T':
      vid_printf_at(3, 0, cdrom_list() ? " platform" : " author");
      vid_printf_at(3, 22, "title");
      vid_printf_at(3, 73, "qty");
      break;
    case 'P':
      vid_printf_at(3, 0, cdrom_list() ? " QOB #   plat  title" : " QOB #   auth  title");
      vid_printf_at(3, 29, "%-9.9s       yr ISBN", ttl.dewey_column ? "Dewey" : "publisher");
      vid_printf_at(3, 62, "bnd  price qty");
      break;
    default:
      if (cdrom_list()) {
        vid_printf_at(3, 0, " QOB #   platform  title");
        vid_printf_at(3, 50, "%-7.7s yr  price il   qty", pd_short);
      } else {
        vid_printf_at(3, 0, " QOB #   auth  title");
        vid_printf_at(3, 42, "%-7.7s yr bnd  price il  rl   qty", pd_short);
      }
      break;
  }
}

void ttl_book_key_help() {
  int ka = vid_role[VID_ROLE_FKEYS], aa = vid_role[VID_ROLE_ARROWS], wa = text_attr();
  for (int r = 19; r <= 21; r++) {
    vid_locate(r, 0);
    vid_clear_to_col(vid_cols());
  }
  if (ttl_specific_mode) {
    vid_printf_at(19, 25, "(selecting specific titles)%c\n%c%c%c", VID_CLEAR_EOL, VID_CLEAR_EOL,
                  '\n', VID_CLEAR_EOL);
    return;
  }
  const char* f4 = cdrom_list() ? "explains platforms" : ttl.view == 'G' ? "views full title"
                                                                           : "restores view";
  vid_printf_at(19, 0,
                "%c%c %c%c%c%c%c%c %c%c%c%c%c%c highlight.  %c%cF1%c%c displays card.  "
                "%c%cF2%c%c adds title.  %c%cF4%c%c %s.%c\n",
                16, wa, 16, aa, 27, 24, 16, wa, 16, aa, 27, 25, 16, wa, 16, ka, 16, wa, 16, ka, 16,
                wa, 16, ka, 16, wa, f4, VID_CLEAR_EOL);
  vid_printf_at(20, 0, " %c%cF5%c%c marks - %c%cF3%c%c drops/keeps.", 16, ka, 16, wa, 16, ka, 16,
                wa);
  // Stays null for a CD-ROM list sorted by 'A', and the F8 help is then left out.
  const char* what = nullptr;
  switch (ttl.sort_order[0]) {
    case 'A':
      what = cdrom_list() ? nullptr : "author";
      break;
    case 'P':
      what = "publisher";
      break;
    case 'D':
      what = "Dewey";
      break;
    default:
      what = "title";
      break;
  }
  if (what) vid_printf_at(20, 36, "%c%cF8%c%c locates %s.", 16, ka, 16, wa, what);
  vid_printf_at(20, 65, "%c%cF10%c%c saves.%c\n", 16, ka, 16, wa, VID_CLEAR_EOL);
  vid_printf_at(21, 0, " %c%cF7%c%c seeks duplicates.   %c%cF6%c%c sorts.", 16, ka, 16, wa, 16,
                ka, 16, wa);
  vid_printf_at(21, 36, "%c%cF9%c%c sets priority on/off.", 16, ka, 16, wa);
  vid_printf_at(21, 65, "%c%cESC%c%c cancels.%c%c%c", 16, ka, 16, wa, VID_CLEAR_EOL, 16, wa);
}

// Draws entry k on a row: the edition's line, then the quantity cell.
void ttl_draw_row(int32_t k, int row) {
  ListEntry e;
  int is_hand;
  // Reading comes first because it fills ttl_hand_buf for the hand line. It also overwrites the
  // shared list buffer when the entry is a catalog one.
  ttl_read_entry(k, &e, &is_hand);
  vid_locate(row, 0);
  if (is_hand)
    ttl_edition->hand_line(&ttl_hand_buf, row);
  else
    ttl_edition->entry_line(&e, row);
  ttl_edition->entry_cell(&e, row);
}

void ttl_clear_entry_rows() {
  for (int r = TTL_FIRST_ROW; r <= TTL_LAST_ROW; r++) {
    vid_locate(r, 0);
    vid_clear_to_col(vid_cols());
  }
}

// Brings index and row into range, then shifts the row so that the page is filled as far as the
// list allows. It draws no highlight; one_step paints that.
void ttl_repaint_page() {
  int32_t total = ttl.n + ttl.m;
  if (ttl.index > total) ttl.index = total;
  if (ttl.index < 1) ttl.index = 1;
  if (ttl.row < TTL_FIRST_ROW) ttl.row = TTL_FIRST_ROW;
  if (ttl.row > TTL_LAST_ROW) ttl.row = TTL_LAST_ROW;
  int32_t after = total - ttl.index;
  // With 20 entries, index 18 and row 10, two entries follow but seven rows would, so the row
  // becomes 15 and entry 20 lands on row 17.
  if (after < TTL_LAST_ROW - ttl.row) ttl.row = TTL_LAST_ROW - static_cast<int>(after);
  int32_t before = ttl.index - 1;
  // This comes second so that a short list starts at the top. With 5 entries and index 3 on row
  // 10, the line above gives row 15 and this one row 6, leaving the blank rows at the bottom. An
  // empty list ends on row 4.
  if (before < ttl.row - TTL_FIRST_ROW) ttl.row = TTL_FIRST_ROW + static_cast<int>(before);
  for (int r = TTL_FIRST_ROW; r <= TTL_LAST_ROW; r++) {
    int32_t k = ttl.index - (ttl.row - r);
    if (k >= 1 && k <= total) {
      ttl_draw_row(k, r);
    } else {
      vid_locate(r, 0);
      vid_clear_to_col(vid_cols());
    }
  }
}

// ---------------------------------------------------------------------------
// Moving
// ---------------------------------------------------------------------------

namespace {

// One entry up or down; 0 when the move ended (list end, TAB or ESC).
int step_one(int dir) {
  int key = kbd_poll();
  // The key is used up here, so TAB or ESC stops a long scroll without also acting on the entry
  // where it stops.
  if (key == KBD_TAB || key == KBD_ESC) return 0;
  // Any other key waits for the browser: typed ahead, it must not be lost.
  if (key > 0) kbd_unget(key);
  int32_t total = ttl.n + ttl.m;
  if (dir < 0 ? ttl.index <= 1 : ttl.index >= total) return 0;
  ttl.index += dir;
  if (dir < 0) {
    if (ttl.row > TTL_FIRST_ROW) {
      ttl.row--;
    } else {
      // Only at the edge of the page does the text move. The scroll frees one row, and just that
      // row is read and drawn.
      vid_scroll_window(TTL_FIRST_ROW, TTL_LAST_ROW, 0, vid_cols(), -1);
      ttl_draw_row(ttl.index, TTL_FIRST_ROW);
    }
  } else {
    if (ttl.row < TTL_LAST_ROW) {
      ttl.row++;
    } else {
      vid_scroll_window(TTL_FIRST_ROW, TTL_LAST_ROW, 0, vid_cols(), 1);
      ttl_draw_row(ttl.index, TTL_LAST_ROW);
    }
  }
  return 1;
}

void steps(int dir, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    if (!step_one(dir)) break;
}

}  // namespace

void ttl_scroll_up(int key) {
  switch (key) {
    case EK_PGUP:
      // The first press goes to the top of the visible page without redrawing, and a press on the
      // top row scrolls by 13. The page has 14 rows, so one entry stays in view.
      if (ttl.row > TTL_FIRST_ROW) {
        ttl.index -= ttl.row - TTL_FIRST_ROW;
        ttl.row = TTL_FIRST_ROW;
      } else {
        steps(-1, TTL_PAGE);
      }
      break;
    case EK_HOME:
      // A long way is cut short by a jump. From entry 100 the page is repainted at entry 13, and
      // the 12 steps left scroll to entry 1.
      if (ttl.index - 1 > 2 * TTL_PAGE) {
        ttl.index = TTL_PAGE;
        ttl.row = TTL_FIRST_ROW;
        ttl_repaint_page();
      }
      steps(-1, ttl.index - 1);
      break;
    default:
      steps(-1, 1);
      break;
  }
}

void ttl_scroll_down(int key) {
  int32_t total = ttl.n + ttl.m;
  switch (key) {
    case EK_PGDN:
      if (ttl.row < TTL_LAST_ROW && ttl.index < total) {
        // The target is the entry on the last row, limited to the end of the list. Entry 5 on row
        // 10 of 8 entries would aim at 12, is cut to 8 and lands on row 13.
        int32_t k = ttl.index + (TTL_LAST_ROW - ttl.row);
        if (k > total) k = total;
        ttl.row += static_cast<int>(k - ttl.index);
        ttl.index = k;
      } else {
        steps(1, TTL_PAGE);
      }
      break;
    case EK_END:
      // From entry 1 of 100 the page is repainted with entry 74 on the first row. The remaining 26
      // steps move the row 13 times and then scroll 13 times.
      if (total - ttl.index > 2 * TTL_PAGE) {
        ttl.index = total - 2 * TTL_PAGE;
        ttl.row = TTL_FIRST_ROW;
        ttl_repaint_page();
      }
      steps(1, total - ttl.index);
      break;
    default:
      steps(1, 1);
      break;
  }
}

void ttl_toggle_mark(ListEntry* e) { e->mark = e->mark == '*' ? 0 : '*'; }

void ttl_toggle_priority(ListEntry* e) {
  // A marked entry is left alone. Otherwise a priority can be taken off at any quantity but set
  // only when the quantity is above zero.
  if (e->mark == '*') return;
  if (e->priority == 'p')
    e->priority = 0;
  else if (e->quantity > 0)
    e->priority = 'p';
}

// ---------------------------------------------------------------------------
// One step: the current entry's quantity (and hand price) or its card
// ---------------------------------------------------------------------------

namespace {

}  // namespace

// These are the columns where the list lines start the price, so the edit field opens over the
// printed amount. View T prints no price, and -1 keeps edit_quantity from offering the field.
int ttl_book_price_column() {
  if (ttl.view == 'T') return -1;
  if (ttl.view == 'P') return 65;
  return cdrom_list() ? 60 : 56;
}

namespace {

int is_left(int k) { return k == EK_LEFT || k == EK_CTRL + EK_LEFT || k == EK_SHIFT_TAB; }
int is_right(int k) { return k == EK_RIGHT || k == EK_CTRL + EK_RIGHT || k == EK_TAB; }

int edit_quantity() {
  int was_insert = ent_insert_mode(0) == 'I';
  // Overtype mode is forced for these fields, and the user's insert mode is put back before
  // returning.
  ent_insert_mode('O');
  // The fields are edited in the current-field attribute; everything else
  // on the list keeps the window's own.
  const int text = text_attr();
  int field = 1;
  int key;
  int col = ttl_edition->price_column();
  // The price can be edited only for a hand entry, and only in a view that has a price column.
  int price_allowed = ttl.copy_is_hand && col >= 0;
  for (;;) {
    if (field == 1) {
      if (ttl.copy.quantity > 0) ent_preset("%i", ttl.copy.quantity);
      vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
      ent_field(ttl.row, 73, 3, 1, ttl_edition->qty_options);
      key = ent_exit_code;
      vid_attribute(text);
      // An empty or zero entry keeps the old quantity, and the next line lifts anything below 1 to
      // 1. Leaving the field on an entry with quantity 0 therefore counts as a change in one_step.
      if (ent_value16 > 0) ttl.copy.quantity = ent_value16;
      if (ttl.copy.quantity < 1) ttl.copy.quantity = 1;
      // Field 0 is the price, to the left of the quantity. Where it is not allowed, a left key
      // just opens the quantity field again.
      if (is_left(key)) {
        if (price_allowed) field = 0;
        continue;
      }
      break;
    }
    if (ttl.copy.price > 0) ent_preset("%s", pu_money_text(ttl.copy.price, 0, 2, 0));
    vid_attribute(vid_role[VID_ROLE_CURRENT_FIELD]);
    ent_field(ttl.row, col, 4, 1, ttl_edition->price_options);
    key = ent_exit_code;
    vid_attribute(text);
    // Empty text keeps the old price, so passing through the field changes nothing.
    if (ent_text[0]) ttl.copy.price = pu_money_cents(ent_value_double);
    vid_printf_at(ttl.row, col, "%s", pu_money_text(ttl.copy.price, 7, 2, '-'));
    // A right key returns to the quantity. Other keys end the editing here and are handed to
    // one_step.
    if (is_right(key)) {
      field = 1;
      continue;
    }
    break;
  }
  if (was_insert) ent_insert_mode('I');
  return key;
}

// Writes the entry copy back and reads it again; sets the changes flag.
void write_copy() {
  if (!ttl.copy_is_hand) {
    *buffer_entry() = ttl.copy;
    // The whole copy was put into the buffer just before, because updating the totals may have
    // left the header there.
    Put(ttl.list_file, ttl.index);
  } else {
    // The full record is read before the copy is merged in, so that names and other fields with no
    // place in the working copy are written back unchanged.
    Get(ttl.hand_file, ttl.index - ttl.n);
    ttl_entry_to_hand(&ttl.copy, &ttl_hand_buf);
    Put(ttl.hand_file, ttl.index - ttl.n);
  }
  ttl_reopen_list_files();
  ttl_read_entry(ttl.index, &ttl.copy, &ttl.copy_is_hand);
  ttl_changes = 1;
}

// Returns the key when it is one for the loop (ESC, F2, F10), else -1.
int one_step() {
  vid_paint_rect(ttl.row, ttl.row, 0, vid_cols(), vid_role[VID_ROLE_HIGHLIGHT]);
  ttl_read_entry(ttl.index, &ttl.copy, &ttl.copy_is_hand);
  // The state before editing decides below what has changed, and its quantity and price are what
  // the header totals still contain.
  ListEntry before = ttl.copy;
  int card = ttl.card_mode && !ttl.copy_is_hand && ttl_edition->has_card(&ttl.copy);
  int key = card ? ttl_edition->card(&ttl.copy) : edit_quantity();
  vid_paint_rect(ttl.row, ttl.row, 0, vid_cols(), text_attr());
  vid_locate(ttl.row, 73);
  ttl_edition->entry_cell(&ttl.copy, ttl.row);

  int changed = 0;
  if (ttl.copy.quantity != before.quantity ||
      (ttl.copy_is_hand && ttl.copy.price != before.price)) {
    // The shared buffer holds an entry at this point, so record 0 is read again before its totals
    // are corrected.
    Get(ttl.list_file, 0);
    int paperback = !ttl.copy_is_hand && ttl_edition->flagged(&ttl.copy);
    // A catalog entry passes the same price as old and new, so only its quantity moves the totals.
    // A hand entry may have changed both.
    int32_t old_price = ttl.copy_is_hand ? before.price : ttl.copy.price;
    ttl_header_apply_change(&ttl_list_buf, before.quantity, old_price, ttl.copy.quantity,
                            ttl.copy.price, paperback);
    ttl_write_header();
    ttl_draw_header_rows();
    changed = 1;
  }
  // Mark and priority are toggled after the quantity has been dealt with, so one write_copy stores
  // them together.
  if (key == EK_F5) ttl_toggle_mark(&ttl.copy);
  // F9 on a marked entry changes nothing and leaves the highlight where it is.
  int priority_kept = 0;
  if (key == EK_F9 && ttl_edition->priorities) {
    ttl_toggle_priority(&ttl.copy);
    priority_kept = ttl.copy.priority == before.priority;
  }
  if (ttl.copy.mark != before.mark || ttl.copy.priority != before.priority) changed = 1;
  if (changed) {
    write_copy();
    vid_locate(ttl.row, 73);
    ttl_edition->entry_cell(&ttl.copy, ttl.row);
  }

  switch (key) {
    case EK_ESC:
      // On a card, ESC only returns to the list line. From the quantity field it goes on to the
      // main loop, which may ask about changes.
      if (card) {
        ttl.card_mode = 0;
        return -1;
      }
      return key;
    case EK_F2:
    case EK_F10:
      return key;
    case EK_UP:
    case EK_HOME:
    case EK_PGUP:
      ttl_scroll_up(key);
      break;
    case EK_DOWN:
    case EK_END:
    case EK_PGDN:
    case EK_ENTER:
    case EK_F5:
      // ENTER and F5 arrive here too and take the default branch there, which is one entry down.
      ttl_scroll_down(key);
      break;
    case EK_F9:
      if (!priority_kept) ttl_scroll_down(key);
      break;
    case EK_F1:
      if (ttl.copy_is_hand)
        err_notice("title added by hand -- no card to display");
      else if (!ttl_edition->in_catalog(&ttl.copy))
        err_notice("not in current catalog -- no card to display");
      else
        ttl.card_mode = ttl.card_mode == 1 ? 0 : 1;
      break;
    case EK_F3:
      ttl_edition->drop_keep();
      break;
    case EK_SHIFT + EK_F5:
      ttl_toggle_all_marks();
      break;
    default:
      ttl_edition->step_key(key);
      break;
  }
  return -1;
}

void after_lookup() {
  ttl_reopen_list_files();
  // The browser set return_index to the current entry before the lookup, so if the lookup leaves
  // it alone the highlight returns to the same entry. The repaint brings it into range using the
  // counts from the reopened files.
  ttl.index = ttl.return_index;
  ttl_clear_entry_rows();
  ttl.row = TTL_MIDDLE_ROW;
  ttl_repaint_page();
  ttl_read_header();
  ttl_draw_header_rows();
  ttl_draw_headings();
  ttl_draw_key_help();
}

}  // namespace

// ---------------------------------------------------------------------------
// Book edition parts
// ---------------------------------------------------------------------------

int ttl_book_step_key(int key) {
  switch (key) {
    case EK_F4:
      if (cdrom_list()) {
        ttl_platform_legend();
      } else {
        // F4 switches between G and T, and from view P it returns to G. View P is reached only
        // with alt-F8, which cycles G, T, P.
        ttl.view = ttl.view == 'G' ? 'T' : 'G';
        ttl_draw_headings();
        ttl_draw_key_help();
        ttl_repaint_page();
      }
      return 1;
    case EK_F6:
      ttl_sort_menu();
      return 1;
    case EK_F7:
      ttl_seek_duplicates();
      return 1;
    case EK_F8:
      ttl_locate();
      return 1;
    case EK_ALT + EK_F1:
      // The key counts as handled for a hand entry as well, though nothing is shown.
      if (!ttl.copy_is_hand) ttl_short_card();
      return 1;
    case EK_SHIFT + EK_F9:
      ttl_toggle_all_priorities();
      return 1;
    case EK_ALT + EK_F8:
      ttl.view = ttl.view == 'G' ? 'T' : ttl.view == 'T' ? 'P' : 'G';
      ttl_draw_headings();
      ttl_draw_key_help();
      ttl_repaint_page();
      return 1;
    default:
      return 0;
  }
}

int ttl_book_card(ListEntry* copy) {
  int top = vid_open_window(2, 23, 13, 72, vid_role[VID_ROLE_OTHER_FIELDS]);
  int key = card_view(copy->title_number, copy);
  // The window is closed only if it was really opened; the card runs in either case.
  if (top != VID_NOT_OPENED) vid_close_window();
  return key;
}

void ttl_book_open_catalog() {
  ttl.title_file = Open(cat_paths.booktitl, cat_title_reclen, &ttl_title_buf);
  ttl.kit_file = card_open_kit();
}

void ttl_book_close_catalog() {
  card_close_kit();
  if (ttl.title_file > 0) Close(ttl.title_file);
  // With the handle at 0, ttl_read_title returns 0 instead of using a closed file.
  ttl.title_file = 0;
  ttl.kit_file = 0;
}

// ---------------------------------------------------------------------------
// The browser
// ---------------------------------------------------------------------------

int16_t ttl_browse_list() {
  // Clears handles, counts and modes from an earlier run. The caller's inputs are separate globals
  // and so survive.
  std::memset(&ttl, 0, sizeof ttl);
  lst_require_catalog_id();
  ttl.list_file = Open(cat_paths.work[0], LST_ENTRY_SIZE, &ttl_list_buf);
  ttl.n = Fheader(ttl.list_file, LST_HEADER_SIZE);
  if (ttl.n < 0) ttl.n = 0;
  ttl_read_header();
  // The identifiers are compared as six raw bytes, since they need not end in a NUL. At this point
  // only the list file has been opened here, not the hand file or the catalog.
  if (std::memcmp(ttl_header.dir.catalog_id, cat_catalog_id, 6) != 0)
    cnv_chain_convert(ttl_header.dir.catalog_id, LST_FORMAT_CURRENT, 1);
  ttl_take_sort_order();

  ttl.hand_file = Open(cat_paths.work[5], LST_HAND_SIZE, &ttl_hand_buf);
  ttl.m = Fheader(ttl.hand_file, 0);
  if (ttl.m < 0) ttl.m = 0;
  ttl_draw_header_rows();
  // The view must be set before the headings and key help are drawn, as both choose their text by
  // it.
  ttl.view = 'G';
  ttl_draw_headings();
  ttl_draw_key_help();
  // The catalog is opened before the first repaint, because the entry lines read their titles from
  // it.
  ttl_edition->open_catalog();
  ttl.row = TTL_FIRST_ROW;
  ttl.index = 1;
  ttl_repaint_page();
  ttl.card_mode = 0;
  if (ttl_edition->dne_notice) ttl_dne_notice();

  int16_t result = -1;
  while (result < 0) {
    int key;
    if (ttl_specific_mode)
      key = EK_F2;
    else if (ttl.n + ttl.m > 0)
      key = one_step();
    else
      key = ttl_empty_list_menu(ttl_edition->empty_keys);
    if (key == EK_ESC) {
      if (!ttl_changes) {
        result = TTL_LEFT;
      } else {
        // A list without a directory record gets the question about the whole list, an existing
        // one the question about its changes. TTL_STAY leaves result negative, so the loop goes
        // on.
        int r = ttl_list_record == 0 ? ttl_confirm_cancel_list() : ttl_confirm_cancel_changes();
        if (r != TTL_STAY) result = static_cast<int16_t>(r);
      }
    } else if (key == EK_F2) {
      ttl.return_index = ttl.index;
      ttl_edition->find_titles();
      after_lookup();
    } else if (key == EK_F10) {
      if (ttl_edition->save() == TTL_SAVED) result = TTL_SAVED;
    }
  }
  // After a successful save the files have already been closed by the save, so they are closed
  // here only on the other ways out.
  if (result != TTL_SAVED) {
    ttl_edition->close_catalog();
    ttl_close_list_files();
  }
  return result;
}
