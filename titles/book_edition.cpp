// The book and CD-ROM edition of the list lines, the quantity cell, the
// lookup's match line and card and the already-on-list test.
#include <cstdio>
#include <cstring>

#include "lib/files/chk.h"
#include "lib/files/files.h"
#include "lib/screen/screen.h"
#include "services/codetab.h"
#include "services/startup.h"
#include "titles/browse.h"
#include "titles/lookup.h"

namespace {

// Draws the rows of a book or CD-ROM list in three layouts chosen by ttl.view, and gathers these
// routines and the shared ones into one table of hooks. The browser calls them through that table:
// a line routine fills a row up to the quantity column, then the cell routine writes from column
// 73 on. Catalog lines are built from ttl_title_buf, which the next title read overwrites, while
// hand lines take their texts from the hand record itself. In the views with a price, catalog,
// missing and hand lines start it in the same column.
int cdrom_list() { return ttl_title_type == '2'; }

}  // namespace

// A code found in neither table gives an empty string rather than null, so a caller can print the
// result with a fixed width and get blanks.
const char* ttl_binding_abbrev(char type) {
  const char* found = "";
  for (CodeTableId id : {CT_BOOK_BINDING, CT_CDROM_BINDING}) {
    const CodeTable& t = cat_tables[id];
    for (int i = 0; i < t.count; i++)
      if (cat_code_in_set(type, t.entries[i].code)) found = t.entries[i].abbrev;
  }
  return found;
}

namespace {

const char* interest_abbrev(const char* code2) {
  int i = cat_find_code2(CT_BOOK_INTEREST, code2);
  return i < 0 ? "" : cat_tables[CT_BOOK_INTEREST].entries[i].abbrev;
}

// Catalog entry not in the current catalog: its own item number and price.
void missing_line(const ListEntry* e) {
  char item[8];
  ttl_item_display(e->item_number, item);
  vid_printf(" %-7.7s          ----- not in current catalog -----", item);
  const char* price = pu_money_text(e->price, 7, 2, 0);
  // The text so far ends at column 52. A branch with a price adds 21 more: 4 + 7 + 10 in a book
  // list, 8 + 7 + 6 in a CD-ROM list, 13 + 7 + 1 in view P. The row so ends at 73 and the price
  // starts at 56, 60 or 65, as ttl_book_price_column expects.
  switch (ttl.view) {
    case 'T':
      vid_clear_to_col(73);
      break;
    case 'P':
      vid_printf("             %s ", price);
      break;
    default:
      vid_printf(cdrom_list() ? "        %s      " : "    %s          ", price);
      break;
  }
}

void book_entry_line(const ListEntry* e, int row) {
  vid_locate(row, 0);
  if (e->title_number < 1 || !ttl_read_title(e->title_number)) {
    missing_line(e);
    return;
  }
  // This is a reference into the shared title buffer, not a copy, so no other title may be read
  // until the row is printed.
  const TitleRecord& t = ttl_title_buf;
  char item[8], year[3], level[4];
  ttl_item_display(t.misc.item, item);
  ttl_year_text(t.misc.year, year);
  cat_reading_level_text(t.misc.reading, level);
  const char* pub_or_dewey = ttl.dewey_column ? t.dewey : t.publisher;
  const char* bnd = ttl_binding_abbrev(t.misc.type);
  char price[16];
  std::snprintf(price, sizeof price, "%s", pu_money_text(cat_price_cents(t.misc), 7, 2, 0));
  // The two code characters are stored without a NUL, so they are copied and ended here before the
  // table lookup.
  char interest[3] = {t.misc.interest[0], t.misc.interest[1], 0};
  switch (ttl.view) {
    case 'T':
      vid_printf(" %-20.20s %-50.50s ", t.author, t.title);
      break;
    case 'P': {
      // The column and its filler add up to 16 in both cases, 10 + 6 for Dewey or 15 + 1 for the
      // publisher, which keeps the year and what follows in place.
      int w = ttl.dewey_column ? 10 : 15;
      char isbn10[11], isbn13[14];
      chk_isbn(t.isbn, isbn10, isbn13, 10);
      isbn13[13] = 0;
      vid_printf(" %-7.7s %-5.5s %-13.13s %-*.*s%-*.*s%2.2s %-13.13s %-3.3s%s ", item, t.author,
                 t.title, w, w, pub_or_dewey, 16 - w, 16 - w, "", year, isbn13, bnd, price);
      break;
    }
    default:
      if (cdrom_list())
        vid_printf(" %-7.7s %-9.9s %-30.30s %-7.7s %2.2s%s %-3.3s  ", item, t.author, t.title,
                   pub_or_dewey, year, price, interest_abbrev(interest));
      else
        vid_printf(" %-7.7s %-5.5s %-26.26s %-7.7s %2.2s %-3.3s%s %-3.3s %-3.3s  ", item,
                   t.author, t.title, pub_or_dewey, year, bnd, price, interest_abbrev(interest),
                   level);
      break;
  }
}

void book_hand_line(const HandEntry* h, int row) {
  vid_locate(row, 0);
  char item[8];
  ttl_item_display(h->item_number, item);
  char price[16];
  std::snprintf(price, sizeof price, "%s", pu_money_text(h->price, 7, 2, '-'));
  switch (ttl.view) {
    case 'T':
      vid_printf(" %-20.20s %-50.50s", h->author, h->title);
      break;
    case 'P': {
      // Thirteen blanks stand in for the ISBN when the field is empty, and chk_isbn is then not
      // called.
      char isbn13[14] = "             ";
      if (h->isbn[0] > ' ') {
        char isbn10[11];
        chk_isbn(h->isbn, isbn10, isbn13, 10);
        isbn13[13] = 0;
      }
      vid_printf(" %-7.7s %-5.5s %-13.13s %-15.15s    %-13.13s    %s", item, h->author, h->title,
                 h->publisher, isbn13, price);
      break;
    }
    default:
      if (cdrom_list())
        vid_printf(" %-7.7s %-9.9s %-30.30s %-7.7s   %s", item, h->author, h->title,
                   h->publisher, price);
      else
        vid_printf(" %-7.7s %-5.5s %-26.26s %-7.7s       %s", item, h->author, h->title,
                   h->publisher, price);
      break;
  }
}

void book_entry_cell(const ListEntry* e, int row) {
  vid_locate(row, 73);
  // A mark hides the priority. Quantity 5 with priority 'p' prints "  5p", and with a mark "  5*";
  // without a quantity only the mark can show.
  char flag = e->mark == '*' ? '*' : e->priority == 'p' ? 'p' : ' ';
  if (e->quantity > 0)
    vid_printf("%3i%c%c", e->quantity, flag, VID_CLEAR_EOL);
  else
    vid_printf("   %c%c", e->mark == '*' ? '*' : ' ', VID_CLEAR_EOL);
}

}  // namespace

void ttl_year_text(int8_t y, char out[3]) {
  out[0] = out[1] = ' ';
  out[2] = 0;
  // The blanks set above stay for a year outside 0 to 99. Inside it the leading zero is kept, so 7
  // gives "07".
  if (y < 0 || y > 99) return;
  out[0] = static_cast<char>('0' + y / 10);
  out[1] = static_cast<char>('0' + y % 10);
}

namespace {

// A number beyond the catalog (a damaged list) is not in it either.
int book_in_catalog(const ListEntry* e) {
  if (e->title_number < 1) return 0;
  // With no title file open there is no record count to compare with, so a positive title number
  // counts as being in the catalog.
  return ttl.title_file <= 0 || e->title_number <= fio_slot(ttl.title_file)->record_count;
}
int book_flagged(const ListEntry* e) { return (e->flags & ENTRY_PAPERBACK) != 0; }

int book_first_names(const ListEntry* e, char author[15], char title[50]) {
  if (e->title_number < 1 || !ttl_read_title(e->title_number)) return 0;
  // Both fields are copied at full width and get no NUL, so the caller must treat them as
  // fixed-length text.
  std::memcpy(author, ttl_title_buf.author, 15);
  std::memcpy(title, ttl_title_buf.title, 50);
  return 1;
}

}  // namespace

// Designated initialisers must follow the order in which TtlEdition declares its members. The same
// test serves in_catalog and has_card, so F1 can switch card mode on just for entries whose card a
// later step will show.
const TtlEdition ttl_book_edition = {
    .entry_line = book_entry_line,
    .hand_line = book_hand_line,
    .entry_cell = book_entry_cell,
    .match_line = ttl_book_match_line,
    .match_card = ttl_book_match_card,
    .insert_position = ttl_book_insert_position,
    .hand_view = ttl_hand_to_entry,
    .open_catalog = ttl_book_open_catalog,
    .close_catalog = ttl_book_close_catalog,
    .header_rows = ttl_book_header_rows,
    .headings = ttl_book_headings,
    .key_help = ttl_book_key_help,
    .in_catalog = book_in_catalog,
    .flagged = book_flagged,
    .has_card = book_in_catalog,
    .card = ttl_book_card,
    .qty_options = "#jkFETUDLHNPQ1234567890sT59cLa18XCETUDLHNPQ1234567890sT59cLa18",
    .price_options = ".##jkFETUDRHNPQ1234567890sT59cRa18XCETUDRHNPQ1234567890sT59cRa18",
    .price_column = ttl_book_price_column,
    .priorities = 1,
    .step_key = ttl_book_step_key,
    .empty_keys = "AoI*FET12590",
    .dne_notice = 1,
    .find_titles = ttl_find_titles,
    .drop_keep = ttl_drop_keep_marked,
    .save = ttl_save_list,
    .before_create = nullptr,
    .first_names = book_first_names,
    .match_reclen = LST_ENTRY_SIZE,
    .match_header = LST_HEADER_SIZE,
    .match_frame = ttl_book_match_frame,
    .add_match = ttl_add_match,
    .as_is_entry = ttl_book_as_is_entry,
};
